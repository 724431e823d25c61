#include "dotnotation.h"

#include "names.h"
#include "widepiece.h"

#include <array>
#include <iterator>
#include <ostream>
#include <string_view>

namespace modal {

namespace {

// A quoted DOT string. A byte that is no character (a control byte, or one that starts no
// character of UTF-8) is written as \\x and its two hex digits, which DOT shows as they are.
void quoted(std::string_view text, textout& out) {
    names::quote(text, out, [](std::string_view rest, textout& o) -> std::size_t {
        constexpr char hex[] = "0123456789ABCDEF";
        const auto byte = static_cast<unsigned char>(rest[0]);
        const std::size_t n = names::character(rest);
        if (n == 0) {
            o.put("\\\\x");
            o.put(hex[byte >> 4]);
            o.put(hex[byte & 15]);
            return 1;
        }
        if (byte == '"' || byte == '\\') o.put('\\');
        o.put(rest.substr(0, n));
        return n;
    });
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
constexpr auto declarationpieces = widepieces<7>(declarations);
// Those of the operators with operands, which fit two pieces.
constexpr auto operatordeclarations = [] {
    std::array<widepiece<2>, op_dia + 1> pieces{};
    for (logop op : {op_not, op_and, op_or, op_imp, op_equiv, op_box, op_dia})
        pieces[op] = widepiece<2>::of(declarations[op]);
    return pieces;
}();

// The constant text around the numbers and the names, by what it stands after.
constexpr piece nodename = makepiece(" n");
constexpr piece arrow = makepiece(" -> n");
// The label of an atom or an agent, before and after a name that needs no escape, and before
// and after one that does, which has the quotes of its escape.
constexpr auto labelquote = widepiece<2>::of(" [label=\"");
constexpr auto label = widepiece<1>::of(" [label=");
constexpr auto quoteatomend = widepiece<3>::of("\", shape=plaintext];");
constexpr auto atomend = widepiece<3>::of(", shape=plaintext];");
constexpr auto quoteagentend = widepiece<2>::of("\", shape=box];");
constexpr auto agentend = widepiece<2>::of(", shape=box];");
constexpr auto dashed = widepiece<2>::of(" [style=dashed];");

// The most that a node's number with what comes before it takes, and an edge.
constexpr std::size_t numberroom = sizeof nodename.text + decimal::room;
constexpr std::size_t edgeroom = 2 * numberroom + sizeof arrow.text;

// Writes the name of node `n` and returns its end.
char* stampnode(char* at, const decimal& n) {
    return n.stamp(textout::stamp(at, nodename));
}
// Writes the edge from node `from` to node `to` and returns its end.
char* stampedge(char* at, const decimal& from, const decimal& to) {
    return to.stamp(textout::stamp(stampnode(at, from), arrow));
}

} // namespace

// The context of an operand is the number of the node whose operand it is, none for the root.
// Each node is written in stretches of a known most length, each with one check for room,
// around the names, which can be of any length.
struct dotnotation::visitor {
    // A node with operands owes one closing mark, which is empty: the walk then keeps less
    // state.
    static constexpr bool onemark = true;
    walkout w;
    decimal nodes; // node names are n1, n2, ...
    // Whether the names are known to be words, which need no escape.
    bool words;

    using context = decimal;

    // On entry to open, `at` is the number of the node's parent; the node is numbered `nodes`
    // after counting up, and `at` then names it for its operands.
    // The edge from a node's parent, if it has one, after the node's own declaration.
    static char* stampparent(char* p, const decimal& parent, const decimal& self) {
        if (parent.size) *(p = stampedge(p, parent, self))++ = ';';
        return p;
    }
    // Writes what head(p) writes in at most `headroom` bytes, then the label that holds `text`
    // and then `after` it (after the quote of a name that needs no escape); returns where that
    // ended, with room for `more` after it. A name that needs no escape is written with the rest
    // in one stretch, however long it is.
    template <typename Head, std::size_t N>
    char* labelled(std::size_t headroom, Head head, std::string_view text,
                   const widepiece<N>& quoteafter, const widepiece<N>& after, std::size_t more) {
        if (words || names::plainquoted(text)) {
            char* p = head(
                w.out.reserve(headroom + labelquote.room + text.size() + quoteafter.room + more));
            p = labelquote.stamp(p);
            textout::copyshort(p, text.data(), text.size());
            return quoteafter.stamp(p + text.size());
        }
        w.out.done(label.stamp(head(w.out.reserve(headroom + label.room))));
        w.aside([text](textout& to) { quoted(text, to); });
        return after.stamp(w.out.reserve(after.room + more));
    }
    [[gnu::always_inline]] void node(logop op, decimal& at) {
        nodes.countup();
        char* p = w.out.reserve(numberroom + declarationpieces[0].room + edgeroom + 1);
        p = stampnode(p, nodes);
        p = op == op_false || op == op_true ? declarationpieces[op].stamp(p)
                                            : operatordeclarations[op].stamp(p);
        w.out.done(stampparent(p, at, nodes));
        at = nodes;
    }
    [[gnu::always_inline]] std::size_t open(const variable& v, decimal& at) {
        nodes.countup();
        char* p = labelled(
            numberroom, [this](char* q) { return stampnode(q, nodes); }, v.name, quoteatomend,
            atomend, edgeroom + 1);
        w.out.done(stampparent(p, at, nodes));
        return 0;
    }
    std::size_t open(const nullary& c, decimal& at) {
        node(c.op, at);
        return 0;
    }
    std::size_t open(const unary& u, decimal& at) {
        node(u.op, at);
        return 1;
    }
    std::size_t open(const binary& b, decimal& at) {
        node(b.op, at);
        return 1;
    }
    // The agent's node is declared before the edge from the parent.
    std::size_t open(const modal& m, decimal& at) {
        nodes.countup();
        const decimal self = nodes;
        nodes.countup();
        const auto& declaration = operatordeclarations[m.op];
        auto head = [&](char* q) {
            return stampnode(declaration.stamp(stampnode(q, self)), nodes);
        };
        std::string_view number = m.ag.number();
        char* p = labelled(2 * numberroom + declaration.room, head,
                           number.empty() ? std::string_view(m.ag.getstring()) : number,
                           quoteagentend, agentend, 2 * edgeroom + dashed.room + 1);
        p = dashed.stamp(stampedge(p, self, nodes));
        w.out.done(stampparent(p, at, self));
        at = self;
        return 1;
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
    try {
        walk(f, release, v, v.w, decimal::none());
    } catch (...) {
        nodes = v.nodes;
        throw;
    }
    nodes = v.nodes;
    out.put(" }");
}

void dotnotation::finish(std::ostream& out) {
    if (started) out << "}\n";
    started = false;
}

} // namespace modal
