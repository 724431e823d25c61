#include "latexnotation.h"

#include "../input/charclass.h"
#include "infixwalk.h"
#include "names.h"

namespace modal {

namespace {

// Names are letters, digits and _; anything else a name might hold is escaped too, so that
// no character can end math mode or start a command.
void escaped(std::string_view text, textout& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            // A byte that is no character: its value, as text.
            const auto byte = static_cast<unsigned char>(c);
            out.put("\\backslash{}x");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
            continue;
        }
        if (n > 1) {
            out.put(text.substr(i, n));
            i += n - 1;
            continue;
        }
        switch (c) {
        case '_':
        case '#':
        case '$':
        case '%':
        case '&':
        case '{':
        case '}':
            out.put('\\');
            out.put(c);
            break;
        case '\\': out.put("\\backslash{}"); break;
        case '^': out.put("\\hat{}"); break;
        case '~': out.put("\\sim{}"); break;
        case ' ': out.put("\\ "); break;
        default: out.put(c);
        }
    }
}

// What escaped writes for a word: the word, with its underscores escaped.
void underscored(std::string_view word, textout& out) {
    std::size_t from = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (word[i] != '_') continue;
        out.put(word.substr(from, i - from));
        out.put("\\_");
        from = i + 1;
    }
    out.put(word.substr(from));
}

const infixnotation::style latex = {
    {"\\bot", "\\top", "\\neg ", " \\land ", " \\lor ", " \\rightarrow ", " \\leftrightarrow "},
    {"\\Box", "\\Diamond", "\\Box_{", "}", "\\Diamond_{", "}"},
    {}};

} // namespace

latexnotation::latexnotation() : infixnotation(latex) {}

void latexnotation::print(form& f, bool release, textout& out) {
    printwith(*this, f, release, out);
}

void latexnotation::name(std::string_view variable, textout& out) const {
    const bool letter = variable.size() == 1 && charclass::letter(variable[0]);
    if (letter) {
        out.put(variable);
        return;
    }
    out.put("\\mathit{");
    if (plainword(variable))
        underscored(variable, out);
    else
        escaped(variable, out);
    out.put('}');
}

// Agents as subscripts, agent #1 without one, and a blank before the operand.
std::size_t latexnotation::openmodality(const modal& m, textout& out) const {
    bracketed(*this, m, out);
    out.put(' ');
    return 0;
}

} // namespace modal
