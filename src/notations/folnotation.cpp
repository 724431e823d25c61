/*
 * Writes a modal formula as a first-order conjecture about worlds, preceded by frame axioms when
 * its logic is not K. The annotation kept by annotate supplies the name and logic that print then
 * uses. A translation walks the tree with the current world's number as context, and each modality
 * hands its operand that number plus one. Axioms and conjecture must spell an agent's relation
 * alike, so the spelling rules of writerelation and of the modality's own quick path have to stay
 * in step.
 */
#include "folnotation.h"

#include "../input/charclass.h"
#include "decimal.h"
#include "tptpnotation.h"

#include <array>
#include <unordered_set>
#include <vector>

namespace modal {

namespace {

using charclass::digit;
using charclass::letter;

// Gives true for an empty text, so callers test for emptiness first.
bool alphanumeric(std::string_view text) {
    static constexpr std::array<bool, 256> table =
        charclass::setof([](char c) { return letter(c) || digit(c); });
    for (char c : text)
        if (!table[static_cast<unsigned char>(c)]) return false;
    return true;
}

// Unique to each name: after a _ comes either another _ or two hex digits.
void escape(std::string_view name, textout& out) {
    // Writes a_b c as a__b_20c. Two digits for each escaped byte, zeros included, keep the result
    // unambiguous.
    constexpr char hex[] = "0123456789ABCDEF";
    for (char c : name) {
        if (letter(c) || digit(c)) {
            out.put(c);
        } else if (c == '_') {
            out.put("__");
        } else {
            // Unsigned, since a negative char would give a negative index into hex.
            const auto byte = static_cast<unsigned char>(c);
            out.put('_');
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
        }
    }
}

void writepredicate(const std::string& variable, textout& out) {
    // The plain form has no underscore, so it cannot meet a p_ name: p stays p, while P becomes
    // p_P and a_b becomes p_a__b.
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
        // The three forms stay apart because a plain name starts with a letter, a number does not,
        // and only the escaped form has a second underscore right after r_: r_3, r_a, r__a_20b.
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
// writeframe replaces every R in a formula by the relation's name, so no variable here may contain
// that letter.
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
    // Agents are told apart by the address of their name, which relies on equal agents sharing one
    // string; otherwise an axiom would be written twice.
    std::unordered_set<const std::string*> seen;
    eachnode(f, [&](const form& g) {
        const modal* m = g.get<modal>();
        if (m && seen.insert(&m->ag.getstring()).second) found.push_back(m->ag);
        return true;
    });
    return found;
}

} // namespace

// The translation: the context of a subformula is the number of its world.
struct folnotation::translation {
    walkout w;
    // The digits of two worlds in a row, `low` and the one after it, where numbers of ten and
    // more were last written: a modality writes its world and the next, and a chain of them
    // moves on by one, so that counting up writes them.
    std::uint64_t low = 0;
    // Invariant: lowdigits spells low and highdigits spells low + 1, from these first values on.
    decimal lowdigits = decimal::zero(), highdigits = decimal::zero().next();

