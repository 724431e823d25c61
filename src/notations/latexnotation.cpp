#include "latexnotation.h"

#include "../input/charclass.h"
#include "names.h"

#include <ostream>

namespace modal {

namespace {

// Names are letters, digits and _; anything else a name might hold is escaped too, so that
// no character can end math mode or start a command.
void escaped(std::string_view text, std::ostream& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            // A byte that is no character: its value, as text.
            const auto byte = static_cast<unsigned char>(c);
            out << "\\backslash{}x" << hex[byte >> 4] << hex[byte & 15];
            continue;
        }
        if (n > 1) {
            out << text.substr(i, n);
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
        case '}': out << '\\' << c; break;
        case '\\': out << "\\backslash{}"; break;
        case '^': out << "\\hat{}"; break;
        case '~': out << "\\sim{}"; break;
        case ' ': out << "\\ "; break;
        default: out << c;
        }
    }
}

} // namespace

void latexnotation::name(const std::string& variable, std::ostream& out) const {
    const bool letter = variable.size() == 1 && charclass::letter(variable[0]);
    if (letter) {
        out << variable;
        return;
    }
    out << "\\mathit{";
    escaped(variable, out);
    out << '}';
}

const infixnotation::spellings& latexnotation::spelling() const {
    static constexpr spellings spelled = {
        "\\bot", "\\top", "\\neg ", " \\land ", " \\lor ", " \\rightarrow ", " \\leftrightarrow "};
    return spelled;
}

void latexnotation::openmodality(const modal& m, std::ostream& out) const {
    out << (m.op == op_box ? "\\Box" : "\\Diamond");
    if (!m.ag.isunindexed()) {
        std::string_view number = agentnumber(m.ag);
        out << "_{";
        if (number.empty())
            name(m.ag.getstring(), out);
        else
            out << number;
        out << '}';
    }
    out << ' ';
}

} // namespace modal
