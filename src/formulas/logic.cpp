/*
 * Turns the name of a modal system into a set of frame conditions, and looks up which system
 * governs an agent: its own entry if there is one, otherwise the default for all.
 */
#include "logic.h"

namespace modal {

std::optional<modalsystem> modalsystem::named(std::string_view name) {
    modalsystem s;
    s.name = std::string(name);
    std::string_view rest = name;
    if (rest.starts_with("S4")) {
        s.conditions = reflexive | transitive;
        rest.remove_prefix(2);
    } else if (rest.starts_with("S5")) {
        s.conditions = reflexive | euclidean;
        rest.remove_prefix(2);
    } else if (!rest.empty()) {
        switch (rest[0]) {
        case 'K': break;
        case 'D': s.conditions = serial; break;
        case 'M':
        case 'T': s.conditions = reflexive; break;
        case 'B': s.conditions = reflexive | symmetric; break;
        default: return std::nullopt;
        }
        rest.remove_prefix(1);
    } else {
        return std::nullopt;
    }
    // The axioms after the first letter, each once and in the order of this list.
    constexpr std::string_view axioms = "DTB45";
    constexpr condition implied[] = {serial, reflexive, symmetric, transitive, euclidean};
    // Each search starts past the previous match, which rejects repeats and wrong order: in "K45",
    // 4 is found at 3 and 5 at 4, giving transitive and euclidean, while "K54" fails because
    // nothing is left after 5.
    std::size_t after = 0;
    for (char c : rest) {
        const std::size_t at = axioms.find(c, after);
        if (at == std::string_view::npos) return std::nullopt;
        s.conditions |= implied[at];
        after = at + 1;
    }
    return s;
}

const modalsystem& logic::of(const agent& a) const {
    // Agents are matched by their text, and the first matching entry wins.
    for (const auto& [who, system] : some)
        if (who.getstring() == a.getstring()) return system;
    return all;
}

bool logic::isK() const {
    if (!all.isK()) return false;
    for (const auto& entry : some)
        if (!entry.second.isK()) return false;
    return true;
}

std::shared_ptr<const logic> logic::K() {
    // Built once, on the first call, and then shared by every caller.
    static const std::shared_ptr<const logic> k = std::make_shared<const logic>();
    return k;
}

std::string logic::describe() const {
    std::string text = all.name;
    // A default K with S4 for agent a reads "K, S4 for a".
    for (const auto& [who, system] : some)
        text += ", " + system.name + " for " + who.getstring();
    return text;
}

} // namespace modal
