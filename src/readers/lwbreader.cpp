/*
 * Reads formulas in the notation of the Logics Workbench, along with the title and number lines of
 * its benchmark files. Each call of read() looks at the character at the front of the scanner and
 * hands one token after another to the precedence parser, until a line's end, the input's end or a
 * ';' completes an entry. Labels and layout words are tried first, but just while the parser is
 * empty; they leave their text in title and label, from which labelled() makes the entry's name.
 */
#include "lwbreader.h"

#include <string_view>

namespace modal {

namespace {

// Skipping stops at a newline even where an open parenthesis would carry the formula over to the
// next line.
constexpr bool inside(char c) {
    return c != ';' && c != '\n';
}
constexpr filereader::charset wordchars = scanner::charsetof(scanner::wordchar);
constexpr filereader::charset blanks = scanner::charsetof(scanner::blank);
constexpr filereader::charset insideformula = scanner::charsetof(inside);
constexpr filereader::charset insideline = scanner::charsetof([](char c) { return c != '\n'; });
constexpr filereader::charset digitchars = scanner::charsetof(scanner::digit);

// The digits after "box" or "dia" in a modality of a numbered agent, or none.
std::string_view modalindex(std::string_view word) {
    std::string_view digits = word.substr(3);
    if (digits.empty()) return digits;
    for (char c : digits)
        if (!scanner::digit(c)) return {};
    return digits;
}

} // namespace

lwbreader::lwbreader(std::istream& stream, const std::string& filename)
    : in(stream, filename), unindexed(agent::unindexed()) {}

void lwbreader::word(textplace at) {
    const std::uint64_t n = in.runend(1, wordchars);
    const std::string_view text = in.text(n);
    const bool modality = text.starts_with("box") || text.starts_with("dia");
    const std::string_view digits = modality ? modalindex(text) : std::string_view();
    const logop op = text[0] == 'b' ? op_box : op_dia;
    // The order matters: "box" alone is a modality and so is "box2", but "boxer" falls through to
    // the shared words and ends as a variable.
    if (modality && text.size() == 3)
        parser.modality(op, unindexed, at, text);
    else if (!digits.empty())
        parser.modality(op, numbered(digits), at, text);
    else if (!lwbsyntax::sharedword(parser, text, at)) {
        wordname(text);
        parser.operand(form(std::string(text)), at, text);
    }
    in.takeplain(n);
}

bool lwbreader::layoutline() {
    const int c = in.at(0);
    if (scanner::digit(static_cast<char>(c))) {
        const std::uint64_t n = in.runend(1, digitchars);
        const std::uint64_t colon = in.runend(n, blanks);
        // A label may have blanks before its colon: for "12 : p", n is 2 and colon is 3, so four
        // characters are taken. Without the colon nothing is taken.
        if (in.at(colon) != ':') return false;
        label = std::string(in.text(n));
        in.takeplain(colon + 1);
        return true;
    }
    const std::uint64_t n = in.runend(0, wordchars);
    const std::string_view word = in.text(n);
    if (first && word == "benchmark" && blanks[static_cast<unsigned char>(in.at(n))]) {
        // The title, "benchmark formulas NAME": its last word names the formulas.
        const std::uint64_t end = in.runend(n, insideline);
        const textplace at = in.place();
        try {
            for (std::uint64_t i = n; i < end;)
                i += scanner::blank(static_cast<char>(in.at(i)))
                         ? 1
                         : printable(in, i, {at.line, at.column + i, at.offset + i}, "the title");
        } catch (const readerror&) {
            // The line is passed over whole, so that nothing before the bad byte is read again.
            in.takeplain(end);
            throw;
        }
        std::string_view line = in.text(end);
        while (!line.empty() && scanner::blank(line.back()))
            line.remove_suffix(1);
        // With no blank left, npos + 1 is 0 and the whole line is the name.
        title = std::string(line.substr(line.find_last_of(" \t\r\v\f") + 1));
        if (title.ends_with(".txt")) title.resize(title.size() - 4);
        layout = true;
        in.takeplain(end);
        return true;
    }
    // Without a title line before them, these two words are ordinary variables.
    if (layout && (word == "begin" || word == "end")) {
        in.takeplain(n);
        return true;
    }
    return false;
}

std::optional<formulareader::entry> lwbreader::labelled(std::optional<entry> e) {
    // Title "abc" and label "3" give "abc_3"; without a title the name is "3".
    if (e && !label.empty()) e->name = title.empty() ? label : title + "_" + label;
    label.clear();
    return e;
}

std::optional<formulareader::entry> lwbreader::read() {
    // An earlier call may have thrown in the middle of a formula, so its tokens and label are
    // dropped here.
    parser.clear();
    label.clear();
    for (std::optional<entry> ended;;) {
        if (linespace(in, parser, ended)) return labelled(std::move(ended));
        const int c = in.at(0);
        const textplace at = in.place();
        if (parser.empty() && wordchars[static_cast<unsigned char>(c)]) {
            const bool taken = layoutline();
            first = false;
            if (taken) continue;
        }
        if (c == ';') {
            if (parser.empty()) {
                in.takeplain(1);
                continue;
            }
            // The ';' is taken after the formula is finished, so an error thrown here leaves it at
            // the front, where skipping finds the formula's end at once.
            std::optional<entry> e = labelled(finished(parser, at, "';'"));
            in.takeplain(1);
            return e;
        }
        if (scanner::letter(static_cast<char>(c)))
            word(at);
        else if (!lwbsyntax::symbol(in, parser, at))
            unexpected(in);
    }
}

void lwbreader::skipformula() {
    skippast(in, insideformula);
}

} // namespace modal
