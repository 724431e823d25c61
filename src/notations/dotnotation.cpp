#include "dotnotation.h"

#include "names.h"

#include <ostream>
#include <string_view>

namespace modal {

namespace {

// A quoted DOT string.
void quoted(std::string_view text, std::ostream& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out << '"';
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out << "\\\\x" << hex[byte >> 4] << hex[byte & 15];
            ++i;
            continue;
        }
        if (text[i] == '"' || text[i] == '\\') out << '\\';
        out << text.substr(i, n);
        i += n;
    }
    out << '"';
}

std::string_view label(logop op) {
    switch (op) {
    case op_false: return "FALSE";
    case op_true: return "TRUE";
    case op_not: return "~";
    case op_and: return "&";
    case op_or: return "|";
    case op_imp: return "->";
    case op_equiv: return "<->";
    case op_box: return "[]";
    case op_dia: return "<>";
    }
    return "?";
}

} // namespace

struct dotnotation::visitor {
    std::ostream& out;
    std::uint64_t& nodes; // node names are n1, n2, ...

    void declare(std::uint64_t node, std::string_view text, const char* attributes) {
        out << " n" << node << " [label=";
        quoted(text, out);
        out << attributes << "];";
    }
    void edge(std::uint64_t from, std::uint64_t to, const char* attributes) {
        out << " n" << from << " -> n" << to << attributes << ';';
    }

    void open(const form& f, place& p) {
        p.self = ++nodes;
        if (const variable* v = f.get<variable>())
            declare(p.self, v->name, ", shape=plaintext");
        else if (const nullary* c = f.get<nullary>())
            declare(p.self, label(c->op), ", shape=box, style=\"rounded,bold\"");
        else if (const unary* u = f.get<unary>())
            declare(p.self, label(u->op), "");
        else if (const binary* b = f.get<binary>())
            declare(p.self, label(b->op), "");
        else if (const modal* m = f.get<modal>()) {
            declare(p.self, label(m->op), "");
            std::uint64_t ag = ++nodes;
            std::string_view number = agentnumber(m->ag);
            declare(ag, number.empty() ? std::string_view(m->ag.getstring()) : number,
                    ", shape=box");
            edge(p.self, ag, " [style=dashed]");
        }
        if (p.parent) edge(p.parent, p.self, "");
    }
    place operand(const form&, const place& p, const form&, int) { return {p.self, 0}; }
    void between(const form&, const place&) {}
    void close(const form&, const place&) {}
};

void dotnotation::write(const form& f, std::ostream& out) {
    if (!started) out << "digraph formulas {\n";
    started = true;
    ++written;
    out << "subgraph cluster_" << written << " { ordering=out; label=\"formula " << written
        << "\";";
    visitor v{out, nodes};
    walker.walk(f, v, {0, 0});
    out << " }";
}

void dotnotation::finish(std::ostream& out) {
    if (started) out << "}\n";
    started = false;
}

} // namespace modal
