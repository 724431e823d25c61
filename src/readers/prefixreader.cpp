/*
 * Reads one formula at a time from prefix notation without recursion. read calls start until an
 * operand is complete, then closes each operator that has all its operands, and goes back to start
 * for a second operand where one is due. All operators share one operand stack, and each remembers
 * where its own part begins. Tokens are looked at first and taken afterwards, so a view of the
 * scanner's text has to be used before the take that follows it.
 */
#include "prefixreader.h"

#include <utility>

namespace modal {

namespace {

constexpr filereader::charset wordchars = scanner::charsetof(scanner::wordchar);
constexpr filereader::charset digitchars = scanner::charsetof(scanner::digit);
constexpr filereader::charset blanks = scanner::charsetof(scanner::blank);
// Every byte but the line feed, so that a run of these stops at the end of the line.
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });

} // namespace

prefixreader::prefixreader(std::istream& stream, const std::string& filename)
    : in(stream, filename) {}

// Mostly there is a blank or nothing: those cost no call.
void prefixreader::skipblank() {
    int c = in.at(0);
    if (c == ' ') {
        in.takeplain(1);
        c = in.at(0);
    }
    // The end is ruled out before the cast, which would turn its -1 into an ordinary byte value.
    if (c == '\n' || (c != scanner::end && scanner::blank(static_cast<char>(c)))) skipmore();
}

void prefixreader::skipmore() {
    for (;;) {
        const int c = in.at(0);
        // A line feed goes through take, which counts lines; takeplain would leave the line number
        // and the column wrong after it.
        if (c == '\n')
            in.take(1);
        else if (c != scanner::end && scanner::blank(static_cast<char>(c)))
            in.takeplain(in.runend(1, blanks));
        else
            return;
    }
}

// White space may stand before the character, and a message then points past it, at what was found
// instead.
void prefixreader::expect(char c, const char* what) {
    skipblank();
    if (in.at(0) != static_cast<unsigned char>(c)) {
        if (in.at(0) == scanner::end)
            fail(std::string("missing ") + what + " at the end of the input", in.place());
        fail(std::string("missing ") + what, in.place());
    }
    in.takeplain(1);
}

// Starts with the front on the opening quote and takes nothing until the closing one is found,
// with i as the position looked at. For 'it\'s' the closing quote is at i = 6, so 7 characters are
// taken and the text is it's.
std::string prefixreader::quoted() {
    const textplace at = in.place();
    std::string text;
    std::uint64_t i = 1;
    for (;;) {
        const int c = in.at(i);
        if (c == scanner::end || c == '\n') fail("quoted name without its closing quote", at);
        if (c == '\'') break;
        const textplace here{at.line, at.column + i, at.offset + i}; // no line end is before
        if (c == '\\') {
            const int escaped = in.at(i + 1);
            if (escaped == '\\' || escaped == '\'') {
                text += static_cast<char>(escaped);
                i += 2;
                continue;
            }
            // Each digit is looked at only if what stands before it fits, so a short or wrong
            // escape fails without looking further. For \x41, high is 4 and low is 1, which gives
            // the byte 4 * 16 + 1 = 65, an A.
            const int high = escaped == 'x' ? hexdigit(in.at(i + 2)) : -1;
            const int low = high < 0 ? -1 : hexdigit(in.at(i + 3));
            if (low < 0)
                fail("in a quoted name, '\\' escapes only '\\', ''' and a byte as \\xHH", here);
            text += static_cast<char>(high * 16 + low);
            i += 4;
            continue;
        }
        const std::uint64_t length = printable(in, i, here, "a quoted name");
        text += in.text(i + length).substr(i);
        i += length;
    }
    // The closing quote at i is taken too. No line feed can be among these characters, since one
    // would have failed above.
    in.takeplain(i + 1);
    return text;
}

agent prefixreader::modalagent() {
    skipblank();
    const int c = in.at(0);
    if (c == '\'') {
        std::string text = quoted();
        anyname(text);
        return agent(text);
    }
    if (c == '#' && scanner::digit(static_cast<char>(in.at(1)))) {
        // The run starts behind the # but n counts it: for #42, n is 3 and the digits are the text
        // from position 1.
        const std::uint64_t n = in.runend(1, digitchars);
        const agent a = numbered(in.text(n).substr(1));
        in.takeplain(n);
        return a;
    }
    if (c == scanner::end || !scanner::letter(static_cast<char>(c)))
        fail("missing the agent of the modality", in.place());
    const std::uint64_t n = in.runend(1, wordchars);
    wordname(in.text(n));
    // The name is copied into a string of its own before the take, after which the view is no
    // longer valid.
    const agent a{std::string(in.text(n))};
    in.takeplain(n);
    return a;
}

