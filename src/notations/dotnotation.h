#ifndef MODALREPL_DOTNOTATION_H
#define MODALREPL_DOTNOTATION_H

#include "notation.h"

#include <cstdint>
#include <string_view>

namespace modal {

// A Graphviz graph of formula trees: the first formula opens digraph formulas {, each formula
// is a subgraph cluster_N { ... } on a line of its own, and the end of the output closes the
// graph, so that dot renders the whole output as it is. One node per operator, agent, atom and
// constant, the operands below their operator from left to right and a modality's agent in a
// box beside its operand; atoms are plain text and the constants TRUE and FALSE are in bold
// rounded boxes, so that the atom TRUE is not taken for the constant. A byte of a name that is
// no printable character of UTF-8 is shown as \xHH.
class dotnotation : public notation {
  public:
    // A node's number in decimal, counted up in its digits, so that a graph's many numbers
    // cost no conversion each.
    struct decimal {
        char digits[23];
        std::uint8_t size;

        void countup();
        std::string_view text() const { return {digits, size}; }
    };

  private:
    struct visitor;
    std::uint64_t written = 0;
    // The nodes so far, whose numbers name them across the subgraphs of one graph.
    decimal nodes{{'0'}, 1};
    bool started = false;

  public:
    void finish(std::ostream& out) override;

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
