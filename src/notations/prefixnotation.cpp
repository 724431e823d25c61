#include "prefixnotation.h"

#include "names.h"

#include <ostream>
#include <vector>

namespace modal {

namespace {

// Whether every name of `f` is written as it is, as the form's own printer writes them.
bool plainnames(const form& f) {
    return eachnode(f, [](const form& g) {
        if (const variable* v = g.get<variable>()) return prefixnotation::plainname(v->name);
        if (const modal* m = g.get<modal>()) {
            const std::string& name = m->ag.getstring();
            return prefixnotation::plainname(name) || !names::number(name).empty();
        }
        return true;
    });
}

} // namespace

struct prefixnotation::visitor {
    std::ostream& out;

    void open(const form& f, nothing&) {
        if (const variable* v = f.get<variable>()) {
            writename(v->name, out);
        } else if (const nullary* c = f.get<nullary>()) {
            out << c->op;
        } else if (const unary* u = f.get<unary>()) {
            out << u->op << "( ";
        } else if (const binary* b = f.get<binary>()) {
            out << b->op << "( ";
        } else if (const modal* m = f.get<modal>()) {
            out << (m->op == op_box ? "[ " : "< ");
            const std::string& name = m->ag.getstring();
            if (names::number(name).empty())
                writename(name, out);
            else
                out << name;
            out << (m->op == op_box ? " ]( " : " >( ");
        }
    }
    nothing operand(const form&, const nothing&, const form&, int) { return {}; }
    void between(const form&, const nothing&) { out << ", "; }
    void close(const form& f, const nothing&) {
        if (!f.get<variable>() && !f.get<nullary>()) out << " )";
    }
};

bool prefixnotation::plainname(std::string_view name) {
    return names::word(name) && name != "TRUE" && name != "FALSE";
}

void prefixnotation::quote(std::string_view text, std::ostream& out) {
    constexpr char hex[] = "0123456789ABCDEF";
    out << '\'';
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t n = names::character(text.substr(i));
        if (n == 0) {
            const auto byte = static_cast<unsigned char>(text[i]);
            out << "\\x" << hex[byte >> 4] << hex[byte & 15];
            ++i;
            continue;
        }
        if (text[i] == '\'' || text[i] == '\\') out << '\\';
        out << text.substr(i, n);
        i += n;
    }
    out << '\'';
}

void prefixnotation::writename(std::string_view name, std::ostream& out) {
    if (plainname(name))
        out << name;
    else
        quote(name, out);
}

void prefixnotation::write(const form& f, std::ostream& out) {
    if (plainnames(f)) {
        f.printprefix(out);
        return;
    }
    visitor v{out};
    walker.walk(f, v, {});
}

void prefixnotation::writeandrelease(form&& f, std::ostream& out) {
    if (words || plainnames(f)) {
        std::move(f).printprefixandrelease(out);
        return;
    }
    form last(std::move(f));
    write(last, out);
}

} // namespace modal
