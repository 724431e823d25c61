/*
 * Turns annotated formulas into entries, each a form with its label, role, logic and place. read
 * takes the keyword, name and role and then goes by the role: a logic line replaces the shared
 * declared logic, a type line is passed over, and other roles go to formula, which feeds tokens to
 * the precedence parser up to a comma or the outer parenthesis. The methods share the scanner's
 * front: they look ahead with at and runend, and take text once they know what it is. Errors leave
 * through fail; skipformula then moves the front to where read can start again.
 */
#include "tptpreader.h"

#include "../input/charclass.h"
#include "../input/utf8.h"

#include <string_view>
#include <utility>

namespace modal {

namespace {

// TPTP's connectives all have one level: only & and | chain, each with itself, to the left.
using grouping = precedenceparser::grouping;
const precedenceparser::connective conjunction{"&", op_and, 1, grouping::left};
const precedenceparser::connective disjunction{"|", op_or, 1, grouping::left};
const precedenceparser::connective implication{"=>", op_imp, 1, grouping::none};
// The two trailing flags tell apart connectives that share an op. a <= b is op_imp with its sides
// exchanged, the same as b => a, and sets the first flag; <~>, ~| and ~& negate the results of
// op_equiv, op_or and op_and, and set the second.
const precedenceparser::connective converse{"<=", op_imp, 1, grouping::none, true};
const precedenceparser::connective equivalence{"<=>", op_equiv, 1, grouping::none};
const precedenceparser::connective exclusion{"<~>", op_equiv, 1, grouping::none, false, true};
const precedenceparser::connective neither{"~|", op_or, 1, grouping::none, false, true};
const precedenceparser::connective notboth{"~&", op_and, 1, grouping::none, false, true};

// A character from scanner::at is a byte, or `end`, which is in none of the classes.
using charclass::digit;
using charclass::lower;
using charclass::upper;
using charclass::white;
using charclass::wordchar;
// The methods pass the int from at straight to lower and white, so `end` is narrowed to a char on
// the way. If the narrowed value were white, the loop over white space in skipformula would run on
// past the end of the input.
static_assert(!lower(static_cast<char>(scanner::end)) && !white(static_cast<char>(scanner::end)));
constexpr filereader::charset wordchars = charclass::setof(wordchar);
constexpr filereader::charset digitchars = charclass::setof(digit);
constexpr filereader::charset whitechars = charclass::setof(white);
constexpr filereader::charset plainwhitechars =
    scanner::charsetof([](char c) { return c == ' ' || c == '\t'; });
// What white space and comments start with.
constexpr filereader::charset blankstarts =
    scanner::charsetof([](char c) { return white(c) || c == '%' || c == '/'; });
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });
constexpr filereader::charset notstar = scanner::charsetof([](char c) { return c != '*'; });
constexpr filereader::charset anything = scanner::charsetof([](char) { return true; });
// Printable ASCII but the quote and the backslash, which quoted names are mostly made of: taken
// in one run, where each other byte is looked at on its own.
constexpr filereader::charset plainquoted = scanner::charsetof([](char c) {
    // Where char is signed, a byte from 0x80 up is negative and would pass the comparison below;
    // as an unsigned value it is kept out, and quoted hands it to printable.
    const int byte = static_cast<unsigned char>(c);
    return byte < 0x80 && !controlbyte(byte) && c != '\'' && c != '\\';
});

// A modality as modalfmt writes it, up to its index or up to its operand, which costs one
// comparison; and what it writes after the index. Any other spelling is read piece by piece.
struct writtenmodality {
    scanner::widetext text;
    logop op;
    bool indexed;
};
// Picked by whether the name is $dia, and by whether an index follows it.
constexpr writtenmodality writtenmodalities[] = {
    {scanner::widetext("{$box} @ "), op_box, false},
    {scanner::widetext("{$dia} @ "), op_dia, false},
    {scanner::widetext("{$box(#"), op_box, true},
    {scanner::widetext("{$dia(#"), op_dia, true},
};
constexpr scanner::widetext afterindex(")} @ ");
constexpr std::string_view missingbrace = "missing '}' after the modality";
constexpr std::string_view missingapplication = "missing '@' after the modality";

