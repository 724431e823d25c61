#include "../src/formulas/textout.h"
#include "../src/input/fdoutbuf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ios>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

using namespace modal;

namespace {

// What the program writes to a file descriptor, through a stream over a buffer of `size`.
template <typename Write> std::string throughdescriptor(std::size_t size, Write write) {
    char path[] = "/tmp/textout_testXXXXXX";
    const int fd = mkstemp(path);
    if (fd < 0) return "no temporary file";
    unlink(path);
    {
        fdoutbuf buffer(fd, size);
        std::ostream stream(&buffer);
        write(stream);
    }
    std::string text;
    char chunk[4096];
    lseek(fd, 0, SEEK_SET);
    for (ssize_t n; (n = read(fd, chunk, sizeof chunk)) > 0;)
        text.append(chunk, static_cast<std::size_t>(n));
    close(fd);
    return text;
}

// Text of `lead` bytes, then `times` copies of `s`, through textout: as a string, to a string
// stream, or with `buffer` set, to a descriptor's buffer of that many bytes, which the text is
// built in.
std::string repeated(bool tostream, std::size_t buffer, std::size_t lead, std::string_view s,
                     std::size_t times) {
    std::ostringstream stream;
    std::string text = "held before:";
    auto write = [&](textout& out) {
        out.put(std::string(lead, 'x'));
        out.repeat(s, times);
    };
    if (buffer > 0) {
        // Each formula after some text of the stream's own.
        return throughdescriptor(buffer, [&](std::ostream& to) {
            to << '<';
            textout::print(to, write);
            to << '>';
        });
    }
    if (tostream) {
        textout::print(stream, write);
        return "<" + stream.str() + ">";
    }
    textout::print(text, write);
    return "<" + text.substr(12) + ">";
}

} // namespace

// Closing marks run past the end of the room a textout has: a stream's buffer of textsink::most
// bytes, or a string grown as it goes, or a descriptor's buffer, which is handed on when the text
// built in it passes its end; one smaller than a stretch of text hands each stretch on at once.
// Every copy must arrive, whole and in order, wherever the end of the room falls among them.
TEST(TextOut, RepeatedTextGoesOnPastTheEndOfTheRoom) {
    const std::size_t most = textsink::most;
    const std::pair<bool, std::size_t> sinks[] = {
        {true, 0}, {false, 0}, {true, 64}, {true, most + 500}};
    for (auto [tostream, buffer] : sinks)
        for (std::string_view s : {")", " )", "]}"})
            for (std::size_t lead : {std::size_t{0}, std::size_t{1}, most - 3, most - 1, most})
                for (std::size_t times :
                     {std::size_t{0}, std::size_t{1}, std::size_t{2}, most, 3 * most + 1}) {
                    SCOPED_TRACE(std::to_string(tostream) + " " + std::to_string(buffer) + " '" +
                                 std::string(s) + "' " + std::to_string(lead) + " " +
                                 std::to_string(times));
                    std::string expected = "<" + std::string(lead, 'x');
                    for (std::size_t i = 0; i < times; ++i)
                        expected += s;
                    ASSERT_EQ(repeated(tostream, buffer, lead, s, times), expected + ">");
                }
}

// A descriptor that takes no more than `limit` bytes gets those and no more, and the stream goes
// bad at the stretch that passes it, as at a write that fails: it throws if it is set to.
TEST(TextOut, OutputToADescriptorStopsAtItsLimit) {
    const std::size_t buffer = 4096;
    std::string full;
    auto write = [](textout& out) {
        for (int i = 0; i < 5000; ++i)
            out.put("p|q;");
    };
    textout::print(full, write);
    for (bool throws : {false, true})
        for (std::size_t limit : {std::size_t{0}, std::size_t{1}, textsink::most - 1,
                                  textsink::most + 1, buffer - 1, buffer, buffer + 1}) {
            SCOPED_TRACE(std::to_string(throws) + " " + std::to_string(limit));
            bool bad = false, thrown = false;
            const std::string written = throughdescriptor(buffer, [&](std::ostream& to) {
                static_cast<fdoutbuf*>(to.rdbuf())->limit(limit);
                if (throws) to.exceptions(std::ios::badbit);
                try {
                    textout::print(to, write);
                    to.flush();
                } catch (const std::ios_base::failure&) {
                    thrown = true;
                }
                bad = to.bad();
            });
            EXPECT_EQ(written, full.substr(0, limit));
            EXPECT_TRUE(bad);
            EXPECT_EQ(thrown, throws);
        }
}