    using context = std::uint64_t;
    // The most that a world's name takes, which stampworld writes at `p` with no check for
    // room; it returns where the name ends.
    static constexpr std::size_t worldroom = 1 + decimal::room;
    char* stampworld(char* p, std::uint64_t at) {
        *p++ = 'X';
        if (at < 10) {
            *p++ = static_cast<char>('0' + at);
            return p;
        }
        // From low = 10, world 12 moves the pair to 11 and 12 by one count; a jump elsewhere
        // converts the number afresh. World 11, written next as the modality's own world, is then
        // still at hand.
        if (at == low + 2) {
            ++low;
            lowdigits = highdigits;
            highdigits.countup();
        } else if (at != low && at != low + 1) {
            low = at;
            lowdigits = decimal::of(at);
            highdigits = lowdigits.next();
        }
        return (at == low ? lowdigits : highdigits).stamp(p);
    }
    std::size_t open(const variable& v, context& at) {
        const std::string& name = v.name;
        // The same test as in writepredicate, repeated so that a plain name goes straight out.
        if (!name.empty() && charclass::lower(name[0]) && alphanumeric(name))
            w.out.put(name);
        else
            w.aside([&name](textout& out) { writepredicate(name, out); });
        char* p = w.out.reserve(worldroom + 2);
        *p++ = '(';
        p = stampworld(p, at);
        *p++ = ')';
        w.out.done(p);
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        w.out.put(c.op == op_true ? "$true" : "$false");
        return 0;
    }
    std::size_t open(const unary&, context&) {
        w.out.put("~ ");
        return 0;
    }
    std::size_t open(const binary&, context&) {
        w.out.put('(');
        return 1;
    }
    // Writes <a>p at world 0 as (?[X1]: (r_a(X0,X1) & p(X1))). Sibling modalities may both use X1,
    // as each quantifier binds it within its own parentheses.
    std::size_t open(const modal& m, context& at) {
        static constexpr piece box = makepiece("(!["), dia = makepiece("(?["),
                               bracket = makepiece("]: ("), relation = makepiece("]: (r_"),
                               implies = makepiece(") => "), conjoined = makepiece(") & ");
        const std::uint64_t inner = at + 1;
        const std::string& name = m.ag.getstring();
        std::string_view number = m.ag.number();
        // r_ and the number or the name, unless the name needs escapes.
        const bool plain =
            !number.empty() || (!name.empty() && letter(name[0]) && alphanumeric(name));
        char* p = w.out.reserve(2 * sizeof box.text + worldroom);
        p = stampworld(textout::stamp(p, m.op == op_box ? box : dia), inner);
        // The relation piece already ends in r_, so a bare number or name follows it; the bracket
        // piece leaves r_ to writerelation.
        w.out.done(textout::stamp(p, plain ? relation : bracket));
        if (plain)
            w.out.put(number.empty() ? std::string_view(name) : number);
        else
            w.aside([&m](textout& out) { writerelation(m.ag, out); });
        // Room is reserved anew because the name was put in between.
        p = w.out.reserve(2 * worldroom + 2 + sizeof implies.text);
        *p++ = '(';
        p = stampworld(p, at);
        *p++ = ',';
        p = stampworld(p, inner);
        w.out.done(textout::stamp(p, m.op == op_box ? implies : conjoined));
        // One parenthesis stands before the quantifier and one after its colon, and both close
        // after the operand.
        return 2;
    }
    context operand(const unary&, const context& at, const form&, int) { return at; }
    context operand(const binary&, const context& at, const form&, int) { return at; }
    context operand(const modal&, const context& at, const form&, int) { return at + 1; }
    void between(const binary& b, const context&) {
        // Indexed by logop, whose first three values, the constants and the negation, are not
        // binary.
        static constexpr piece connectives[] = {
            {}, {}, {}, makepiece(" & "), makepiece(" | "), makepiece(" => "), makepiece(" <=> ")};
        w.out.put(connectives[b.op]);
    }
    void close(std::size_t marks) { w.out.repeat(")", marks); }
};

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
        // For an agent a in a serial system this gives fof(serial_r_a, axiom, ![X]: ?[Y]:
        // r_a(X,Y)).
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
    // Named formulas count too, so an unnamed one after a single named one is formula_2.
    ++written;
    // Runs before the walk, which is handed release, because it reads the whole formula for its
    // agents.
    if (!next.logic->isK()) writeframe(f, out);
    out.put("fof(");
    if (next.name.empty()) {
        out.put("formula_");
        out.number(written);
    } else {
        tptpnotation::writename(next.name, out);
    }
    out.put(", conjecture, ![X0]: ");
    translation t{walkout(out)};
    // Starts at world 0, the X0 bound by the quantifier just written.
    walk(f, release, t, t.w, 0);
    out.put(").");
}

} // namespace modal
