#ifndef MODALREPL_FUZZ_TOKENIZERCHECK_H
#define MODALREPL_FUZZ_TOKENIZERCHECK_H

#include <cstddef>
#include <string_view>

namespace fuzz {

// Compares the tokenizer on `text`, token by token, with the reference tokenizer: types and
// attributes, how far ahead it has read from the stream, and what its reader reports about
// line, column and buffered characters. Returns where the first comment that is never closed
// starts (the size of the text if there is none): from there on the tokenizer may have read
// the whole text.
std::size_t checktokenizer(std::string_view text);

} // namespace fuzz

#endif
