/*
 * Reads the formulas between begin and end one at a time, feeding operands, connectives and
 * modalities to a precedence parser. read skips blanks and comments, then picks by the character
 * at the front; inblock remembers between calls whether begin has been passed. Tokens are mostly
 * checked before they are taken, so that after an error skipformula still finds the ; or the end
 * that limits the bad formula. Hybrid constructs are recognised only to be refused with a message
 * of their own.
 */
#include "intohyloreader.h"

#include "lwbreader.h"

#include <string_view>

namespace modal {

namespace {

// InToHyLo's other spelling of v.
constexpr precedenceparser::connective bar{"|", op_or, 3, precedenceparser::grouping::left};

// Besides the blank, the range takes in tab, line feed, vertical tab, form feed and carriage
// return.
constexpr bool white(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
constexpr filereader::charset wordchars = scanner::charsetof(scanner::wordchar);
constexpr filereader::charset whitechars = scanner::charsetof(white);
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });
constexpr filereader::charset notcommentend = scanner::charsetof([](char c) { return c != '}'; });

// n1, N2, ...: the names of single worlds.
bool nominal(std::string_view name) {
    // At least one digit must follow: n12 is a nominal, n and nx are ordinary names.
    if (name.size() < 2 || (name[0] != 'n' && name[0] != 'N')) return false;
    for (char c : name.substr(1))
        if (!scanner::digit(c)) return false;
    return true;
}

std::string outside(std::string_view construct) {
    return std::string(construct) + " is outside multi-modal logic K";
}

} // namespace

intohyloreader::intohyloreader(std::istream& stream, const std::string& filename)
    : in(stream, filename) {}

void intohyloreader::skipblank() {
    for (;;) {
        const int c = in.at(0);
        if (c == '%') {
            // The line end stays, to be taken as white space on the next turn.
            in.takeplain(in.runend(1, notlineend));
        } else if (c == '{') {
            const textplace at = in.place();
            // Comments do not nest: the first '}' ends one.
            const std::uint64_t n = in.runend(1, notcommentend);
            if (in.at(n) != '}') {
                // With inblock false, the next read ends quietly instead of adding an error about
                // a missing end.
                inblock = false; // the comment took the rest of the input, end and all
                fail("comment without its closing '}'", at);
            }
            in.take(n + 1);
        } else if (c != scanner::end && white(static_cast<char>(c))) {
            in.take(in.runend(1, whitechars));
        } else {
            return;
        }
    }
}

// The declarations in braces after "signature", which may hold braces of their own.
void intohyloreader::skipsignature() {
    // Only % comments are passed over here, because a '{' opens the declarations.
    while (white(static_cast<char>(in.at(0))) || in.at(0) == '%')
        in.take(in.at(0) == '%' ? in.runend(1, notlineend) : 1);
    if (in.at(0) != '{') fail("missing '{' after 'signature'", in.place());
    const textplace at = in.place();
    std::uint64_t depth = 0;
    // The first turn takes the opening brace, so depth is 1 before it is first tested; { a { b } }
    // goes through 1, 2, 1, 0.
    do {
        const int c = in.at(0);
        if (c == scanner::end) fail("signature without its closing '}'", at);
        depth += c == '{';
        depth -= c == '}';
        in.take(1);
    } while (depth > 0);
}

void intohyloreader::word(textplace at) {
    // The word is looked at before it is taken, since text is a view of what stands at the front.
    // The refused words come first, and what the shared syntax does not claim becomes a variable.
    const std::uint64_t n = in.runend(1, wordchars);
    const std::string_view text = in.text(n);
    if (text == "A" || text == "E")
        fail(outside("the global modality " + std::string(text)), at);
    else if (text == "down")
        fail(outside("the binder down"), at);
    else if (nominal(text))
        fail(outside("the nominal " + std::string(text)), at);
    else if (text == "begin" || text == "end" || text == "signature")
        fail("missing ';' before '" + std::string(text) + "'", at);
    else if (!lwbsyntax::sharedword(parser, text, at)) {
        wordname(text);
        parser.operand(form(std::string(text)), at, text);
    }
    in.takeplain(n);
}

