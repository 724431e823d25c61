#ifndef MODALREPL_TOKENWALK_H
#define MODALREPL_TOKENWALK_H

#include "../input/textplace.h"
#include "symbol.h"

#include <functional>
#include <iosfwd>

namespace modal {

// Tokenizes `in`, a piece of a longer input whose first character stands at `from` there,
// and calls `each` with every token and its place in the whole input, until the piece ends
// (its EOF is not passed on) or `each` returns false. For what needs to look at the tokens of
// some text again, away from the parse.
void walktokens(std::istream& in, textplace from,
                const std::function<bool(const symbol& token, textplace at)>& each);

} // namespace modal

#endif
