#ifndef MODALREPL_TPTPNOTATION_H
#define MODALREPL_TPTPNOTATION_H

#include "infixnotation.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace modal {

// The modal formulas of the TPTP language: each one an annotated formula
// tff(formula_N, ROLE, ...). (or with the name and role that the input gave it) with ~ & | => <=>
// $true $false and {$box} @ (F), {$dia(#a)} @ (F) for the modalities, after one line that declares
// the logic of the formula. TPTP gives its connectives no precedence: binary operands are in
// parentheses except in a chain of & or of | to the left, and so is a modality in any operand. A
// name that TPTP would not read as a constant (one that does not start with a lower-case letter) is
// quoted: 'P'.
class tptpnotation : public infixnotation {
    std::string role;
    std::uint64_t written = 0;
    // Whether the logic line of this output has been written.
    bool started = false;
    // What the input said of the formula written next.
    annotation next;

  public:
    // The formula roles of the language.
    static bool validrole(std::string_view role);

    explicit tptpnotation(std::string role);

    void annotate(const annotation& about) override;
    bool expresses(const logic&) const override { return true; }
    bool problems() const override { return true; }

    // Writes a name as TPTP reads it back: a lower word or an integer as it is, any other
    // single-quoted.
    static void writename(std::string_view name, textout& out);
    // Writes the line that declares logic `l` for the formulas after it.
    static void writelogic(const logic& l, textout& out);
    // Starts a new problem: the next formula comes after a logic line again.
    void finish(std::ostream& out) override;

    void name(std::string_view variable, textout& out) const;
    // Its own parentheses are part of its spelling.
    std::size_t openmodality(const modal& m, textout& out) const;

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