// [r] or <r>, after its opening bracket.
void intohyloreader::modality(logop op, char closing, textplace at) {
    const std::string_view opening = op == op_box ? "[" : "<";
    in.takeplain(1);
    // Blanks and comments may stand on both sides of the relation's name.
    skipblank();
    const int c = in.at(0);
    if (c == '-') fail(outside("the converse modality " + std::string(opening) + "-"), at);
    if (c == scanner::end || !scanner::letter(static_cast<char>(c)))
        fail("missing relation after '" + std::string(opening) + "'", in.place());
    const std::uint64_t n = in.runend(1, wordchars);
    wordname(in.text(n));
    const agent relation(std::string(in.text(n)));
    in.takeplain(n);
    skipblank();
    if (in.at(0) != closing)
        fail("missing '" + std::string(1, closing) + "' after the relation", in.place());
    in.takeplain(1);
    parser.modality(op, relation, at, opening);
}

std::optional<formulareader::entry> intohyloreader::read() {
    // Drops whatever a formula with an error left in the parser.
    parser.clear();
    for (;;) {
        skipblank();
        const int c = in.at(0);
        const textplace at = in.place();
        if (!inblock) {
            if (c == scanner::end) return std::nullopt;
            // A front that is no letter gives the empty text, which is neither keyword and so ends
            // in the error below.
            const std::uint64_t n =
                scanner::letter(static_cast<char>(c)) ? in.runend(1, wordchars) : 0;
            const std::string_view text = in.text(n);
            if (text == "signature") {
                in.takeplain(n);
                skipsignature();
            } else if (text == "begin") {
                in.takeplain(n);
                inblock = true;
            } else {
                fail("missing 'begin'", at);
            }
            continue;
        }
        switch (c) {
        case scanner::end:
            // The next read then finds the end outside a block and returns none, so this is
            // reported once.
            inblock = false;
            fail(parser.empty() ? "missing 'end'" : "missing ';' or 'end'", at);
        case ';': {
            // An empty place between separators is no error: begin ; p ; ; end holds one formula.
            if (parser.empty()) {
                in.takeplain(1);
                continue;
            }
            // The formula is finished before the ; is taken. If finishing fails, skipformula stops
            // at this ; and the formula after it is not lost.
            entry e = finished(parser, at, "';'");
            in.takeplain(1);
            return e;
        }
        case '|': parser.binary(bar, at); break;
        case '@': fail(outside("the satisfaction operator @"), at);
        case '[': modality(op_box, ']', at); continue;
        default: {
            if (!scanner::letter(static_cast<char>(c))) {
                // The shared symbols are tried before '<' is taken as a bracket, so that <-> is
                // not read as the start of a modality.
                if (lwbsyntax::symbol(in, parser, at)) continue;
                if (c != '<') unexpected(in);
                modality(op_dia, '>', at);
                continue;
            }
            const std::uint64_t n = in.runend(1, wordchars);
            if (in.text(n) == "end") {
                // Cleared before finished can fail: skipformula then passes over this end and
                // looks for the next begin.
                inblock = false;
                if (parser.empty()) {
                    in.takeplain(n);
                    continue;
                }
                entry e = finished(parser, at, "'end'");
                in.takeplain(n);
                return e;
            }
            word(at);
            continue;
        }
        }
        // Only | comes here; the other cases have taken their own text.
        in.takeplain(1);
    }
}

// Up to the ; that ends the formula, or up to the end of its block; outside a block, up to
// the next begin. Comments are passed over as comments, so that a ; in one ends nothing.
void intohyloreader::skipformula() {
    for (;;) {
        const int c = in.at(0);
        if (c == scanner::end) return;
        if (c == '%' || c == '{') {
            const std::uint64_t n = in.runend(1, c == '%' ? notlineend : notcommentend);
            // A comment that is not closed runs to the end of the input, and there is no '}' to
            // take.
            in.take(c == '{' && in.at(n) == '}' ? n + 1 : n);
        } else if (scanner::letter(static_cast<char>(c))) {
            // Words are taken whole, so that endpoint does not count as end.
            const std::uint64_t n = in.runend(1, wordchars);
            const std::string_view text = in.text(n);
            // The word stays at the front, for read to close or open the block by it; a ; is
            // taken.
            if (text == (inblock ? "end" : "begin")) return;
            in.takeplain(n);
        } else {
            in.take(1);
            if (c == ';' && inblock) return;
        }
    }
}

} // namespace modal
