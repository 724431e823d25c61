#include "agent.h"

#include <ostream>

namespace modal {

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
