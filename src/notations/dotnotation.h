#ifndef MODALREPL_DOTNOTATION_H
#define MODALREPL_DOTNOTATION_H

#include "decimal.h"
#include "notation.h"

#include <cstdint>

namespace modal {

// A Graphviz graph of formula trees: the first formula opens digraph formulas {, each formula
// is a subgraph cluster_N { ... } on a line of its own, and the end of the output closes the
// graph, so that dot renders the whole output as it is. One node per operator, agent, atom and
// constant, the operands below their operator from left to right and a modality's agent in a
// box beside its operand; atoms are plain text and the constants TRUE and FALSE are in bold
// rounded boxes, so that the atom TRUE is not taken for the constant. A byte of a name that is
// no printable character of UTF-8 is shown as \xHH.
class dotnotation : public notation {
    struct visitor;
    std::uint64_t written = 0;
    // The nodes so far, whose numbers name them across the subgraphs of one graph.
    decimal nodes = decimal::zero();
    bool started = false;
    // Whether the names of the formula written next are known to be words.
    bool words = false;

  public:
    void annotate(const annotation& about) override { words = about.words; }
    void finish(std::ostream& out) override;

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
