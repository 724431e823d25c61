#include "modalnotation.h"

#include "names.h"

#include <ostream>
#include <vector>

namespace modal {

namespace {

// Whether `word` is `stem` and then digits alone (none, too).
bool numberedword(std::string_view word, std::string_view stem) {
    if (!word.starts_with(stem)) return false;
    for (char c : word.substr(stem.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

void modalnotation::write(const form& f, std::ostream& out) {
    infixnotation::write(f, out);
    out << ';';
}

std::string lwbnotation::refuses(const form& f) const {
    std::string why;
    eachnode(f, [&why](const form& g) {
        const modal* m = g.get<modal>();
        if (m && agentnumber(m->ag).empty())
            why = "the agent '" + m->ag.getstring() + "' has no number, and lwb numbers its agents";
        return why.empty();
    });
    return why;
}

const infixnotation::spellings& lwbnotation::spelling() const {
    static constexpr spellings spelled = {"false", "true", "~", " & ", " v ", " -> ", " <-> "};
    return spelled;
}

void lwbnotation::name(const std::string& variable, std::ostream& out) const {
    // "benchmark" starts the title of a benchmark file.
    const bool keyword = numberedword(variable, "box") || numberedword(variable, "dia");
    if (keyword)
        out << names::escaped(variable);
    else
        out << names::spelled(variable, {"v", "true", "false", "benchmark"});
}

void lwbnotation::openmodality(const modal& m, std::ostream& out) const {
    out << (m.op == op_box ? "box" : "dia");
    if (!m.ag.isunindexed()) out << agentnumber(m.ag);
    out << ' ';
}

void intohylonotation::write(const form& f, std::ostream& out) {
    if (!started) out << "begin\n";
    started = true;
    infixnotation::write(f, out);
    out << ';';
}

void intohylonotation::finish(std::ostream& out) {
    if (started) out << "end\n";
    started = false;
}

const infixnotation::spellings& intohylonotation::spelling() const {
    static constexpr spellings spelled = {"false", "true", "~", " & ", " | ", " -> ", " <-> "};
    return spelled;
}

void intohylonotation::name(const std::string& variable, std::ostream& out) const {
    const bool nominal = variable.size() > 1 && (variable[0] == 'n' || variable[0] == 'N') &&
                         numberedword(variable.substr(1), "");
    if (nominal)
        out << names::escaped(variable);
    else
        out << names::spelled(
            variable, {"v", "true", "false", "A", "E", "down", "begin", "end", "signature"});
}

void intohylonotation::openmodality(const modal& m, std::ostream& out) const {
    out << (m.op == op_box ? '[' : '<');
    name(m.ag.getstring(), out);
    out << (m.op == op_box ? ']' : '>');
}

} // namespace modal
