#include "dotnotation.h"

#include "names.h"

#include <ostream>
#include <string_view>

namespace modal {

namespace {

// A quoted DOT string.
void quoted(std::string_view text, textout& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out.put('"');
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out.put("\\\\x");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
            ++i;
            continue;
        }
        if (text[i] == '"' || text[i] == '\\') out.put('\\');
        out.put(text.substr(i, n));
        i += n;
    }
    out.put('"');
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
    textout& out;
    std::uint64_t& nodes; // node names are n1, n2, ...

    using context = place;
    void declare(std::uint64_t node, std::string_view text, std::string_view attributes) {
        out.put(" n");
        out.number(node);
        out.put(" [label=");
        quoted(text, out);
        out.put(attributes);
        out.put("];");
    }
    void edge(std::uint64_t from, std::uint64_t to, std::string_view attributes) {
        out.put(" n");
        out.number(from);
        out.put(" -> n");
        out.number(to);
        out.put(attributes);
        out.put(';');
    }
    // A node of the graph for a node of the formula, below its parent's.
    std::size_t node(std::string_view text, std::string_view attributes, place& p) {
        p.self = ++nodes;
        declare(p.self, text, attributes);
        if (p.parent) edge(p.parent, p.self, "");
        return 0;
    }
    std::size_t open(const variable& v, place& p) { return node(v.name, ", shape=plaintext", p); }
    std::size_t open(const nullary& c, place& p) {
        return node(label(c.op), ", shape=box, style=\"rounded,bold\"", p);
    }
    std::size_t open(const unary& u, place& p) { return node(label(u.op), "", p); }
    std::size_t open(const binary& b, place& p) { return node(label(b.op), "", p); }
    // The agent's node is declared before the edge from the parent.
    std::size_t open(const modal& m, place& p) {
        p.self = ++nodes;
        declare(p.self, label(m.op), "");
        std::uint64_t ag = ++nodes;
        std::string_view number = agentnumber(m.ag);
        declare(ag, number.empty() ? std::string_view(m.ag.getstring()) : number, ", shape=box");
        edge(p.self, ag, " [style=dashed]");
        if (p.parent) edge(p.parent, p.self, "");
        return 0;
    }
    template <typename K> place operand(const K&, const place& p, const form&, int) {
        return {p.self, 0};
    }
    void between(const binary&, const place&) {}
    void close(std::size_t) {}
};

void dotnotation::print(form& f, bool release, textout& out) {
    if (!started) out.put("digraph formulas {\n");
    started = true;
    ++written;
    out.put("subgraph cluster_");
    out.number(written);
    out.put(" { ordering=out; label=\"formula ");
    out.number(written);
    out.put("\";");
    visitor v{out, nodes};
    walk(f, release, v, {0, 0});
    out.put(" }");
}

void dotnotation::finish(std::ostream& out) {
    if (started) out << "}\n";
    started = false;
}

} // namespace modal