std::string outside(std::string_view construct) {
    return std::string(construct) + " is outside propositional modal logic";
}

} // namespace

// Formulas before any logic line are in K. A null `declared` means something else: a logic line
// has begun and was not read whole, and read then refuses the formulas after it.
tptpreader::tptpreader(std::istream& stream, const std::string& filename)
    : in(stream, filename), unindexed(agent::unindexed()), declared(logic::K()) {}

// Mostly there is a blank or nothing: those cost no call.
void tptpreader::skipblank() {
    int c = in.at(0);
    if (c == ' ') {
        in.takeplain(1);
        c = in.at(0);
    }
    if (c != scanner::end && blankstarts[static_cast<unsigned char>(c)]) skipmore();
}

void tptpreader::skipmore() {
    for (;;) {
        const int c = in.at(0);
        if (c == scanner::end || !blankstarts[static_cast<unsigned char>(c)]) return;
        // Spaces and tabs hold no line end, so their run can go through takeplain. Other white
        // space may hold one and goes through take, which keeps the line and column right for
        // messages and for the tests of column 1.
        if (c == ' ' || c == '\t') {
            in.takeplain(in.runend(1, plainwhitechars));
        } else if (white(c)) {
            in.take(in.runend(1, whitechars));
        } else if (c == '%') {
            in.takeplain(in.runend(1, notlineend));
        } else if (in.at(1) == '*') {
            const std::uint64_t i = commentend();
            if (in.at(i) == scanner::end) {
                // The rest of the input is the comment: nothing in it is read again.
                commentrest = true;
                fail("unterminated comment", in.place());
            }
            in.take(i + 2);
        } else {
            return; // a / that starts no comment
        }
    }
}

// Blanks are skipped before the character, so two calls with '=' read `==` and also `= =`. On a
// mismatch nothing but the blanks is taken, and the message points at the character found instead.
void tptpreader::expect(char c, std::string_view what) {
    skipblank();
    if (in.at(0) != static_cast<unsigned char>(c)) fail(std::string(what), in.place());
    in.takeplain(1);
}

std::string tptpreader::lowerword(std::string_view what) {
    skipblank();
    if (!lower(in.at(0))) fail("missing " + std::string(what), in.place());
    const std::uint64_t n = in.runend(1, wordchars);
    std::string word(in.text(n));
    in.takeplain(n);
    return word;
}

// A quoted name without its quotes.
std::string tptpreader::name() {
    skipblank();
    const int c = in.at(0);
    if (c == '\'') return quoted();
    if (!lower(c) && !digit(c)) fail("missing the name of the annotated formula", in.place());
    // A name that starts with a digit is a run of digits alone: of 12a it takes 12, and the comma
    // that read expects next is then missing at the a.
    const std::uint64_t n = in.runend(1, lower(c) ? wordchars : digitchars);
    std::string word(in.text(n));
    in.takeplain(n);
    return word;
}

// Looks ahead with i, counted from the opening quote, and takes nothing until the closing quote is
// found; an error leaves the front at the opening quote, which skipformula can pass with
// quotedend. For 'it\'s' the run ends at 3, the escape adds the quote and moves i to 5, the
// closing quote is at 6, and 7 characters are taken for the name it's.
std::string tptpreader::quoted() {
    const textplace at = in.place();
    std::string text;
    std::uint64_t i = 1;
    for (;;) {
        const std::uint64_t run = in.runend(i, plainquoted);
        text += in.text(run).substr(i);
        i = run;
        const int c = in.at(i);
        if (c == scanner::end || c == '\n') fail("quoted atom without its closing quote", at);
        if (c == '\'') break;
        const textplace here{at.line, at.column + i, at.offset + i}; // no line end is before
        if (c == '\\') {
            const int escaped = in.at(i + 1);
            if (escaped == scanner::end || escaped == '\n')
                fail("quoted atom without its closing quote", at);
            if (escaped != '\\' && escaped != '\'')
                fail("in a quoted atom, '\\' escapes only '\\' and '''", here);
            text += static_cast<char>(escaped);
            i += 2;
            continue;
        }
        // Bytes that are neither plain nor special here are checked one character at a time. A
        // character may be several bytes long, so the length that printable gives says how much to
        // copy and to step over.
        const std::uint64_t length = printable(in, i, here, "a quoted atom");
        text += in.text(i + length).substr(i);
        i += length;
    }
    if (text.empty()) fail("empty quoted atom", at);
    in.takeplain(i + 1);
    return text;
}

