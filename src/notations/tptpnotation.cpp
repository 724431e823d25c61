#include "tptpnotation.h"

#include <ostream>
#include <utility>

namespace modal {

namespace {

bool lowerword(std::string_view text) {
    if (text.empty() || text[0] < 'a' || text[0] > 'z') return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_'))
            return false;
    return true;
}

// A lower word as it is, anything else as a single-quoted atom.
void writeatom(std::string_view text, std::ostream& out) {
    if (lowerword(text)) {
        out << text;
        return;
    }
    out << '\'';
    for (char c : text) {
        if (c == '\'' || c == '\\') out << '\\';
        out << c;
    }
    out << '\'';
}

constexpr std::string_view logicline =
    "tff(modal_k, logic, $modal == [ $constants == $rigid, $quantification == $constant, "
    "$modalities == $modal_system_K ] ).";

} // namespace

bool tptpnotation::validrole(std::string_view role) {
    for (std::string_view known :
         {"axiom", "hypothesis", "definition", "assumption", "lemma", "theorem", "corollary",
          "conjecture", "negated_conjecture", "plain", "unknown"})
        if (role == known) return true;
    return false;
}

tptpnotation::tptpnotation(std::string role) : role(std::move(role)) {}

void tptpnotation::annotate(const std::string& name, const std::string& role) {
    nextname = name;
    nextrole = role;
}

void tptpnotation::writename(std::string_view name, std::ostream& out) {
    bool integer = !name.empty();
    for (char c : name)
        integer = integer && c >= '0' && c <= '9';
    if (integer)
        out << name;
    else
        writeatom(name, out);
}

void tptpnotation::write(const form& f, std::ostream& out) {
    if (written == 0) out << logicline << '\n';
    ++written;
    out << "tff(";
    if (nextname.empty())
        out << "formula_" << written;
    else
        writename(nextname, out);
    out << ", " << (nextrole.empty() ? role : nextrole) << ", ";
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
    out << (m.op == op_box ? "{$box" : "{$dia");
    if (!defaultagent(m.ag)) {
        std::string_view number = agentnumber(m.ag);
        out << "(#";
        if (number.empty())
            writeatom(m.ag.getstring(), out);
        else
            out << number;
        out << ')';
    }
    out << "} @ (";
}

void tptpnotation::closemodality(const modal&, std::ostream& out) const {
    out << ')';
}

} // namespace modal
