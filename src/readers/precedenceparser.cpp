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

} // namespace

void precedenceparser::expectoperand(textplace at, std::string_view spelling) {
    if (!wantoperand) fail("missing connective before " + quoted(spelling), at);
    // Every formula starts with an operand, a prefix operator or a parenthesis.
    if (empty()) first = at;
}

void precedenceparser::operand(form&& f, textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    operands.push_back(std::move(f));
    wantoperand = false;
    applyprefixes();
}

void precedenceparser::negation(textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    operators.push_back({pending::kind::negation, op_not, nullptr, at});
}

void precedenceparser::modality(logop op, agent ag, textplace at, std::string_view spelling) {
    expectoperand(at, spelling);
    operators.push_back({pending::kind::modality, op, nullptr, at});
    agents.push_back(ag);
}

void precedenceparser::open(textplace at) {
    expectoperand(at, "(");
    operators.push_back({pending::kind::parenthesis, op_false, nullptr, at});
    ++opens;
}

void precedenceparser::binary(const connective& c, textplace at) {
    if (wantoperand) fail("missing formula before " + quoted(c.spelling), at);
    combineabove(c.level);
    if (!operators.empty() && operators.back().what == pending::kind::connective) {
        const connective& before = *operators.back().c;
        if (before.level == c.level) {
            if (!before.sameas(c) || before.group == grouping::none)
                fail(quoted(c.spelling) + " after " + quoted(before.spelling) +
                         " needs parentheses",
                     at);
            if (before.group == grouping::left) combine();
        }
    }
    operators.push_back({pending::kind::connective, op_false, &c, at});
    wantoperand = true;
}

void precedenceparser::close(textplace at) {
    if (wantoperand) fail("missing formula before ')'", at);
    if (opens == 0) fail("')' without a matching '('", at);
    combineabove(0);
    operators.pop_back();
    --opens;
    applyprefixes();
}

form precedenceparser::finish(textplace at, std::string_view spelling) {
    if (wantoperand) fail("missing formula before " + std::string(spelling), at);
    combineabove(0);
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

// Each formula is made in its place on `operands`: one made aside and moved there would be read
// back whole right after the two halves of its handle were written, which stalls.
void precedenceparser::applyprefixes() {
    while (!operators.empty()) {
        const pending& top = operators.back();
        if (top.what != pending::kind::negation && top.what != pending::kind::modality) return;
        form operand = std::move(operands.back());
        operands.pop_back();
        if (top.what == pending::kind::negation) {
            operands.emplace_back(op_not, std::move(operand));
        } else {
            operands.emplace_back(top.op, agents.back(), std::move(operand));
            agents.pop_back();
        }
        operators.pop_back();
    }
}

void precedenceparser::combine() {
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

void precedenceparser::combineabove(int level) {
    while (!operators.empty() && operators.back().what == pending::kind::connective &&
           operators.back().c->level > level)
        combine();
}

} // namespace modal
