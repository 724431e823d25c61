#include "notation.h"

#include "names.h"

#include <string>

namespace modal {

std::string_view notation::agentnumber(const agent& a) {
    return names::number(a.getstring());
}

} // namespace modal