void tptpreader::atom(textplace at) {
    if (in.at(0) == '\'') {
        std::string text = quoted();
        anyname(text);
        parser.operand(form(std::move(text)), at, "'");
    } else {
        // The caller has seen a lower letter or a quote at the front, so the run can start at 1.
        // `text` is a view of the scanner's text, and its uses come before the takeplain.
        const std::uint64_t n = in.runend(1, wordchars);
        const std::string_view text = in.text(n);
        wordname(text);
        parser.operand(form(std::string(text)), at, text);
        in.takeplain(n);
    }
    skipblank();
    // The atom is already with the parser when this is found out. That does no harm, as the error
    // abandons the formula and read clears the parser before the next one.
    if (in.at(0) == '(') fail(outside("an atom with arguments"), at);
}

agent tptpreader::index() {
    skipblank();
    if (in.at(0) != '#') fail("missing '#' before the index of the modality", in.place());
    in.takeplain(1);
    return indexname();
}

// Blanks are not skipped here, so the index has to follow its # at once. modality calls this
// directly when the spelling it matched ends in the #, and index calls it after taking the #
// itself.
agent tptpreader::indexname() {
    const int c = in.at(0);
    if (c == '\'') {
        std::string text = quoted();
        anyname(text);
        return agent(text);
    }
    if (!lower(c) && !digit(c)) fail("missing the index after '#'", in.place());
    const std::uint64_t n = in.runend(1, lower(c) ? wordchars : digitchars);
    const std::string_view text = in.text(n);
    if (lower(c)) wordname(text);
    // A word becomes an agent by name and a run of digits goes through numbered, so #3 is the
    // agent with the number 3. Both read the view, which is why the takeplain comes after.
    const agent ag = lower(c) ? agent(std::string(text)) : numbered(text);
    in.takeplain(n);
    return ag;
}

// After the name of a modality in braces: its index in parentheses, if it has one, and the
// closing brace.
agent tptpreader::braceindex() {
    // Called after the name of the modality has been taken, by modality and also by logicline. In
    // a logic line {$box} without an index therefore stands for the unindexed agent, not for all
    // agents.
    skipblank();
    if (in.at(0) != '(') {
        expect('}', missingbrace);
        return unindexed;
    }
    in.takeplain(1);
    const agent ag = index();
    closeindex();
    return ag;
}

void tptpreader::closeindex() {
    expect(')', "missing ')' after the index of the modality");
    expect('}', missingbrace);
}

// {$box} @, {$dia(#a)} @ and the like, at the {.
void tptpreader::modality(textplace at) {
    logop op;
    agent ag = unindexed;
    // The character at 2 picks $dia and the one at 5 an index, in the order of the table.
    // {$dia(#a)} has d at 2 and ( at 5, which gives 1 + 2 = 3, the entry "{$dia(#". {$necessary}
    // gives 0, does not start with that entry's text, and is read piece by piece below.
    const writtenmodality& written = writtenmodalities[(in.at(2) == 'd') + 2 * (in.at(5) == '(')];
    if (in.startswith(written.text)) {
        op = written.op;
        in.takeplain(written.text.length);
        if (written.indexed) {
            // The matched text ends in the #, so the index itself is at the front. With the usual
            // )} @ after it one comparison finishes the modality; with other spacing the same
            // three characters are expected one by one.
            ag = indexname();
            if (in.startswith(afterindex)) {
                in.takeplain(afterindex.length);
            } else {
                closeindex();
                expect('@', missingapplication);
            }
        }
    } else {
        in.takeplain(1);
        skipblank();
        if (in.at(0) != '$' || !lower(in.at(1)))
            fail("missing '$box' or '$dia' after '{'", in.place());
        // The run starts at 2 because the $ and the first letter are already checked, and `word`
        // includes the $. It is taken after the comparisons, so that the message for an unknown
        // modality points at its name.
        const std::uint64_t n = in.runend(2, wordchars);
        const std::string_view word = in.text(n);
        if (word == "$box" || word == "$necessary" || word == "$knows" || word == "$believes")
            op = op_box;
        else if (word == "$dia" || word == "$possible")
            op = op_dia;
        else
            fail("unknown modality '" + std::string(word) +
                     "': only $box, $dia, $necessary, $possible, $knows and $believes are read",
                 in.place());
        in.takeplain(n);
        ag = braceindex();
        expect('@', missingapplication);
    }
    // The parser gets one of two fixed texts whichever name was read: {$knows(#a)} arrives as
    // op_box with the text {$box}.
    parser.modality(op, ag, at, op == op_box ? "{$box}" : "{$dia}");
}

