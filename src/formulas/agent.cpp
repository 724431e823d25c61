#include "agent.h"

#include "../input/charclass.h"

#include <ostream>

namespace modal {

std::string_view agent::number() const {
    const std::string& name = getstring();
    if (name.size() < 2 || name[0] != '#') return {};
    for (std::size_t i = 1; i < name.size(); ++i)
        if (!charclass::digit(name[i])) return {};
    return std::string_view(name).substr(1);
}

void agent::printall(std::ostream& out) {
    out << "Table of Agents = {";
    const char* separator = " ";
    for (const auto& [name, number] : getmap()) {
        out << separator << name << '/' << number;
        separator = ", ";
    }
    out << " }\n";
}

std::ostream& operator<<(std::ostream& out, agent a) {
    return out << a.getstring();
}

} // namespace modal
