/*
 * Reads formulas of the modal language written with Unicode symbols. read goes by the first byte
 * of each token and hands operands, connectives and modalities to the precedence parser, while
 * linespace decides between tokens whether the formula is over. Symbols that start with 0xE2 go
 * through symbol, which names them by their other two bytes, and agents in brackets go through
 * indexedmodality. Each token is given to the parser with the place of its first byte, and all
 * lengths are counted in bytes.
 */
#include "unicodereader.h"

#include <string_view>

namespace modal {

namespace {

using connective = precedenceparser::connective;
constexpr connective conjunction = precedenceparser::modallanguage("∧", op_and);
constexpr connective disjunction = precedenceparser::modallanguage("∨", op_or);
constexpr connective implication = precedenceparser::modallanguage("→", op_imp);
// Two symbols share op_imp here, and two share op_equiv below. They are separate connectives that
// differ in their text.
constexpr connective hook = precedenceparser::modallanguage("⊃", op_imp);
constexpr connective equivalence = precedenceparser::modallanguage("↔", op_equiv);
constexpr connective identity = precedenceparser::modallanguage("≡", op_equiv);

constexpr filereader::charset wordchars = scanner::charsetof(scanner::wordchar);
constexpr filereader::charset digitchars = scanner::charsetof(scanner::digit);
constexpr filereader::charset blanks = scanner::charsetof(scanner::blank);
constexpr filereader::charset notlineend = scanner::charsetof([](char c) { return c != '\n'; });

// The symbols of three bytes, all of which start with 0xE2, by their second and third byte.
enum class glyph {
    none,
    conjunction,
    disjunction,
    implication,
    hook,
    equivalence,
    identity,
    top,
    bottom,
    box,
    diamond,
    opening,
    closing
};

// The file's symbols are compared as UTF-8 bytes without decoding them: ∧ is 0xE2 0xA7 with 0x88
// between, so 0x88 and 0xA7 give conjunction. Several pairs may give one glyph, two for box and
// three for diamond. If the input ends inside a symbol, the value from at is no byte and falls to
// none.
glyph threebytes(int second, int third) {
    switch (second) {
    case 0x86:
        return third == 0x92   ? glyph::implication
               : third == 0x94 ? glyph::equivalence
                               : glyph::none;
    case 0x88:
        return third == 0xA7   ? glyph::conjunction
               : third == 0xA8 ? glyph::disjunction
                               : glyph::none;
    case 0x89: return third == 0xA1 ? glyph::identity : glyph::none;
    case 0x8A:
        switch (third) {
        case 0xA4: return glyph::top;
        case 0xA5: return glyph::bottom;
        case 0x83: return glyph::hook;
        default: return glyph::none;
        }
    case 0x96: return third == 0xA1 ? glyph::box : glyph::none;
    case 0x97:
        switch (third) {
        case 0xBB: return glyph::box;
        case 0x87:
        case 0x8A: return glyph::diamond;
        default: return glyph::none;
        }
    case 0x99: return third == 0xA2 ? glyph::diamond : glyph::none;
    case 0x9F: return third == 0xA8 ? glyph::opening : third == 0xA9 ? glyph::closing : glyph::none;
    default: return glyph::none;
    }
}

} // namespace

unicodereader::unicodereader(std::istream& stream, const std::string& filename)
    : in(stream, filename), unindexed(agent::unindexed()) {}

// A symbol of three bytes at the front.
void unicodereader::symbol(textplace at) {
    const glyph g = in.at(0) == 0xE2 ? threebytes(in.at(1), in.at(2)) : glyph::none;
    // The text is asked for once the glyph is known, so its three bytes are there. It is a view,
    // which the parser gets before the takeplain at the end.
    const std::string_view text = g == glyph::none ? std::string_view() : in.text(3);
    switch (g) {
    case glyph::none: unexpected(in);
    case glyph::conjunction: parser.binary(conjunction, at); break;
    case glyph::disjunction: parser.binary(disjunction, at); break;
    case glyph::implication: parser.binary(implication, at); break;
    case glyph::hook: parser.binary(hook, at); break;
    case glyph::equivalence: parser.binary(equivalence, at); break;
    case glyph::identity: parser.binary(identity, at); break;
    case glyph::top: parser.operand(form(op_true), at, text); break;
    case glyph::bottom: parser.operand(form(op_false), at, text); break;
    case glyph::box: parser.modality(op_box, unindexed, at, text); break;
    case glyph::diamond: parser.modality(op_dia, unindexed, at, text); break;
    // indexedmodality takes the bracket and all that follows it up to the closing one, so the
    // takeplain below must be skipped.
    case glyph::opening: indexedmodality(op_dia, 3, "⟩", at); return;
    case glyph::closing: unexpected(in);
    }
    in.takeplain(3);
}

// [a] or ⟨a⟩, whose opening bracket is `opening` bytes long: an agent's name or number, with
// blanks around it if one likes.
void unicodereader::indexedmodality(logop op, std::uint64_t opening, std::string_view closing,
                                    textplace at) {
    in.takeplain(opening);
    in.takeplain(in.runend(0, blanks));
    const int c = in.at(0);
    const bool number = scanner::digit(static_cast<char>(c));
    // The end of the input is tested by itself, as the casts to char would turn it into some
    // character.
    if (c == scanner::end || !(number || scanner::letter(static_cast<char>(c))))
        fail("missing agent after '" + std::string(op == op_box ? "[" : "⟨") + "'", in.place());
    // The first character decides the whole run: a number is digits alone, so [3a] takes the 3 and
    // then misses its closing bracket at the a.
    const std::uint64_t n = in.runend(1, number ? digitchars : wordchars);
    const std::string_view name = in.text(n);
    if (!number) wordname(name);
    const agent ag = number ? numbered(name) : agent(std::string(name));
    in.takeplain(n);
    in.takeplain(in.runend(0, blanks));
    // ⟩ is three bytes long and is compared byte by byte, as unsigned values because at gives
    // bytes that way. Nothing is taken before all of them match, so the message points at where
    // the bracket should start.
    for (std::uint64_t i = 0; i < closing.size(); ++i)
        if (in.at(i) != static_cast<unsigned char>(closing[i]))
            fail("missing '" + std::string(closing) + "' after the agent", in.place());
    in.takeplain(closing.size());
    parser.modality(op, ag, at, op == op_box ? "[" : "⟨");
}

std::optional<formulareader::entry> unicodereader::read() {
    parser.clear();
    for (std::optional<entry> ended;;) {
        // When linespace says that the reading is over, `ended` is the result as it stands, an
        // entry or nothing.
        if (linespace(in, parser, ended)) return ended;
        const int c = in.at(0);
        const textplace at = in.place();
        switch (c) {
        case 0xC2:
            if (in.at(1) != 0xAC) unexpected(in);
            parser.negation(at, "¬");
            in.takeplain(2);
            // Cases that have taken their own text continue the loop. The two parentheses break
            // out of the switch instead and share the takeplain of one byte below it.
            continue;
        case 0xE2: symbol(at); continue;
        case '[': indexedmodality(op_box, 1, "]", at); continue;
        case '(': parser.open(at); break;
        case ')': parser.close(at); break;
        default: {
            if (!scanner::letter(static_cast<char>(c))) unexpected(in);
            const std::uint64_t n = in.runend(1, wordchars);
            const std::string_view name = in.text(n);
            wordname(name);
            parser.operand(form(std::string(name)), at, name);
            in.takeplain(n);
            continue;
        }
        }
        in.takeplain(1);
    }
}

void unicodereader::skipformula() {
    // The set holds every byte but the line end, so recovery here goes by lines and looks for no
    // closing mark.
    skippast(in, notlineend);
}

} // namespace modal
