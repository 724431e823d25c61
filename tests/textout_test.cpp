#include "../src/formulas/textout.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

using namespace modal;

namespace {

// Text of `lead` bytes, then `times` copies of `s`, through textout and as a string.
std::string repeated(bool tostream, std::size_t lead, std::string_view s, std::size_t times) {
    std::ostringstream stream;
    std::string text = "held before:";
    auto write = [&](textout& out) {
        out.put(std::string(lead, 'x'));
        out.repeat(s, times);
    };
    if (tostream) {
        textout::print(stream, write);
        return stream.str();
    }
    textout::print(text, write);
    return text.substr(12);
}

} // namespace

// Closing marks run past the end of the room a textout has: a stream's buffer of textsink::most
// bytes, or a string grown as it goes. Every copy must arrive, whole and in order, wherever the
// end of the room falls among them.
TEST(TextOut, RepeatedTextGoesOnPastTheEndOfTheRoom) {
    const std::size_t most = textsink::most;
    for (bool tostream : {true, false})
        for (std::string_view s : {")", " )", "]}"})
            for (std::size_t lead : {std::size_t{0}, std::size_t{1}, most - 3, most - 1, most})
                for (std::size_t times :
                     {std::size_t{0}, std::size_t{1}, std::size_t{2}, most, 3 * most + 1}) {
                    SCOPED_TRACE(std::to_string(tostream) + " '" + std::string(s) + "' " +
                                 std::to_string(lead) + " " + std::to_string(times));
                    std::string expected(lead, 'x');
                    for (std::size_t i = 0; i < times; ++i)
                        expected += s;
                    ASSERT_EQ(repeated(tostream, lead, s, times), expected);
                }
}
