#ifndef MODALREPL_JSONNOTATION_H
#define MODALREPL_JSONNOTATION_H

#include "formwalk.h"
#include "notation.h"

// One JSON value per formula: an object with the operator's name under "op" ("var", "true",
// "false", "not", "and", "or", "imp", "equiv", "box", "dia") and the operands in "args"; a
// variable has its "name", a modality its "agent", a number for an agent that the input
// numbered and a string for one it named:
// {"op":"box","agent":3,"args":[{"op":"var","name":"p"}]}
class jsonnotation : public notation {
    struct nothing {};
    struct visitor;
    formwalk<visitor, nothing> walker;

  public:
    void write(const form& f, std::ostream& out) override;
};

#endif