// [.], <.>, [#a] and <#a>, at the bracket, and each of them applied with @.
void tptpreader::shortmodality(logop op, textplace at) {
    const char closing = op == op_box ? ']' : '>';
    // Without a dot there has to be an index, so <p ends in index with the message about the
    // missing #. The @ may be left out: [.] p and [.] @ (p) give the parser the same modality.
    in.takeplain(1);
    skipblank();
    agent ag = unindexed;
    if (in.at(0) == '.')
        in.takeplain(1);
    else
        ag = index();
    expect(closing, "missing '" + std::string(1, closing) + "' after the modality");
    skipblank();
    if (in.at(0) == '@') in.takeplain(1);
    parser.modality(op, ag, at, op == op_box ? "[" : "<");
}

std::string tptpreader::dollarword(std::string_view what) {
    skipblank();
    if (in.at(0) != '$' || !lower(in.at(1))) fail("missing " + std::string(what), in.place());
    const std::uint64_t n = in.runend(2, wordchars);
    std::string word(in.text(n));
    in.takeplain(n);
    return word;
}

modalsystem tptpreader::systemvalue() {
    skipblank();
    // dollarword takes the word, so its place is kept beforehand for the message. From
    // $modal_system_S5 the prefix is cut and S5 is looked up; a word without the prefix leaves
    // `system` empty and fails like an unknown name.
    const textplace at = in.place();
    const std::string word = dollarword("the name of a modal system");
    constexpr std::string_view prefix = "$modal_system_";
    std::optional<modalsystem> system;
    if (word.starts_with(prefix)) system = modalsystem::named(word.substr(prefix.size()));
    if (!system) fail("unknown modal system '" + word + "'", at);
    return *system;
}

void tptpreader::skipvalue() {
    // One depth counts all three kinds of bracket, without matching their kinds. In the value [a,
    // b] followed by a comma, the inner comma is met at depth 1 and passed, the ] brings the depth
    // back to 0, and the second comma ends the value and stays at the front.
    std::uint64_t depth = 0;
    for (;;) {
        skipblank();
        const int c = in.at(0);
        if (c == scanner::end) fail("missing ']' at the end of the logic", in.place());
        if (depth == 0 && (c == ',' || c == ']')) return;
        if (c == '\'') {
            quoted();
            continue;
        }
        if (c == '(' || c == '[' || c == '{') ++depth;
        if ((c == ')' || c == ']' || c == '}') && depth > 0) --depth;
        in.takeplain(1);
    }
}

