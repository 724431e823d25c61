#ifndef MODALREPL_FUZZ_SESSION_H
#define MODALREPL_FUZZ_SESSION_H

#include "syntax/parser.h"

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace fuzz {

// The reader and the tokenizer take the common tokens straight from the stream's buffer when
// it holds them, and one character at a time otherwise: inputs are fed either way, the choice
// following from the input so that a failure replays.
std::size_t chunkfor(std::string_view input);

// What a session printed and how it ended.
struct sessionrun {
    modal::symbol result{modal::sym_ERROR};
    std::string output;
    // For every line begun: where it starts in `output` and how much input had been read then.
    std::vector<std::pair<std::size_t, std::size_t>> linestarts;
    std::size_t pulled = 0; // characters of the input read by the end
};

// Runs a session over `input`, handed to the reader in chunks of `chunk` characters, with the
// parser set up by `setup` and the meta-variables kept in `store`. Nothing if the session was
// cut short at the output limit, which says nothing about it; a parse that throws otherwise
// fails the check `nothrow`.
std::optional<sessionrun> runsession(std::string_view input, std::size_t chunk,
                                     modal::varstore<modal::form>& store,
                                     const std::function<void(modal::parser&)>& setup,
                                     const char* nothrow);

} // namespace fuzz

#endif
