#ifndef MODALREPL_DOTNOTATION_H
#define MODALREPL_DOTNOTATION_H

#include "../formulas/formwalk.h"
#include "notation.h"

#include <cstdint>

namespace modal {

// A Graphviz graph of the formula's tree on one line, digraph formula_N { ... }: one node
// per operator, agent and variable, the operands below their operator from left to right and
// a modality's agent in a box beside its operand.
class dotnotation : public notation {
    struct place {
        std::uint64_t parent; // 0 for the root
        std::uint64_t self;
    };
    struct visitor;
    formwalk<visitor, place> walker;
    std::uint64_t written = 0;

  public:
    void write(const form& f, std::ostream& out) override;
};

} // namespace modal

#endif
