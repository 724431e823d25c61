#ifndef MODALREPL_ANNOTATION_H
#define MODALREPL_ANNOTATION_H

#include "../input/textplace.h"
#include "logic.h"

#include <memory>
#include <string>

namespace modal {

// What an input says of a formula besides the formula itself, handed from the readers to the
// writers and to whatever decides the formula.
struct annotation {
    // What the input called the formula and what it is for, where the notation says so
    // (TPTP's annotated formulas), or empty. The name is without the quotes that it may
    // have had.
    std::string name;
    std::string role;
    // The logic in which the input means the formula: K where it declares none.
    std::shared_ptr<const ::modal::logic> logic = ::modal::logic::K();
    // Where the formula starts.
    textplace at{1, 1, 0};
    // Whether every name of the formula is known to be a word of the modal language and none
    // of its keywords, as those of a session are: a writer need not look at them then.
    bool words = false;
};

} // namespace modal

#endif
