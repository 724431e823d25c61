#ifndef MODALREPL_JSONNOTATION_H
#define MODALREPL_JSONNOTATION_H

#include "notation.h"

namespace modal {

// One JSON value per formula: an object with the operator's name under "op" ("var", "true",
// "false", "not", "and", "or", "imp", "equiv", "box", "dia") and the operands in "args"; a
// variable has its "name", a modality its "agent", a number for an agent that the input
// numbered and a string for one it named:
// {"op":"box","agent":3,"args":[{"op":"var","name":"p"}]}
// A formula that the input named, as TPTP names its annotated formulas, is written as the
// annotated formula: {"name":"k","role":"axiom","formula":{"op":"var","name":"p"}}, and one
// meant in a logic other than K says which: {"logic":{"all":"S5","some":{"a":"KD"}},"formula":...}
// with the systems named as TPTP names them.
class jsonnotation : public notation {
    struct visitor;
    // What the input said of the formula written next.
    annotation next;

  public:
    void annotate(const annotation& about) override;
    bool expresses(const logic&) const override { return true; }

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
