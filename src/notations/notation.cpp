/*
 * Gives a notation's print a textout on the stream, with the formula either kept whole or moved
 * into a local to be consumed.
 */
#include "notation.h"

#include "names.h"

#include <string>
#include <utility>

namespace modal {

void notation::write(const form& f, std::ostream& out) {
    // Nothing is changed without `release`.
    textout::print(out, [&](textout& t) { print(const_cast<form&>(f), false, t); });
}

void notation::writeandrelease(form&& f, std::ostream& out) {
    form last(std::move(f));
    textout::print(out, [&](textout& t) { print(last, true, t); });
}

} // namespace modal
