/*
 * Tells numeric agent names from other names and prints the process-wide table of agents.
 */
#include "agent.h"

#include "../input/charclass.h"

#include <ostream>

namespace modal {

// The result points into the caller's characters, so they must outlive it.
std::string_view agent::number(std::string_view name) {
    if (name.size() < 2 || name[0] != '#') return {};
    const std::string_view digits = name.substr(1);
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum; "#0" still passes.
    if (digits.size() > 10 || (digits.size() > 1 && digits[0] == '0')) return {};
    std::uint64_t value = 0;
    for (char c : digits) {
        if (!charclass::digit(c)) return {};
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
    }
    return value < (std::uint64_t(1) << 32) ? digits : std::string_view();
}

void agent::printall(std::ostream& out) {
    out << "Table of Agents = {";
    const char* separator = " ";
    // The map is unordered, so entries need not appear by number.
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