void tptpreader::logicline() {
    // Until the line has been read whole, the formulas after it have no logic.
    declared = nullptr;
    skipblank();
    const textplace at = in.place();
    const std::string kind = dollarword("the logic");
    // Any word that ends in _modal passes here as well, and is then read in the same way as
    // $modal.
    if (kind != "$modal" && !kind.ends_with("_modal"))
        fail("the logic '" + kind + "' is not read: only $modal and its kinds", at);
    expect('=', "missing '==' after '" + kind + "'");
    expect('=', "missing '==' after '" + kind + "'");
    expect('[', "missing '[' before the properties of the logic");
    // Filled locally and published at the end, so that an error halfway leaves no logic with some
    // of its systems set.
    logic declaring;
    // A system named twice for the same modalities would leave one of them unsaid.
    bool modalities = false, all = false;
    for (;;) {
        skipblank();
        const textplace named = in.place();
        const std::string property = dollarword("a property of the logic");
        expect('=', "missing '==' after '" + property + "'");
        expect('=', "missing '==' after '" + property + "'");
        skipblank();
        if (property != "$modalities") {
            // The values of other properties are passed over unread, so they have no effect on the
            // logic.
            skipvalue();
        } else if (std::exchange(modalities, true)) {
            fail("a second '$modalities' in the logic", named);
        } else if (in.at(0) != '[') {
            declaring.all = systemvalue();
        } else {
            in.takeplain(1);
            for (;;) {
                skipblank();
                const textplace where = in.place();
                if (in.at(0) == '{') {
                    in.takeplain(1);
                    // The name of the modality is not kept, as the system belongs to the agent.
                    // {$box(#a)} and {$dia(#a)} in one list thus name the same agent twice, which
                    // the search below reports.
                    dollarword("a modality");
                    const agent ag = braceindex();
                    expect('=', "missing '==' after the modality");
                    expect('=', "missing '==' after the modality");
                    if (in.at(0) == '[') fail("a modality has one system", where);
                    for (const auto& [other, system] : declaring.some)
                        if (other == ag) fail("a second system for this modality", where);
                    declaring.some.emplace_back(ag, systemvalue());
                } else if (std::exchange(all, true)) {
                    fail("a second system for all modalities", where);
                } else {
                    declaring.all = systemvalue();
                }
                skipblank();
                if (in.at(0) == ']') break;
                expect(',', "missing ',' or ']' after a modal system");
            }
            in.takeplain(1);
        }
        skipblank();
        if (in.at(0) == ']') break;
        expect(',', "missing ',' or ']' after a property of the logic");
    }
    in.takeplain(1);
    // Passes over whatever follows the list of properties and stops before the ) that read
    // expects. An error in there still finds `declared` null.
    skipnested();
    // A new object is made for each logic line instead of changing the old one: entries returned
    // earlier share the old one and must keep the logic they were read under.
    declared = std::make_shared<const logic>(std::move(declaring));
}

// Every token of a formula but atoms and parentheses, at its first character.
void tptpreader::symbol(textplace at) {
    // Tokens with a common start are told apart by looking ahead, the longer spelling first. The
    // parser is called before the text is taken, and `length` says how much the takeplain at the
    // end takes: 1 unless a case sets it.
    const int c = in.at(0);
    const int next = in.at(1);
    std::uint64_t length = 1;
    switch (c) {
    case '~':
        if (next == '|' || next == '&') {
            parser.binary(next == '|' ? neither : notboth, at);
            length = 2;
        } else {
            parser.negation(at, "~");
        }
        break;
    case '&': parser.binary(conjunction, at); break;
    case '|': parser.binary(disjunction, at); break;
    case '=':
        if (next != '>') fail(outside("equality '='"), at);
        parser.binary(implication, at);
        length = 2;
        break;
    case '<':
        if (next == '=') {
            // <=> and <= differ in the third character: with a > there 3 characters are taken,
            // otherwise 2.
            const bool both = in.at(2) == '>';
            parser.binary(both ? equivalence : converse, at);
            length = both ? 3 : 2;
        } else if (next == '~') {
            if (in.at(2) != '>') unexpected(in);
            parser.binary(exclusion, at);
            length = 3;
        } else {
            shortmodality(op_dia, at);
            // shortmodality has taken the whole modality itself, so this returns; a break would
            // take one more character, the first of the operand.
            return;
        }
        break;
    case '[': {
        // Looks past white space without taking it, so that a [ followed by neither . nor # is
        // reported as a tuple at its bracket, and not as a modality with a missing #.
        const std::uint64_t i = in.runend(1, whitechars);
        if (in.at(i) != '.' && in.at(i) != '#') fail(outside("a tuple '['"), at);
        shortmodality(op_box, at);
        return;
    }
    case '{': modality(at); return;
    case '$': {
        // $$ is let through so that a word such as $$name appears whole in the message. A $ with
        // no such word after it gives a run of 1, the $ alone.
        const std::uint64_t n = lower(next) || next == '$' ? in.runend(2, wordchars) : 1;
        const std::string_view word = in.text(n);
        if (word == "$true" || word == "$false")
            parser.operand(form(word == "$true" ? op_true : op_false), at, word);
        else
            fail(outside(std::string("'").append(word).append("'")), at);
        length = n;
        break;
    }
    // The cases from here on end in fail or unexpected, which do not return, so they need no
    // break.
    case '!':
        if (next == '=') fail(outside("inequality '!='"), at);
        fail(outside("the quantifier '!'"), at);
    case '?': fail(outside("the quantifier '?'"), at);
    case '^': fail(outside("the lambda '^'"), at);
    case '@': fail(outside("application '@'"), at);
    case '"': fail(outside("a distinct object"), at);
    default:
        if (upper(c)) {
            const std::uint64_t n = in.runend(1, wordchars);
            fail(outside("the variable " + std::string(in.text(n))), at);
        }
        // A sign counts as the start of a number when a digit follows it; a + or - on its own is
        // an unexpected character.
        if (digit(c) || ((c == '+' || c == '-') && digit(next))) fail(outside("a number"), at);
        unexpected(in);
    }
    in.takeplain(length);
}

