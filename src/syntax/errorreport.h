#ifndef MODALREPL_ERRORREPORT_H
#define MODALREPL_ERRORREPORT_H

#include "symbol.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace modal {

// What the parser tells its caller about a wrong piece of input (parser::onerror). The
// parser repairs the input either way: the formula gets a placeholder and the session goes on.
struct errorreport {
    enum class kind {
        syntax,   // input that does not fit the grammar
        undefined // a meta-variable that was used before any formula was stored under it
    };

    kind what;
    // The line the program prints for a syntax error, without its line feed ("unexpected
    // BECOMES"); for an undefined meta-variable, "undefined meta-variable $x".
    std::string message;
    // The symbol the parser could not take (none when it had no lookahead), or the METAVAR.
    std::optional<symbol> offending;
    // Where the offending symbol's first character is, both counted from 1; the column counts
    // bytes, a tab as one.
    std::uint64_t line;
    std::uint64_t column;
    // The same place as a number of bytes from the start of the input, counted from 0.
    std::uint64_t offset;
    // A syntax error so soon after the previous one that it is taken for a consequence of it;
    // the default report prints nothing for it.
    bool quiet;

    // Where the parse stood at a syntax error, for a caller that words the message itself
    // (errorwords.h); only a parser whose `describeerrors` is set fills it in.
    struct standing {
        // Bit t for each symbol type t that the state on top has a step for: a shift, a goto
        // or a reduction.
        std::uint64_t expected;
        // The types of the top three symbols of the stack, the top first; sym_recover below
        // the bottom.
        std::array<symboltype, 3> top;
        // The agent's digits or name when one of them is an Index.
        std::string agent;
        // The innermost LEFTPAR, BOXSTART or DIASTART of the stack that nothing has closed yet,
        // sym_recover if there is none.
        symboltype open;
    };
    std::optional<standing> context;
};

} // namespace modal

#endif
