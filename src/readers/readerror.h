#ifndef MODALREPL_READERROR_H
#define MODALREPL_READERROR_H

#include "../input/textplace.h"

#include <string>

namespace modal {

// What a formula reader found wrong in its input, and where. Readers throw it from deep inside
// a formula and catch it at the formula's end, where it is reported once.
struct readerror {
    // One line without a line end, such as "missing formula before ')'".
    std::string message;
    textplace at;
};

} // namespace modal

#endif
