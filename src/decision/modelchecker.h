#ifndef MODALREPL_MODELCHECKER_H
#define MODALREPL_MODELCHECKER_H

#include "../formulas/form.h"
#include "kripkemodel.h"

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

namespace modal {

// Evaluates formulas, as they were read, on a Kripke model: the check that every model the
// decision procedure makes goes through, written apart from it and sharing nothing with it
// but the formula and the model. Works on a stack of its own, so that depth costs no frames.
class modelchecker {
  public:
    explicit modelchecker(const kripkemodel& m);

    // Whether `f` is true at `world`. Throws std::invalid_argument for a model whose root,
    // edges or atom lists do not fit its number of worlds.
    bool holds(const form& f, std::size_t world);

  private:
    const kripkemodel& model;
    // successors[agent][w]: the worlds that the agent sees from w.
    std::unordered_map<std::string, std::vector<std::vector<std::size_t>>> successors;
    std::vector<std::vector<std::size_t>> none;
    struct key {
        const void* node;
        std::size_t world;
        bool operator==(const key& o) const { return node == o.node && world == o.world; }
    };
    struct keyhash {
        std::size_t operator()(const key& k) const {
            return std::hash<const void*>()(k.node) * 31 + k.world;
        }
    };
    std::unordered_map<key, bool, keyhash> known;

    bool atom(const std::string& name, std::size_t world) const;
};

} // namespace modal

#endif
