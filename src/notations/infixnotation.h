#ifndef MODALREPL_INFIXNOTATION_H
#define MODALREPL_INFIXNOTATION_H

#include "notation.h"

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace modal {

// The input language itself, with the fewest parentheses that give the same formula under its
// precedence and grouping (formulas/precedence.h): ~p & q | ([a]r -> s -> t). Reading it back
// gives the formula that was written, for every formula that a parse can make. A name that the
// language would read as a keyword or not at all (TRUE, NNF, 'hello world') is written in the
// escape of names.h: q__TRUE, q__hello_20world.
//
// Other notations of the same shape take this one with spellings of their own, and where they
// differ further, change how names and modalities are written and which operands it puts in
// parentheses.
class infixnotation : public notation {
    struct visitor;

  public:
    bool escapes() const override { return true; }

    // How the constants, the negation and the connectives are written, by operator in the
    // order of logop, from op_false to op_equiv; a connective with the blanks around it.
    using spellings = std::array<std::string_view, op_equiv + 1>;
    // How a notation of this shape writes what it writes alike.
    // The modalities of agent #1, and the brackets of those of any other agent, around its
    // number or name.
    struct modalities {
        std::string_view box, dia, openbox, closebox, opendia, closedia;
    };
    struct style {
        spellings connectives;
        modalities modality;
        // The words that the notation would read as something else: such a name is escaped.
        std::initializer_list<std::string_view> keywords;
    };
    // The modal language's own.
    static const style infix;

    explicit infixnotation(const style& s = infix) : spelled(s) {}

  protected:
    const style& spelled;

    void print(form& f, bool release, textout& out) override;

    // Whether operand `which` (0 for the left or only one, 1 for the right) of a node needs
    // parentheses: of a binary node of `op`, or of a prefix operator, for which `op` is op_not
    // for a negation and op_box for a modality.
    virtual bool parenthesised(logop op, const form& sub, int which) const;

    virtual void name(const std::string& variable, textout& out) const;
    // What stands before a modality's operand, and how many ) after it.
    virtual void openmodality(const modal& m, textout& out) const;
    virtual std::size_t closemodality() const { return 0; }
};

} // namespace modal

#endif