form tptpreader::formula() {
    for (;;) {
        skipblank();
        const textplace at = in.place();
        const int c = in.at(0);
        // The ending character is left for read, which goes by it. A comma ends the formula at any
        // depth, as no formula read here contains one, while a ) ends it when no parenthesis is
        // open. The end of the input matches none of the branches and reaches symbol, which fails.
        if (c == ',' || (c == ')' && parser.openparentheses() == 0))
            return parser.finish(at, c == ',' ? "','" : "')'");
        if (c == '(') {
            parser.open(at);
            in.takeplain(1);
        } else if (c == ')') {
            parser.close(at);
            in.takeplain(1);
        } else if (lower(c) || c == '\'') {
            atom(at);
        } else {
            symbol(at);
        }
    }
}

void tptpreader::skipnested() {
    std::uint64_t depth = 0;
    for (;;) {
        skipblank();
        const int c = in.at(0);
        // The start of another annotated formula in column 1 means that the closing parenthesis
        // was forgotten. Stopping there keeps the next formula from being swallowed, and leaves
        // the front where skipformula returns at once.
        if (c == scanner::end || (in.place().column == 1 && atannotatedformula()))
            fail("missing ')' at the end of the annotated formula", in.place());
        if (c == ')' && depth == 0) return;
        if (c == '\'') {
            quoted();
            continue;
        }
        if (c == '"') {
            const std::uint64_t i = quotedend();
            if (in.at(i) != '"') fail("distinct object without its closing '\"'", in.place());
            in.take(i + 1);
            continue;
        }
        if (c == '(' || c == '[') ++depth;
        if (c == ')' || c == ']') {
            // A ) at depth 0 has returned above, so what arrives here at depth 0 is a ], and
            // taking it would bring the unsigned depth below zero.
            if (depth == 0) fail("unexpected ']'", in.place());
            --depth;
        }
        in.takeplain(1);
    }
}

std::uint64_t tptpreader::commentend() {
    for (std::uint64_t i = 2;; ++i) {
        i = in.runend(i, notstar);
        if (in.at(i) == scanner::end || in.at(i + 1) == '/') return i;
    }
}

std::uint64_t tptpreader::quotedend() {
    const int quote = in.at(0);
    std::uint64_t i = 1;
    for (int c = in.at(i); c != quote && c != scanner::end && c != '\n'; c = in.at(i)) {
        // A backslash takes the next character with it, so an escaped quote does not end the text:
        // in 'a\'b' the result is 5, not 3. Before a line end or the end of the input it counts
        // alone, so that the loop stops there.
        const int next = c == '\\' ? in.at(i + 1) : scanner::end;
        i += next == scanner::end || next == '\n' ? 1 : 2;
    }
    return i;
}

