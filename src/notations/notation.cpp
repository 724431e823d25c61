#include "notation.h"

#include <string>

namespace modal {

std::string_view notation::agentnumber(const agent& a) {
    return a.number();
}

} // namespace modal
