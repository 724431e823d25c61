/*
 * Turns infix tokens into a formula with a stack of operators that still wait and a stack of
 * formulas already made. wantoperand says which sort of token may come next, and each token is
 * checked against it before a stack changes. Prefix operators are applied as soon as their operand
 * is complete; connectives wait until a later token shows where their right operand ends. A throw
 * leaves the stacks as they stand, so clear must run before the next formula.
 */
#include "precedenceparser.h"

#include <string>
#include <utility>

namespace modal {

namespace {

[[noreturn]] void fail(std::string message, textplace at) {
    throw readerror{std::move(message), at};
}

std::string quoted(std::string_view spelling) {
    std::string text = "'";
    text += spelling;
    text += '\'';
    return text;
}

// Out of the way of the tokens, which would otherwise save and restore registers for the
// message each time.
[[noreturn, gnu::noinline, gnu::cold]] void failbefore(std::string_view what,
                                                       std::string_view spelling, textplace at) {
    fail(std::string(what) + quoted(spelling), at);
}

[[noreturn, gnu::noinline, gnu::cold]] void failmixed(std::string_view spelling,
                                                      std::string_view before, textplace at) {
    fail(quoted(spelling) + " after " + quoted(before) + " needs parentheses", at);
}

// A push onto one of the stacks, whose growth is out of line for the same reason.
template <class T> [[gnu::noinline]] void pushgrowing(std::vector<T>& stack, T&& value) {
    stack.push_back(std::move(value));
}
// T is deduced from the stack and from the value alike, so only a temporary or a moved value fits;
// an lvalue would make the two disagree.
template <class T> void push(std::vector<T>& stack, T&& value) {
    if (stack.size() == stack.capacity()) [[unlikely]]
        pushgrowing(stack, std::move(value));
    else
        stack.push_back(std::move(value));
}

} // namespace

// A false wantoperand means that a formula has just ended, so p q fails at q. The place is noted
// before the caller pushes anything, since empty() looks at both stacks.
void precedenceparser::expectoperand(textplace at, std::string_view spelling) {
    if (!wantoperand) failbefore("missing connective before ", spelling, at);
    // Every formula starts with an operand, a prefix operator or a parenthesis.
    if (empty()) first = at;
}

// In ~[a]p both prefix operators wait when p comes: p goes on the stack, the box takes it, then
// the negation takes the box.
void precedenceparser::operand(form&& f, textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    push(operands, std::move(f));
    wantoperand = false;
    applyprefixes();
}

// wantoperand stays true, so another prefix operator, a parenthesis or an operand can follow.
void precedenceparser::negation(textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    push(operators, pending{pending::kind::negation, op_not, nullptr, at});
}

void precedenceparser::modality(logop op, agent ag, textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    push(operators, pending{pending::kind::modality, op, nullptr, at});
    // One agent is pushed for each modality, so the last agent belongs to the topmost modality
    // when that is applied.
    push(agents, agent(ag));
}

void precedenceparser::open(textplace at) {
    expectoperand(at, "(");
    // op_false only fills the field: a parenthesis is known by its kind.
    push(operators, pending{pending::kind::parenthesis, op_false, nullptr, at});
    ++opens;
}

void precedenceparser::binary(const connective& c, textplace at) {
    if (wantoperand) failbefore("missing formula before ", c.spelling, at);
    // What binds tighter on the left is complete now. If & has level 2 and -> level 1, the -> in p
    // & q -> r first makes p & q one operand, while in p -> q & r the & leaves the -> waiting.
    combineabove(c.level);
    if (!operators.empty() && operators.back().what == pending::kind::connective) {
        const connective& before = *operators.back().c;
        if (before.level == c.level) {
            if (!before.sameas(c) || before.group == grouping::none)
                failmixed(c.spelling, before.spelling, at);
            // Grouping to the left combines the earlier one now, so p & q & r becomes (p & q) & r.
            // To the right both stay, and the later one is combined first.
            if (before.group == grouping::left) combine();
        }
    }
    // Only the address of c is kept, so the connective must live until it is combined or cleared.
    push(operators, pending{pending::kind::connective, op_false, &c, at});
    wantoperand = true;
}

void precedenceparser::close(textplace at) {
    if (wantoperand) fail("missing formula before ')'", at);
    if (opens == 0) fail("')' without a matching '('", at);
    // Levels start at 1, so 0 combines every connective down to the nearest parenthesis. The check
    // of opens has shown that there is one, and it is then on top.
    combineabove(0);
    operators.pop_back();
    --opens;
    // A prefix operator before the parenthesis has waited below it: in ~(p & q) the negation now
    // takes the whole group.
    applyprefixes();
}

form precedenceparser::finish(textplace at, std::string_view spelling) {
    if (wantoperand) fail("missing formula before " + std::string(spelling), at);
    combineabove(0);
    // With a parenthesis open, combining has stopped at the innermost one, whose place the message
    // gets. Otherwise the operators are used up and one operand is left.
    if (opens > 0) fail("'(' without a matching ')'", operators.back().at);
    form result = std::move(operands.back());
    operands.pop_back();
    wantoperand = true;
    return result;
}

void precedenceparser::clear() {
    operators.clear();
    operands.clear();
    agents.clear();
    opens = 0;
    wantoperand = true;
}

void precedenceparser::applyprefixes() {
    if (prefixontop()) applyeachprefix();
}

bool precedenceparser::prefixontop() const {
    return !operators.empty() && (operators.back().what == pending::kind::negation ||
                                  operators.back().what == pending::kind::modality);
}

// Each formula is made in its place on `operands`: one made aside and moved there would be read
// back whole right after the two halves of its handle were written, which stalls.
void precedenceparser::applyeachprefix() {
    // The operator nearest the operand goes first. `top` refers into the stack, so its entry is
    // popped last.
    do {
        const pending& top = operators.back();
        form operand = std::move(operands.back());
        operands.pop_back();
        if (top.what == pending::kind::negation) {
            operands.emplace_back(op_not, std::move(operand));
        } else {
            operands.emplace_back(top.op, agents.back(), std::move(operand));
            agents.pop_back();
        }
        operators.pop_back();
    } while (prefixontop());
}

void precedenceparser::combine() {
    // This refers to the caller's connective, not to the stack entry, and so outlives the pop.
    const connective& c = *operators.back().c;
    operators.pop_back();
    form right = std::move(operands.back());
    operands.pop_back();
    form left = std::move(operands.back());
    operands.pop_back();
    if (c.reversed) std::swap(left, right);
    if (c.negated)
        operands.emplace_back(op_not, form(c.op, std::move(left), std::move(right)));
    else
        operands.emplace_back(c.op, std::move(left), std::move(right));
}

// The comparison is strict: a connective of the same level stays, for binary to group or refuse.
void precedenceparser::combineabove(int level) {
    while (!operators.empty() && operators.back().what == pending::kind::connective &&
           operators.back().c->level > level)
        combine();
}

} // namespace modal
