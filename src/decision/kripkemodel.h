#ifndef MODALREPL_KRIPKEMODEL_H
#define MODALREPL_KRIPKEMODEL_H

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace modal {

// A finite Kripke model of multi-agent K: worlds 0..worlds-1, for each agent the pairs of its
// accessibility relation, for each world the atoms true there (every other atom is false),
// and the world where the formula that it was made for is evaluated.
struct kripkemodel {
    std::size_t worlds = 0;
    std::size_t root = 0;
    // true_atoms[w]: the atoms true at world w, sorted.
    std::vector<std::vector<std::string>> true_atoms;
    // By agent name as the prefix notation writes it ("#1" for [], "a", "#3"), the pairs
    // (from, to), sorted.
    std::map<std::string, std::vector<std::pair<std::size_t, std::size_t>>> edges;

    // One line: {"worlds":N,"root":R,"true":[[...],...],"edges":{"AGENT":[[U,V],...],...}}.
    void writejson(std::ostream& out) const;
};

} // namespace modal

#endif
