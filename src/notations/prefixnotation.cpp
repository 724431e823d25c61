#include "prefixnotation.h"

#include "names.h"

#include <ostream>

namespace modal {

namespace {

// Whether every name of `f` is written as it is, as the form's own printer writes them.
bool plainnames(const form& f) {
    return eachnode(f, [](const form& g) {
        if (const variable* v = g.get<variable>()) return prefixnotation::plainname(v->name);
        if (const modal* m = g.get<modal>()) {
            const std::string& name = m->ag.getstring();
            return prefixnotation::plainname(name) || !agent::number(name).empty();
        }
        return true;
    });
}

} // namespace

// The form's own printer, with the names that it would not write as they are quoted.
struct prefixnotation::visitor : nocontext<visitor> {
    textout& out;

    explicit visitor(textout& o) : out(o) {}
    std::size_t open(const variable& v, context&) {
        writename(v.name, out);
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        out.put(getcstring(c.op));
        return 0;
    }
    std::size_t open(const unary& u, context&) { return connective(u.op); }
    std::size_t open(const binary& b, context&) { return connective(b.op); }
    std::size_t open(const modal& m, context&) {
        out.put(m.op == op_box ? "[ " : "< ");
        const std::string& name = m.ag.getstring();
        if (m.ag.number().empty())
            writename(name, out);
        else
            out.put(name);
        out.put(m.op == op_box ? " ]( " : " >( ");
        return 1;
    }
    std::size_t connective(logop op) {
        out.put(getcstring(op));
        out.put("( ");
        return 1;
    }
    void between(const binary&, const context&) { out.put(", "); }
    void close(std::size_t marks) { out.repeat(" )", marks); }
};

bool prefixnotation::plainname(std::string_view name) {
    return names::word(name) && name != "TRUE" && name != "FALSE";
}

void prefixnotation::quote(std::string_view text, textout& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out.put('\'');
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out.put("\\x");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 15]);
            ++i;
            continue;
        }
        if (text[i] == '\'' || text[i] == '\\') out.put('\\');
        out.put(text.substr(i, n));
        i += n;
    }
    out.put('\'');
}

void prefixnotation::writename(std::string_view name, textout& out) {
    if (plainname(name))
        out.put(name);
    else
        quote(name, out);
}

// The names of a session's formulas are words, and a reader says whether those of its formula are.
void prefixnotation::print(form& f, bool release, textout& out) {
    if ((release && words) || plainnames(f)) {
        f.writeprefix(out, release);
        return;
    }
    visitor v(out);
    walk(f, release, v);
}

} // namespace modal
