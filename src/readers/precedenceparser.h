#ifndef MODALREPL_PRECEDENCEPARSER_H
#define MODALREPL_PRECEDENCEPARSER_H

#include "../formulas/agent.h"
#include "../formulas/form.h"
#include "../formulas/precedence.h"
#include "../input/textplace.h"
#include "readerror.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace modal {

// Builds formulas from the tokens of an infix notation by operator precedence, on stacks of
// its own, so that nesting is limited by memory alone. The readers of the notations find the
// tokens and hand them over in the order of the input; each call that does not fit what came
// before throws a readerror at the token's place.
//
// Prefix operators (negation and the modalities) bind tighter than every connective.
// Connectives bind by level, and of two connectives of one level, the grouping of the first
// decides: to the left, to the right, or not at all. Two different connectives of one level
// need parentheses, as TPTP asks of all of its connectives but & and |.
class precedenceparser {
  public:
    using grouping = ::modal::grouping;

    struct connective {
        // As the notation writes it, for messages.
        std::string_view spelling;
        logop op;
        // From 1; higher binds tighter.
        int level;
        grouping group;
        // The operands change places: q <= p is p => q.
        bool reversed = false;
        // The result is negated: p ~| q is ~(p | q).
        bool negated = false;

        bool sameas(const connective& other) const {
            return op == other.op && reversed == other.reversed && negated == other.negated;
        }
    };

    // The connective `op` as the modal language binds it, spelled `spelling`.
    static constexpr connective modallanguage(std::string_view spelling, logop op) {
        return {spelling, op, bindingof(op).level, bindingof(op).group};
    }

    // The tokens. `spelling` names the token in a message.
    void operand(form&& f, textplace at, std::string_view spelling);
    void negation(textplace at, std::string_view spelling);
    void modality(logop op, agent ag, textplace at, std::string_view spelling);
    void binary(const connective& c, textplace at);
    void open(textplace at);
    void close(textplace at);

    // The formula of the tokens since the last finish or clear, which the token named by
    // `spelling` ends; the parser is empty afterwards.
    form finish(textplace at, std::string_view spelling);
    // Drops what was read since the last finish, after an error.
    void clear();

    // Whether no token came since the last finish or clear.
    bool empty() const { return operators.empty() && operands.empty(); }
    // Whether the tokens so far are a formula: no parenthesis is open and no operator waits
    // for an operand.
    bool complete() const { return !wantoperand && opens == 0; }
    // The parentheses that are open.
    std::size_t openparentheses() const { return opens; }
    // Where the first token since the last finish or clear was.
    textplace start() const { return first; }

  private:
    struct pending {
        enum class kind : std::uint8_t { negation, modality, connective, parenthesis };
        kind what;
        logop op;                              // of a modality
        const precedenceparser::connective* c; // of a connective
        textplace at;
    };
    std::vector<pending> operators;
    std::vector<form> operands;
    // The agents of the modalities on `operators`, in the same order.
    std::vector<agent> agents;
    std::size_t opens = 0;
    bool wantoperand = true;
    textplace first{1, 1, 0};

    void expectoperand(textplace at, std::string_view spelling);
    // Applies the prefix operators on top of the stack to the operand on top.
    void applyprefixes();
    // Whether the operator on top is a prefix one.
    bool prefixontop() const;
    // applyprefixes where there is one: out of the way of the tokens that apply none, which
    // would otherwise save and restore registers for it each time.
    [[gnu::noinline]] void applyeachprefix();
    // Combines the two operands on top by the connective on top.
    void combine();
    // Combines while the connective on top binds tighter than one of `level`, that is, down to
    // the nearest parenthesis or connective of a lower level.
    void combineabove(int level);
};

} // namespace modal

#endif
