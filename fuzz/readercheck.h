#ifndef MODALREPL_FUZZ_READERCHECK_H
#define MODALREPL_FUZZ_READERCHECK_H

#include <string_view>

namespace fuzz {

// Reads `input` with the reader of the notation `reader`, once all at once and once in
// chunks that the input chooses, and checks what came of it: the same formulas and errors
// both ways, every error at a place inside the input whose line and column match its offset,
// the places in the order of the input, and every name, message and place made of whole
// characters of UTF-8 without control bytes.
void checkreader(std::string_view reader, std::string_view input);

// The rest of `input` after a first line that names a notation that is read, read in it, then
// written in every notation that is also read and read back there: the written text is UTF-8
// without control bytes but line ends, reads back without an error, and gives the formulas
// that were written. Only formulas whose names every notation writes as they are take part.
// An input without such a first line is passed over.
void checkroundtrip(std::string_view input);

} // namespace fuzz

#endif
