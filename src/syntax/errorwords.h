#ifndef MODALREPL_ERRORWORDS_H
#define MODALREPL_ERRORWORDS_H

#include "../input/textplace.h"
#include "errorreport.h"

#include <cstdint>
#include <functional>
#include <string>

namespace modal {

// The bytes of the input in [from, to) as far as they are still at hand: all of them, the
// first of them, or none.
using inputtext = std::function<std::string(std::uint64_t from, std::uint64_t to)>;

// A syntax error as the person who wrote the input reads it, from what the parser reported
// of it (a report with its context): the characters named as they stand ("unexpected ')'"),
// what the parse wanted at that place ("expected a formula after '&'"), an unclosed bracket
// pointed at where it opens when the command or the input ends inside it, and a `/*` that
// never ends called an unterminated comment. The parser's own words ("unexpected RIGHTPAR")
// are modalrepl's, which it prints as they are.
struct wordederror {
    errorreport report;
    // The error opens a comment that runs to the end of the input: nothing after it is
    // read as commands.
    bool restiscomment;
};

// `e` in those words; `commandstart` is where the command with the error starts, right
// after the `;` of the one before it. A report without a context, or not of a syntax error,
// keeps its message and place.
wordederror inwords(const errorreport& e, textplace commandstart, const inputtext& text);

} // namespace modal

#endif
