#ifndef MODALREPL_FOLNOTATION_H
#define MODALREPL_FOLNOTATION_H

#include "../formulas/agent.h"
#include "../formulas/form.h"
#include "notation.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace modal {

// The standard relational translation into TPTP's first-order form, with which a first-order
// prover decides validity in multi-modal logic K: each formula becomes the conjecture that it
// holds at every world X0, fof(NAME, conjecture, ![X0]: ...). A variable p holds at a world X
// as p(X); [a]F holds at X as ![Y]: (r_a(X,Y) => F at Y) and <a>F as ?[Y]: (r_a(X,Y) & F at Y),
// where Y is X1 under one modality, X2 under two, and so on. Every binary formula and every
// quantified one is in parentheses, so that no reader has to know TPTP's rules for them.
//
// A formula is named as the input named it (in quotes unless that is a lower word or an
// integer), and formula_N for the N-th formula written otherwise; its role is always that of
// a conjecture, which is what the prover is to decide. In a logic other than K, the frame
// conditions of each agent's system come before it as axioms on the agent's relation, for the
// agents of the formula: fof(reflexive_r_a, axiom, ![X]: r_a(X,X)). and so on, reflexive
// for T, serial for D, symmetric for B, transitive for 4 and Euclidean for 5.
class folnotation : public notation {
    struct translation;
    std::uint64_t written = 0;
    annotation next;

    // The frame conditions of the formula's logic for the agents of `f`.
    void writeframe(const form& f, textout& out) const;

  public:
    void annotate(const annotation& about) override;
    bool expresses(const logic&) const override { return true; }
    bool problems() const override { return true; }

    // The predicate of a variable: its name if that is a lower word without _, which no other
    // predicate is, and otherwise p_ and the name with every byte but letters and digits
    // escaped, _ as __ and any other as _ and two hex digits.
    static std::string predicate(const std::string& variable);
    // The relation of an agent: r_N for the agent #N, r_ and the name for a name of letters and
    // digits that starts with a letter, and r__ and the escaped name for any other.
    static std::string relation(const agent& a);

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
