#ifndef MODALREPL_LATEXNOTATION_H
#define MODALREPL_LATEXNOTATION_H

#include "infixnotation.h"

#include <cstddef>
#include <string_view>

namespace modal {

// The infix notation as LaTeX for math mode: \neg p \land \Box_{a} q. Agents are subscripts,
// agent #1 has none; a name of more than one letter is set in \mathit, with its underscores
// escaped, so that every line compiles. \Box and \Diamond need amssymb in LaTeX.
class latexnotation : public infixnotation {
  public:
    latexnotation();
    // Its names are set in \mathit, never escaped.
    bool escapes() const override { return false; }

    void name(std::string_view variable, textout& out) const;
    std::size_t openmodality(const modal& m, textout& out) const;

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
