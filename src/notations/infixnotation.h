#ifndef MODALREPL_INFIXNOTATION_H
#define MODALREPL_INFIXNOTATION_H

#include "../formulas/formwalk.h"
#include "notation.h"

#include <array>
#include <iosfwd>
#include <string>
#include <string_view>

namespace modal {

// The input language itself, with the fewest parentheses that give the same formula under its
// precedence and grouping (formulas/precedence.h): ~p & q | ([a]r -> s -> t). Reading it back
// gives the formula that was written, for every formula that a parse can make. A name that the
// language would read as a keyword or not at all (TRUE, NNF, 'hello world') is written in the
// escape of names.h: q__TRUE, q__hello_20world.
//
// Other notations of the same shape take this one and change its spellings, and where their
// grouping differs, which operands it puts in parentheses.
class infixnotation : public notation {
    struct visitor;
    formwalk<visitor, bool> walker; // the context: whether a subformula is in parentheses

  public:
    void write(const form& f, std::ostream& out) override;
    bool escapes() const override { return true; }

  protected:
    // Whether operand `which` (0 for the left or only one, 1 for the right) of `f` needs
    // parentheses.
    virtual bool parenthesised(const form& f, const form& sub, int which) const;

    // How the constants, the negation and the connectives are written, by operator in the
    // order of logop, from op_false to op_equiv; a connective with the blanks around it.
    using spellings = std::array<std::string_view, op_equiv + 1>;
    virtual const spellings& spelling() const;

    virtual void name(const std::string& variable, std::ostream& out) const;
    // What stands before a modality's operand, and after it.
    virtual void openmodality(const modal& m, std::ostream& out) const;
    virtual void closemodality(const modal& m, std::ostream& out) const;
};

} // namespace modal

#endif
