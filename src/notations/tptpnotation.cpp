#include "tptpnotation.h"

#include "../input/charclass.h"
#include "names.h"

#include <ostream>
#include <utility>

namespace modal {

namespace {

bool lowerword(std::string_view text) {
    if (text.empty() || !charclass::lower(text[0])) return false;
    for (char c : text)
        if (!charclass::wordchar(c)) return false;
    return true;
}

// A lower word as it is, anything else as a single-quoted atom. TPTP's quotes hold printable
// characters alone, so a name with any other byte is written in the escape of names.h, a
// lower word too; so is a lower word that could be taken for that escape.
void writeatom(std::string_view text, std::ostream& out) {
    if (lowerword(text) && !text.starts_with("q__")) {
        out << text;
        return;
    }
    bool quotable = !text.empty() && !text.starts_with("q__");
    for (std::size_t i = 0; quotable && i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        quotable = n > 0;
        i += n;
    }
    if (!quotable) {
        out << names::escaped(text);
        return;
    }
    out << '\'';
    for (char c : text) {
        if (c == '\'' || c == '\\') out << '\\';
        out << c;
    }
    out << '\'';
}

// The modality of agent `a` as the logic line names it.
void writemodality(std::string_view box, const agent& a, std::ostream& out) {
    out << '{' << box;
    if (!a.isunindexed()) {
        const std::string_view number = names::number(a.getstring());
        out << "(#";
        if (!number.empty())
            out << number;
        else
            writeatom(a.getstring(), out);
        out << ')';
    }
    out << '}';
}

} // namespace

bool tptpnotation::validrole(std::string_view role) {
    for (std::string_view known :
         {"axiom", "hypothesis", "definition", "assumption", "lemma", "theorem", "corollary",
          "conjecture", "negated_conjecture", "plain", "unknown"})
        if (role == known) return true;
    return false;
}

tptpnotation::tptpnotation(std::string role) : role(std::move(role)) {}

void tptpnotation::annotate(const annotation& about) {
    next = about;
}

void tptpnotation::writename(std::string_view name, std::ostream& out) {
    bool integer = !name.empty();
    for (char c : name)
        integer = integer && charclass::digit(c);
    if (integer)
        out << name;
    else
        writeatom(name, out);
}

void tptpnotation::writelogic(const logic& l, std::ostream& out) {
    std::string label = "modal_";
    for (char c : l.all.name)
        label += charclass::upper(c) ? static_cast<char>(c - 'A' + 'a') : c;
    out << "tff(" << label << ", logic, $modal == [ $constants == $rigid, "
        << "$quantification == $constant, $modalities == ";
    if (l.some.empty()) {
        out << "$modal_system_" << l.all.name;
    } else {
        out << "[ $modal_system_" << l.all.name;
        for (const auto& [who, system] : l.some) {
            out << ", ";
            writemodality("$box", who, out);
            out << " == $modal_system_" << system.name;
        }
        out << " ]";
    }
    out << " ] ).";
}

void tptpnotation::finish(std::ostream&) {
    started = false;
}

void tptpnotation::write(const form& f, std::ostream& out) {
    if (!started) {
        writelogic(*next.logic, out);
        out << '\n';
        started = true;
    }
    ++written;
    out << "tff(";
    if (next.name.empty())
        out << "formula_" << written;
    else
        writename(next.name, out);
    out << ", " << (next.role.empty() ? role : next.role) << ", ";
    infixnotation::write(f, out);
    out << ").";
}

bool tptpnotation::parenthesised(const form& f, const form& sub, int which) const {
    if (f.get<modal>()) return false; // its own parentheses are part of its spelling
    if (sub.get<modal>()) return true;
    const binary* inner = sub.get<binary>();
    if (!inner) return false;
    const binary* outer = f.get<binary>();
    const bool chain = outer && which == 0 && inner->op == outer->op &&
                       (outer->op == op_and || outer->op == op_or);
    return !chain;
}

void tptpnotation::name(const std::string& variable, std::ostream& out) const {
    writeatom(variable, out);
}

const infixnotation::spellings& tptpnotation::spelling() const {
    static constexpr spellings spelled = {"$false", "$true", "~ ", " & ", " | ", " => ", " <=> "};
    return spelled;
}

void tptpnotation::openmodality(const modal& m, std::ostream& out) const {
    writemodality(m.op == op_box ? "$box" : "$dia", m.ag, out);
    out << " @ (";
}

void tptpnotation::closemodality(const modal&, std::ostream& out) const {
    out << ')';
}

} // namespace modal
