#include "folnotation.h"

#include "../input/charclass.h"
#include "tptpnotation.h"

#include <array>
#include <unordered_set>
#include <vector>

namespace modal {

namespace {

using charclass::digit;
using charclass::letter;

bool alphanumeric(std::string_view text) {
    static constexpr std::array<bool, 256> table =
        charclass::setof([](char c) { return letter(c) || digit(c); });
    for (char c : text)
        if (!table[static_cast<unsigned char>(c)]) return false;
    return true;
}

// Unique to each name: after a _ comes either another _ or two hex digits.
void escape(std::string_view name, textout& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (char c : name) {
        if (letter(c) || digit(c)) {
            out.put(c);
        } else if (c == '_') {
            out.put("__");
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out.put('_');
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
        }
    }
}

void writepredicate(const std::string& variable, textout& out) {
    if (!variable.empty() && charclass::lower(variable[0]) && alphanumeric(variable)) {
        out.put(variable);
        return;
    }
    out.put("p_");
    escape(variable, out);
}

void writerelation(const agent& a, textout& out) {
    const std::string& name = a.getstring();
    std::string_view number = a.number();
    out.put("r_");
    if (!number.empty()) {
        out.put(number);
    } else if (!name.empty() && letter(name[0]) && alphanumeric(name)) {
        out.put(name);
    } else {
        out.put('_');
        escape(name, out);
    }
}

template <typename Write> std::string into(Write write) {
    std::string text;
    textout::print(text, write);
    return text;
}

// The frame condition of each axiom, as a formula of the relation R.
struct framecondition {
    modalsystem::condition which;
    std::string_view name;
    std::string_view formula;
};
constexpr framecondition frameconditions[] = {
    {modalsystem::reflexive, "reflexive", "![X]: R(X,X)"},
    {modalsystem::serial, "serial", "![X]: ?[Y]: R(X,Y)"},
    {modalsystem::symmetric, "symmetric", "![X,Y]: (R(X,Y) => R(Y,X))"},
    {modalsystem::transitive, "transitive", "![X,Y,Z]: ((R(X,Y) & R(Y,Z)) => R(X,Z))"},
    {modalsystem::euclidean, "euclidean", "![X,Y,Z]: ((R(X,Y) & R(X,Z)) => R(Y,Z))"},
};

// The agents of the modalities of `f`, each once, in the order of their first modality.
std::vector<agent> agentsof(const form& f) {
    std::vector<agent> found;
    std::unordered_set<const std::string*> seen;
    eachnode(f, [&](const form& g) {
        const modal* m = g.get<modal>();
        if (m && seen.insert(&m->ag.getstring()).second) found.push_back(m->ag);
        return true;
    });
    return found;
}

// The translation: the context of a subformula is the number of its world.
struct translation {
    textout& out;

    using context = std::uint64_t;
    void world(std::uint64_t w) {
        if (w < 10) {
            const char text[2] = {'X', static_cast<char>('0' + w)};
            out.put(std::string_view(text, 2));
            return;
        }
        out.put('X');
        out.number(w);
    }
    std::size_t open(const variable& v, context& w) {
        writepredicate(v.name, out);
        out.put('(');
        world(w);
        out.put(')');
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        out.put(c.op == op_true ? "$true" : "$false");
        return 0;
    }
    std::size_t open(const unary&, context&) {
        out.put("~ ");
        return 0;
    }
    std::size_t open(const binary&, context&) {
        out.put('(');
        return 1;
    }
    std::size_t open(const modal& m, context& w) {
        const bool box = m.op == op_box;
        out.put(box ? "(![" : "(?[");
        world(w + 1);
        out.put("]: (");
        writerelation(m.ag, out);
        out.put('(');
        world(w);
        out.put(',');
        world(w + 1);
        out.put(box ? ") => " : ") & ");
        return 2;
    }
    context operand(const unary&, const context& w, const form&, int) { return w; }
    context operand(const binary&, const context& w, const form&, int) { return w; }
    context operand(const modal&, const context& w, const form&, int) { return w + 1; }
    void between(const binary& b, const context&) {
        static constexpr std::string_view connectives[] = {"",    "",     "",     " & ",
                                                           " | ", " => ", " <=> "};
        out.put(connectives[b.op]);
    }
    void close(std::size_t marks) { out.repeat(")", marks); }
};

} // namespace

std::string folnotation::predicate(const std::string& variable) {
    return into([&variable](textout& out) { writepredicate(variable, out); });
}

std::string folnotation::relation(const agent& a) {
    return into([&a](textout& out) { writerelation(a, out); });
}

void folnotation::annotate(const annotation& about) {
    next = about;
}

void folnotation::writeframe(const form& f, textout& out) const {
    for (const agent& a : agentsof(f)) {
        const modalsystem& system = next.logic->of(a);
        const std::string r = relation(a);
        for (const framecondition& c : frameconditions) {
            if (!system.has(c.which)) continue;
            out.put("fof(");
            out.put(c.name);
            out.put('_');
            out.put(r);
            out.put(", axiom, ");
            for (char ch : c.formula)
                if (ch == 'R')
                    out.put(r);
                else
                    out.put(ch);
            out.put(").\n");
        }
    }
}

void folnotation::print(form& f, bool release, textout& out) {
    ++written;
    if (!next.logic->isK()) writeframe(f, out);
    out.put("fof(");
    if (next.name.empty()) {
        out.put("formula_");
        out.number(written);
    } else {
        tptpnotation::writename(next.name, out);
    }
    out.put(", conjecture, ![X0]: ");
    translation t{out};
    walk(f, release, t, 0);
    out.put(").");
}

} // namespace modal
