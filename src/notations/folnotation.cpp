#include "folnotation.h"

#include "../formulas/formwalk.h"
#include "../input/charclass.h"
#include "tptpnotation.h"

#include <charconv>
#include <ostream>
#include <sstream>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace modal {

namespace {

using charclass::digit;
using charclass::letter;

bool alphanumeric(std::string_view text) {
    for (char c : text)
        if (!letter(c) && !digit(c)) return false;
    return true;
}

// Unique to each name: after a _ comes either another _ or two hex digits.
void escape(std::string_view name, std::string& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    for (char c : name) {
        if (letter(c) || digit(c)) {
            out += c;
        } else if (c == '_') {
            out += "__";
        } else {
            const auto byte = static_cast<unsigned char>(c);
            out += '_';
            out += hex[byte >> 4];
            out += hex[byte & 15];
        }
    }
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

// A step of the walk: a formula to translate at world X`world`, or text to write.
struct step {
    const form* f; // null for text
    std::uint64_t world;
    std::string_view text;
};

// The translation, written into a string that goes out in large pieces.
class translation {
    std::ostream& out;
    std::string buffer;
    std::vector<step> todo;

    void flushsome() {
        if (buffer.size() >= 1 << 16) flush();
    }
    void world(std::uint64_t w) {
        char digits[24];
        buffer += 'X';
        buffer.append(digits, std::to_chars(digits, digits + sizeof digits, w).ptr);
    }
    void visit(const form& f, std::uint64_t w);

  public:
    explicit translation(std::ostream& o) : out(o) {}
    void text(std::string_view s) { buffer += s; }
    void run(const form& f, std::uint64_t w);
    void flush() {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
    }
};

// Writes what comes before the operands of `f` and leaves the rest on the stack, last first.
void translation::visit(const form& f, std::uint64_t w) {
    if (const variable* v = f.get<variable>()) {
        buffer += folnotation::predicate(v->name);
        buffer += '(';
        world(w);
        buffer += ')';
    } else if (const nullary* c = f.get<nullary>()) {
        buffer += c->op == op_true ? "$true" : "$false";
    } else if (const unary* u = f.get<unary>()) {
        buffer += "~ ";
        todo.push_back({&u->sub, w, {}});
    } else if (const binary* b = f.get<binary>()) {
        buffer += '(';
        todo.push_back({nullptr, 0, ")"});
        todo.push_back({&b->right, w, {}});
        switch (b->op) {
        case op_and: todo.push_back({nullptr, 0, " & "}); break;
        case op_or: todo.push_back({nullptr, 0, " | "}); break;
        case op_imp: todo.push_back({nullptr, 0, " => "}); break;
        default: todo.push_back({nullptr, 0, " <=> "}); break;
        }
        todo.push_back({&b->left, w, {}});
    } else if (const modal* m = f.get<modal>()) {
        const bool box = m->op == op_box;
        buffer += box ? "(![" : "(?[";
        world(w + 1);
        buffer += "]: (";
        buffer += folnotation::relation(m->ag);
        buffer += '(';
        world(w);
        buffer += ',';
        world(w + 1);
        buffer += box ? ") => " : ") & ";
        todo.push_back({nullptr, 0, "))"});
        todo.push_back({&m->sub, w + 1, {}});
    } else {
        throw std::logic_error("dont know");
    }
}

void translation::run(const form& top, std::uint64_t w) {
    todo.push_back({&top, w, {}});
    while (!todo.empty()) {
        const step s = todo.back();
        todo.pop_back();
        if (s.f)
            visit(*s.f, s.world);
        else
            buffer += s.text;
        flushsome();
    }
}

} // namespace

std::string folnotation::predicate(const std::string& variable) {
    if (!variable.empty() && charclass::lower(variable[0]) && alphanumeric(variable))
        return variable;
    std::string name = "p_";
    escape(variable, name);
    return name;
}

std::string folnotation::relation(const agent& a) {
    const std::string& name = a.getstring();
    std::string_view number = a.number();
    std::string functor = "r_";
    if (!number.empty())
        functor += number;
    else if (!name.empty() && letter(name[0]) && alphanumeric(name))
        functor += name;
    else {
        functor += '_';
        escape(name, functor);
    }
    return functor;
}

void folnotation::annotate(const annotation& about) {
    next = about;
}

void folnotation::writeframe(const form& f, std::ostream& out) const {
    for (const agent& a : agentsof(f)) {
        const modalsystem& system = next.logic->of(a);
        const std::string r = relation(a);
        for (const framecondition& c : frameconditions) {
            if (!system.has(c.which)) continue;
            out << "fof(" << c.name << '_' << r << ", axiom, ";
            for (char ch : c.formula)
                if (ch == 'R')
                    out << r;
                else
                    out << ch;
            out << ").\n";
        }
    }
}

void folnotation::write(const form& f, std::ostream& out) {
    ++written;
    if (!next.logic->isK()) writeframe(f, out);
    std::ostringstream head;
    head << "fof(";
    if (next.name.empty())
        head << "formula_" << written;
    else
        tptpnotation::writename(next.name, head);
    head << ", conjecture, ![X0]: ";
    translation t(out);
    t.text(head.str());
    t.run(f, 0);
    t.text(").");
    t.flush();
}

} // namespace modal
