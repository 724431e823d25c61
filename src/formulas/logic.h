#ifndef MODALREPL_LOGIC_H
#define MODALREPL_LOGIC_H

#include "agent.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modal {

// A normal modal system: K and the frame conditions that its axioms stand for. It keeps the
// name that TPTP gives it, so that a problem is written with the logic line it was read with.
struct modalsystem {
    enum condition : std::uint8_t {
        reflexive = 1,  // T: [a]p -> p
        serial = 2,     // D: [a]p -> <a>p
        symmetric = 4,  // B: p -> [a]<a>p
        transitive = 8, // 4: [a]p -> [a][a]p
        euclidean = 16  // 5: <a>p -> [a]<a>p
    };
    // TPTP's name without "$modal_system_": K, KD, S4, ...
    std::string name = "K";
    std::uint8_t conditions = 0;

    bool has(condition c) const { return (conditions & c) != 0; }
    bool isK() const { return conditions == 0; }

    // The system that TPTP names $modal_system_NAME: K followed by any of the axioms D, T,
    // B, 4 and 5 in that order (KT45), and the names D, M, T, B, S4, S5 and their extensions
    // (D4, M5, ...), K omitted. None for any other name.
    static std::optional<modalsystem> named(std::string_view name);
};

// The logic that an input declares for its formulas: a system for every agent, and other
// systems for some agents by name.
struct logic {
    modalsystem all;
    std::vector<std::pair<agent, modalsystem>> some;

    const modalsystem& of(const agent& a) const;
    // Whether every agent's system is K.
    bool isK() const;
    // The logic K, shared by every formula that declares none.
    static std::shared_ptr<const logic> K();
    // Its name in a message: "S5", or "S5, K for #a".
    std::string describe() const;
};

} // namespace modal

#endif
