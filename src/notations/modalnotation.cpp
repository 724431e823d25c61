#include "modalnotation.h"

#include "infixwalk.h"
#include "names.h"

#include <ostream>

namespace modal {

namespace {

// Whether `word` is `stem` and then digits alone (none, too).
bool numberedword(std::string_view word, std::string_view stem) {
    if (!word.starts_with(stem)) return false;
    for (char c : word.substr(stem.size()))
        if (c < '0' || c > '9') return false;
    return true;
}

// "benchmark" starts the title of a benchmark file.
const infixnotation::style lwb = {{"false", "true", "~", " & ", " v ", " -> ", " <-> "},
                                  {"box", "dia", "", "", "", ""},
                                  {"v", "true", "false", "benchmark"}};

// Agent #1 is named as any other.
const infixnotation::style intohylo = {
    {"false", "true", "~", " & ", " | ", " -> ", " <-> "},
    {"", "", "[", "]", "<", ">"},
    {"v", "true", "false", "A", "E", "down", "begin", "end", "signature"}};

} // namespace

void modalnotation::print(form& f, bool release, textout& out) {
    infixnotation::print(f, release, out);
    out.put(';');
}

// Names that could be box and dia with a number.
lwbnotation::lwbnotation() : infixnotation(lwb) {
    suspect("bd", 3);
    reserved = [](std::string_view word) {
        return numberedword(word, "box") || numberedword(word, "dia");
    };
}

void lwbnotation::print(form& f, bool release, textout& out) {
    printwith(*this, f, release, out);
}

std::string lwbnotation::refuses(const form& f) const {
    std::string why;
    eachnode(f, [&why](const form& g) {
        const modal* m = g.get<modal>();
        if (m && m->ag.number().empty())
            why = "the agent '" + m->ag.getstring() + "' has no number, and lwb numbers its agents";
        return why.empty();
    });
    return why;
}

// box and dia, with the number of an agent other than #1 after them.
std::size_t lwbnotation::openmodality(const modal& m, textout& out) const {
    out.put(m.op == op_box ? spelled.modality.box : spelled.modality.dia);
    if (!m.ag.isunindexed()) out.put(m.ag.number());
    out.put(' ');
    return 0;
}

// Names that could be nominals.
intohylonotation::intohylonotation() : infixnotation(intohylo) {
    suspect("nN", 2);
    reserved = [](std::string_view word) {
        return word.size() > 1 && (word[0] == 'n' || word[0] == 'N') &&
               numberedword(word.substr(1), "");
    };
}

void intohylonotation::print(form& f, bool release, textout& out) {
    if (!started) out.put("begin\n");
    started = true;
    printwith(*this, f, release, out);
    out.put(';');
}

void intohylonotation::finish(std::ostream& out) {
    if (started) out << "end\n";
    started = false;
}

// Every agent is a relation of its own name, agent #1 too.
std::size_t intohylonotation::openmodality(const modal& m, textout& out) const {
    const bool box = m.op == op_box;
    out.put(box ? spelled.modality.openbox : spelled.modality.opendia);
    // A numbered agent's escape is that of its #, and then its digits.
    const std::string& agent = m.ag.getstring();
    if (!m.ag.number().empty()) {
        static const std::string hash = names::escaped("#");
        out.put(hash);
        out.put(std::string_view(agent).substr(1));
    } else {
        name(agent, out);
    }
    out.put(box ? spelled.modality.closebox : spelled.modality.closedia);
    return 0;
}

} // namespace modal