bool prefixreader::start() {
    skipblank();
    const int c = in.at(0);
    const textplace at = in.place();
    logop op;
    agent ag = agent::unindexed();
    // How many characters of the operator are left to take after the switch.
    std::uint64_t length = 1;
    switch (c) {
    case '\'': {
        std::string text = quoted();
        anyname(text);
        operands.emplace_back(std::move(text));
        return true;
    }
    case '~': op = op_not; break;
    case '&': op = op_and; break;
    case '|': op = op_or; break;
    case '-':
        if (in.at(1) != '>') unexpected(in);
        op = op_imp;
        length = 2;
        break;
    case '<':
        // Two more characters tell <-> from the start of a diamond such as < a >, which falls
        // through to share the code of the box.
        if (in.at(1) == '-' && in.at(2) == '>') {
            op = op_equiv;
            length = 3;
            break;
        }
        [[fallthrough]];
    case '[': {
        op = c == '[' ? op_box : op_dia;
        in.takeplain(1);
        ag = modalagent();
        expect(c == '[' ? ']' : '>', c == '[' ? "']' after the agent" : "'>' after the agent");
        // The brackets and the agent are already taken, so the front is just behind the closing
        // bracket.
        length = 0;
        break;
    }
    default: {
        if (c == scanner::end) fail("missing formula at the end of the input", at);
        if (!scanner::letter(static_cast<char>(c))) unexpected(in);
        const std::uint64_t n = in.runend(1, wordchars);
        const std::string_view word = in.text(n);
        // Only the bare words are constants; a quoted 'TRUE' has returned above as an atom.
        if (word == "TRUE" || word == "FALSE")
            operands.emplace_back(word[0] == 'T' ? op_true : op_false);
        else {
            wordname(word);
            operands.emplace_back(std::string(word));
        }
        in.takeplain(n);
        return true;
    }
    }
    in.takeplain(length);
    // The parenthesis follows the operator at once, as it is written.
    if (in.at(0) != '(') fail("missing '(' after the operator", in.place());
    in.takeplain(1);
    // The operands pushed from here on belong to this operator, until it is closed.
    operators.push_back({op, ag, operands.size()});
    return false;
}

std::optional<formulareader::entry> prefixreader::read() {
    // An error in the formula before can leave operators and operands behind, which would be
    // counted in this one.
    operators.clear();
    operands.clear();
    skipblank();
    // The input may end only here, between formulas; inside one, start and expect fail at the end.
    if (in.at(0) == scanner::end) return std::nullopt;
    annotation about;
    about.at = in.place();
    for (;;) {
        while (!start()) {
        }
        // An operand is complete: close every operator that it completes.
        for (;;) {
            if (operators.empty()) {
                form f = std::move(operands.back());
                operands.clear();
                return entry(std::move(f), std::move(about));
            }
            const pending& top = operators.back();
            const std::size_t have = operands.size() - top.first;
            // In &( p, q ) the & has first = 0. After p it has 1 of 2 operands, so a comma must
            // follow; after q it has 2, so the parenthesis must close.
            const std::size_t needed =
                top.op == op_not || top.op == op_box || top.op == op_dia ? 1 : 2;
            if (have < needed) {
                expect(',', "',' before the second operand");
                // Leaves only the inner loop, so that start reads the second operand.
                break;
            }
            expect(')', "')' after the operands");
            // The operands are moved into the new formula before their emptied places are erased.
            form made = needed == 1
                            ? (top.op == op_not ? form(op_not, std::move(operands.back()))
                                                : form(top.op, top.ag, std::move(operands.back())))
                            : form(top.op, std::move(operands[operands.size() - 2]),
                                   std::move(operands.back()));
            operands.erase(operands.begin() + static_cast<std::ptrdiff_t>(top.first),
                           operands.end());
            // The result takes the place of its operands and so counts as one operand of the
            // operator around it, which the next round looks at.
            operands.push_back(std::move(made));
            operators.pop_back();
        }
    }
}

// The rest of the line: formulas are written one per line.
void prefixreader::skipformula() {
    skippast(in, notlineend);
}

} // namespace modal
