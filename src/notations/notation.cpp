#include "notation.h"

#include <string>

namespace modal {

std::string_view notation::agentnumber(const agent& a) {
    const std::string& name = a.getstring();
    if (name.size() < 2 || name[0] != '#') return {};
    for (std::size_t i = 1; i < name.size(); ++i)
        if (name[i] < '0' || name[i] > '9') return {};
    return std::string_view(name).substr(1);
}

} // namespace modal
