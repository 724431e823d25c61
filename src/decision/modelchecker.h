#ifndef MODALREPL_MODELCHECKER_H
#define MODALREPL_MODELCHECKER_H

#include "../formulas/form.h"
#include "kripkemodel.h"

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

namespace modal {

// Evaluates formulas, as they were read, on a Kripke model: the check that every model the
// decision procedure makes goes through, written apart from it and sharing nothing with it
// but the formula and the model. Works on a stack of its own, so that depth costs no frames,
// and evaluates each subformula, equal ones once, only at the worlds where it is asked for.
class modelchecker {
  public:
    // Thrown where the checker's tables would take more than its budget.
    struct overbudget {};

    // With a budget, the bytes that the checker's own tables may take (0 for no limit).
    explicit modelchecker(const kripkemodel& m, std::size_t budget = 0);

    // Whether `f` is true at `world`. Throws std::invalid_argument for a model whose root,
    // edges or atom lists do not fit its number of worlds.
    bool holds(const form& f, std::size_t world);

  private:
    const kripkemodel& model;
    // successors[agent][w]: the worlds that the agent sees from w.
    std::map<std::string, std::vector<std::vector<std::uint32_t>>> successors;
    std::vector<std::vector<std::uint32_t>> none;

    // The subformulas, equal ones one entry: what they are and, by number, their operands.
    struct subformula {
        int op;
        std::uint32_t left, right;
        // The atom's name or the agent's successors.
        const std::string* name;
        const std::vector<std::vector<std::uint32_t>>* seen;
    };
    std::vector<subformula> subformulas;
    std::map<std::tuple<int, std::uint32_t, std::uint32_t, std::string>, std::uint32_t> numbers;

    // The values known. For a model small enough, two bits for each subformula at each world,
    // a row of worlds for each subformula; else an open-addressed table of (subformula, world)
    // to a value.
    bool dense = false;
    std::vector<std::uint8_t> bits;
    std::vector<std::uint64_t> keys;
    std::vector<std::uint8_t> values;
    std::size_t filled = 0;
    // The bytes that the tables take, roughly, and the most they may.
    std::size_t used = 0, budget;

    void spend(std::size_t bytes);
    std::uint32_t number(const form& f);
    std::uint8_t* slot(std::uint32_t sub, std::uint32_t world, bool make);
    // -1 for a value not known yet.
    int known(std::uint32_t sub, std::uint32_t world);
    void store(std::uint32_t sub, std::uint32_t world, bool value);
    bool atom(const std::string& name, std::size_t world) const;
};

} // namespace modal

#endif