bool tptpreader::atannotatedformula() {
    if (!lower(in.at(0))) return false;
    // The run covers the whole word, so tffx( does not pass for tff. Nothing is taken, and callers
    // test for column 1 themselves.
    const std::uint64_t n = in.runend(1, wordchars);
    if (in.at(n) != '(') return false;
    const std::string_view word = in.text(n);
    return word == "tff" || word == "thf" || word == "fof" || word == "cnf" || word == "tcf" ||
           word == "include";
}

std::optional<formulareader::entry> tptpreader::read() {
    for (;;) {
        // An error may have left operands and open parentheses of the last formula in the parser,
        // which would otherwise mix with this one.
        parser.clear();
        skipblank();
        const int c = in.at(0);
        if (c == scanner::end) return std::nullopt;
        const textplace at = in.place();
        // Each error is thrown behind the keyword, so that passing over the rest of the
        // formula never stops at its start again.
        const std::uint64_t n = lower(c) ? in.runend(1, wordchars) : 0;
        const std::string keyword(in.text(n));
        in.takeplain(n);
        if (keyword == "include") fail("include is not read: the formulas must be in the file", at);
        if (keyword == "cnf" || keyword == "tcf" || keyword == "tpi")
            fail("'" + keyword + "' formulas are not read: only tff, thf and fof", at);
        if (keyword != "tff" && keyword != "thf" && keyword != "fof") {
            // With no word at the front there is no keyword to take, so one character goes instead
            // and the error still leaves the start behind.
            if (n == 0) in.takeplain(1);
            fail("expected an annotated formula such as tff(NAME, ROLE, FORMULA).", at);
        }
        expect('(', "missing '(' after '" + keyword + "'");
        std::string label = name();
        expect(',', "missing ',' after the name");
        std::string role = lowerword("the role of the annotated formula");
        expect(',', "missing ',' after the role");
        if (role == "logic") {
            logicline();
        } else if (role == "type") {
            skipnested();
        } else {
            // Taking it for K would prove another problem than the one that was meant.
            if (!declared)
                fail("the logic of this formula is unknown: its logic line has an error", at);
            form f = formula();
            // What follows the formula after a comma, such as its source, is passed over unread up
            // to the closing parenthesis.
            if (in.at(0) == ',') {
                in.takeplain(1);
                skipnested();
            }
            expect(')', "missing ')' at the end of the annotated formula");
            expect('.', "missing '.' after the annotated formula");
            return entry(std::move(f), {std::move(label), std::move(role), declared, at});
        }
        expect(')', "missing ')' at the end of the annotated formula");
        expect('.', "missing '.' after the annotated formula");
    }
}

// Up to the ). that ends the annotated formula, or up to the start of the next one on a line
// of its own, whichever comes first: a missing ). costs no more than its own formula.
void tptpreader::skipformula() {
    // The flag is cleared as it is read, and the rest is taken in one run. The loop then finds the
    // end of the input and returns.
    if (std::exchange(commentrest, false)) in.take(in.runend(0, anything));
    for (;;) {
        if (in.place().column == 1 && atannotatedformula()) return;
        const int c = in.at(0);
        if (c == scanner::end) return;
        if (c == '\'' || c == '"') {
            const std::uint64_t i = quotedend();
            // With its closing quote the text is taken whole, so a ). inside ends nothing. Without
            // one it is taken up to the line end, so a stray quote hides no more than its own
            // line.
            in.take(in.at(i) == c ? i + 1 : i);
        } else if (c == '/' && in.at(1) == '*') {
            // A comment is passed over whole, so that a ). in it ends nothing; one without
            // its end takes the rest of the input.
            const std::uint64_t i = commentend();
            in.take(in.at(i) == scanner::end ? i : i + 2);
        } else if (c == '%') {
            in.takeplain(in.runend(1, notlineend));
        } else if (c == ')') {
            std::uint64_t i = 1;
            while (white(in.at(i)))
                ++i;
            if (in.at(i) == '.') {
                in.take(i + 1);
                return;
            }
            // The white space behind the ) goes too, and may hold a line end. If the next line
            // starts with tff(, the loop then finds it in column 1 and returns, so a formula that
            // lacks its full stop does not take the next one along.
            in.take(i);
        } else {
            in.take(1);
        }
    }
}

} // namespace modal
