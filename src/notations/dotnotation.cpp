#include "dotnotation.h"

#include "names.h"
#include "widepiece.h"

#include <array>
#include <iterator>
#include <ostream>
#include <string_view>

namespace modal {

namespace {

// A quoted DOT string; the bytes that need no escape go in runs.
void quoted(std::string_view text, textout& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out.put('"');
    std::size_t run = 0;
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (names::plainquoted(text.substr(i, 1))) {
            ++i;
            continue;
        }
        out.put(text.substr(run, i - run));
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            out.put("\\\\x");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
            ++i;
        } else {
            if (byte == '"' || byte == '\\') out.put('\\');
            out.put(text.substr(i, n));
            i += n;
        }
        run = i;
    }
    out.put(text.substr(run));
    out.put('"');
}

// The rest of the declaration of an operator's node after its number, by operator in the
// order of logop: its label, which needs no escape, and its attributes.
constexpr std::string_view declarations[] = {
    " [label=\"FALSE\", shape=box, style=\"rounded,bold\"];",
    " [label=\"TRUE\", shape=box, style=\"rounded,bold\"];",
    " [label=\"~\"];",
    " [label=\"&\"];",
    " [label=\"|\"];",
    " [label=\"->\"];",
    " [label=\"<->\"];",
    " [label=\"[]\"];",
    " [label=\"<>\"];"};
static_assert(std::size(declarations) == op_dia + 1);
// Those of the operators with operands, which fit two pieces.
constexpr auto operatordeclarations = [] {
    std::array<widepiece<2>, op_dia + 1> pieces{};
    for (logop op : {op_not, op_and, op_or, op_imp, op_equiv, op_box, op_dia})
        pieces[op] = widepiece<2>::of(declarations[op]);
    return pieces;
}();

} // namespace

// The context of an operand is the number of the node whose operand it is, none for the root.
struct dotnotation::visitor {
    walkout w;
    decimal& nodes; // node names are n1, n2, ...
    // Whether the names are known to be words, which need no escape.
    bool words;

    using context = decimal;

    void string(std::string_view text) {
        w.quoted(text, words || names::plainquoted(text), quoted);
    }
    // Numbers the next node, which `at` then names for its operands.
    std::string_view number(decimal& at) {
        nodes.countup();
        at = nodes;
        return at.text();
    }
    void declare(std::string_view node) {
        w.out.put(" n");
        w.out.put(node);
    }
    void edge(std::string_view from, std::string_view to) {
        w.out.put(" n");
        w.out.put(from);
        w.out.put(" -> n");
        w.out.put(to);
    }
    // A node of the graph for a node of the formula, below its parent's.
    std::size_t node(logop op, decimal& at) {
        const decimal parent = at;
        std::string_view self = number(at);
        declare(self);
        if (op == op_false || op == op_true)
            w.out.put(declarations[op]);
        else
            operatordeclarations[op].write(w.out);
        if (parent.size) {
            edge(parent.text(), self);
            w.out.put(';');
        }
        return 0;
    }
    std::size_t open(const variable& v, decimal& at) {
        const decimal parent = at;
        std::string_view self = number(at);
        declare(self);
        if (words || names::plainquoted(v.name)) {
            w.out.put(" [label=\"");
            w.out.put(v.name);
            w.out.put("\", shape=plaintext];");
        } else {
            w.out.put(" [label=");
            string(v.name);
            w.out.put(", shape=plaintext];");
        }
        if (parent.size) {
            edge(parent.text(), self);
            w.out.put(';');
        }
        return 0;
    }
    std::size_t open(const nullary& c, decimal& at) { return node(c.op, at); }
    std::size_t open(const unary& u, decimal& at) { return node(u.op, at); }
    std::size_t open(const binary& b, decimal& at) { return node(b.op, at); }
    // The agent's node is declared before the edge from the parent.
    std::size_t open(const modal& m, decimal& at) {
        const decimal parent = at;
        std::string_view self = number(at);
        declare(self);
        operatordeclarations[m.op].write(w.out);
        nodes.countup();
        std::string_view ag = nodes.text();
        declare(ag);
        w.out.put(" [label=");
        std::string_view number = agentnumber(m.ag);
        string(number.empty() ? std::string_view(m.ag.getstring()) : number);
        w.out.put(", shape=box];");
        edge(self, ag);
        w.out.put(" [style=dashed];");
        if (parent.size) {
            edge(parent.text(), self);
            w.out.put(';');
        }
        return 0;
    }
    template <typename K> decimal operand(const K&, const decimal& at, const form&, int) {
        return at;
    }
    void between(const binary&, const decimal&) {}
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
    visitor v{walkout(out), nodes, words};
    walk(f, release, v, v.w, decimal::none());
    out.put(" }");
}

void dotnotation::finish(std::ostream& out) {
    if (started) out << "}\n";
    started = false;
}

} // namespace modal
