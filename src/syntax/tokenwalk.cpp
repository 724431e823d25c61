/*
 * Runs a fresh tokenizer over a piece of text and maps token places into the whole input.
 */
#include "tokenwalk.h"

#include "tokenizer.h"

#include <istream>

namespace modal {

void walktokens(std::istream& in, textplace from,
                const std::function<bool(const symbol& token, textplace at)>& each) {
    tokenizer tok(filereader(&in, "text"));
    for (;;) {
        const symbol s = tok.get();
        if (s.type == sym_EOF) return;
        const std::uint64_t line = tok.tokenline();
        // Only the first line shifts columns: from column 5, token column 3 becomes 7; on later
        // lines it stays 3.
        const textplace at{from.line + line - 1,
                           line == 1 ? from.column + tok.tokencolumn() - 1 : tok.tokencolumn(),
                           from.offset + tok.tokenoffset()};
        if (!each(s, at)) return;
    }
}

} // namespace modal
