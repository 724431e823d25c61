/*
 * Searches raw input by its bytes, without tokenizing it, so a match inside a comment counts too.
 */
#include "inputscan.h"

#include "referencetokenizer.h"

#include <utility>

using namespace modal;

namespace fuzz {

std::size_t occurrences(std::string_view s, std::string_view what) {
    std::size_t n = 0;
    // Moving on by one character finds overlapping matches: "aa" is in "aaa" twice.
    for (std::size_t i = s.find(what); i != std::string_view::npos; i = s.find(what, i + 1))
        ++n;
    return n;
}

std::vector<std::string> metavariables(std::string_view s, std::size_t most) {
    std::vector<std::string> names;
    for (std::size_t i = 0; i + 1 < s.size() && names.size() < most; ++i) {
        if (s[i] != '$' || !isletter(static_cast<unsigned char>(s[i + 1]))) continue;
        std::size_t e = i + 2;
        while (e < s.size() && isword(static_cast<unsigned char>(s[e])))
            ++e;
        std::string name(s.substr(i, e - i));
        bool seen = false;
        for (const std::string& n : names)
            seen = seen || n == name;
        if (!seen) names.push_back(std::move(name));
        // The loop's own ++i then lands on e, so in "$a$b" the second name is found right after
        // the first.
        i = e - 1;
    }
    return names;
}

} // namespace fuzz
