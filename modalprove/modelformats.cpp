/*
 * Writes a finite Kripke model as JSON, TPTP formulas, a DOT graph or plain text. writemodel picks
 * the writer by the format's name; JSON is left to the model itself, while the other writers walk
 * the worlds by number and the edges agent by agent, printing world 0 as w0. Atoms and agents pass
 * through a quoting helper of the target syntax, except in plain text, which prints them as they
 * are. These writers index true_atoms by world, so it must have an entry for every world below
 * m.worlds.
 */
#include "modelformats.h"

#include <ostream>

using namespace modal;

namespace {

// A TPTP constant for an atom or an agent: as it is when it is a lower word, else quoted.
std::string tptpconstant(const std::string& s) {
    // An empty name does not count as plain and comes out as ''. Alice begins with a capital, as
    // TPTP's variables do, so it becomes 'Alice'; it's becomes 'it\'s'.
    bool plain = !s.empty() && s[0] >= 'a' && s[0] <= 'z';
    for (char c : s)
        plain = plain && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                          (c >= '0' && c <= '9') || c == '_');
    if (plain) return s;
    std::string q = "'";
    for (char c : s) {
        if (c == '\'' || c == '\\') q += '\\';
        q += c;
    }
    return q + "'";
}

// An agent as TPTP's modalities name it: #a, #3.
std::string tptpagent(const std::string& agent) {
    // A name that already begins with # is kept as it stands; otherwise a gives #a and Alice gives
    // #'Alice'.
    if (agent[0] == '#') return agent;
    std::string named = "#";
    return named.append(tptpconstant(agent));
}

std::string dotstring(const std::string& s) {
    std::string q = "\"";
    for (char c : s) {
        if (c == '"' || c == '\\') q += '\\';
        q += c;
    }
    return q + "\"";
}

void writetptp(const kripkemodel& m, const std::string& name, std::ostream& out) {
    const std::string prefix = "w";
    // The suffix is added before quoting, so that the whole is one constant: f.p:3 gives
    // 'f.p:3_worlds'. Quoting first would leave the suffix outside the quotes.
    out << "tff(" << tptpconstant(name + "_worlds") << ",interpretation,\n"
        << "    ! [W: $ki_world] : (";
    for (std::size_t w = 0; w < m.worlds; ++w)
        out << (w ? " | " : "") << "W = " << prefix << w;
    out << ")).\n";
    out << "tff(" << tptpconstant(name + "_local_world")
        << ",interpretation,\n    $ki_local_world = " << prefix << m.root << ").\n";
    for (const auto& [agent, pairs] : m.edges) {
        out << "tff(" << tptpconstant(name + "_accessible_" + agent) << ",interpretation,\n"
            << "    ! [W: $ki_world, V: $ki_world] : ({$ki_accessible(" << tptpagent(agent)
            << ")} @ (W, V) <=> (";
        // An agent without pairs reaches no world, and an empty disjunction is false; writing
        // nothing would leave empty parentheses. The single pair (0, 1) gives (W = w0 & V = w1).
        if (pairs.empty()) out << "$false";
        for (std::size_t i = 0; i < pairs.size(); ++i)
            out << (i ? " | " : "") << "(W = " << prefix << pairs[i].first << " & V = " << prefix
                << pairs[i].second << ")";
        out << "))).\n";
    }
    // Which atoms hold in each world; every atom that a world's list leaves out is false there.
    out << "tff(" << tptpconstant(name + "_valuation") << ",interpretation,\n    (";
    for (std::size_t w = 0; w < m.worlds; ++w) {
        out << (w ? "\n    & " : "") << "$ki_world_is(" << prefix << w << ", ";
        // An empty conjunction is true: the world is still listed, with no atom claimed for it.
        if (m.true_atoms[w].empty()) out << "$true";
        for (std::size_t i = 0; i < m.true_atoms[w].size(); ++i)
            out << (i ? " & " : "") << tptpconstant(m.true_atoms[w][i]);
        out << ")";
    }
    out << ")).\n";
}

void writedot(const kripkemodel& m, std::ostream& out) {
    out << "digraph model {\n";
    for (std::size_t w = 0; w < m.worlds; ++w) {
        // The label's lines are apart by DOT's own \n. Appended rather than concatenated: g++ 12
        // at -O3 takes "w" + std::to_string(w) for an overlapping copy (-Wrestrict), which the
        // release build makes an error.
        std::string name = "w";
        name += std::to_string(w);
        std::string label = dotstring(name);
        // The closing quote comes off so that the atoms can go inside the label, and is put back
        // when the node is written. Each atom is escaped by dotstring, then stripped of its own
        // quotes. World 0 with p and q true gets the label "w0\np, q".
        label.pop_back();
        for (std::size_t i = 0; i < m.true_atoms[w].size(); ++i) {
            const std::string atom = dotstring(m.true_atoms[w][i]);
            label.append(i ? ", " : "\\n").append(atom, 1, atom.size() - 2);
        }
        // The root world is told from the others by a double outline.
        out << "  w" << w << " [label=" << label << '"' << (w == m.root ? ", peripheries=2" : "")
            << "];\n";
    }
    for (const auto& [agent, pairs] : m.edges)
        for (const auto& [from, to] : pairs)
            out << "  w" << from << " -> w" << to << " [label=" << dotstring(agent) << "];\n";
    out << "}\n";
}

void writetext(const kripkemodel& m, std::ostream& out) {
    out << m.worlds << (m.worlds == 1 ? " world" : " worlds") << ", root w" << m.root << "\n";
    for (std::size_t w = 0; w < m.worlds; ++w) {
        out << "w" << w << ":";
        if (m.true_atoms[w].empty()) out << " (no atom true)";
        for (const std::string& a : m.true_atoms[w])
            out << ' ' << a;
        out << '\n';
    }
    for (const auto& [agent, pairs] : m.edges) {
        out << agent << ":";
        for (const auto& [from, to] : pairs)
            out << " w" << from << "->w" << to;
        out << '\n';
    }
}

} // namespace

void writemodel(const kripkemodel& m, const std::string& format, const std::string& name,
                std::ostream& out) {
    // The line end is added here for JSON; the other writers end their own last line. Any format
    // not named here comes out as text.
    if (format == "json") {
        m.writejson(out);
        out << '\n';
    } else if (format == "tptp")
        writetptp(m, name, out);
    else if (format == "dot")
        writedot(m, out);
    else
        writetext(m, out);
}
