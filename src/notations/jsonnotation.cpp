#include "jsonnotation.h"

#include "names.h"

#include <ostream>
#include <string_view>

namespace modal {

namespace {

// A JSON string, valid UTF-8 whatever the text: a byte that starts no character of UTF-8 is
// written as the low surrogate U+DC00 plus the byte, \udcHH, which no character is, so that
// a reader can tell it and give the byte back.
void quoted(std::string_view text, std::ostream& out) {
    static const char hex[] = "0123456789abcdef";
    out << '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t n = byte < 0x80 ? 1 : names::character(text.substr(i));
        if (text[i] == '"' || text[i] == '\\')
            out << '\\' << text[i];
        else if (byte < 0x20 || byte == 0x7F)
            out << "\\u00" << hex[byte >> 4] << hex[byte & 0xF];
        else if (n == 0)
            out << "\\udc" << hex[byte >> 4] << hex[byte & 0xF];
        else
            out << text.substr(i, n);
        i += n == 0 ? 1 : n;
    }
    out << '"';
}

std::string_view opname(logop op) {
    switch (op) {
    case op_false: return "false";
    case op_true: return "true";
    case op_not: return "not";
    case op_and: return "and";
    case op_or: return "or";
    case op_imp: return "imp";
    case op_equiv: return "equiv";
    case op_box: return "box";
    case op_dia: return "dia";
    }
    return "unknown";
}

} // namespace

struct jsonnotation::visitor {
    std::ostream& out;

    void open(const form& f, nothing&) {
        if (const variable* v = f.get<variable>()) {
            out << "{\"op\":\"var\",\"name\":";
            quoted(v->name, out);
            out << '}';
            return;
        }
        if (const nullary* c = f.get<nullary>()) {
            out << "{\"op\":\"" << opname(c->op) << "\"}";
            return;
        }
        const unary* u = f.get<unary>();
        const binary* b = f.get<binary>();
        const modal* m = f.get<modal>();
        out << "{\"op\":\"" << opname(u ? u->op : b ? b->op : m->op) << '"';
        if (m) {
            out << ",\"agent\":";
            std::string_view number = agentnumber(m->ag);
            if (number.empty())
                quoted(m->ag.getstring(), out);
            else
                out << number;
        }
        out << ",\"args\":[";
    }
    nothing operand(const form&, const nothing&, const form&, int) { return {}; }
    void between(const form&, const nothing&) { out << ','; }
    void close(const form& f, const nothing&) {
        if (!f.get<variable>() && !f.get<nullary>()) out << "]}";
    }
};

void jsonnotation::annotate(const annotation& about) {
    next = about;
}

void jsonnotation::write(const form& f, std::ostream& out) {
    const bool named = !next.name.empty();
    const bool logical = !next.logic->isK();
    if (named || logical) {
        char separator = '{';
        if (named) {
            out << "{\"name\":";
            quoted(next.name, out);
            out << ",\"role\":";
            quoted(next.role, out);
            separator = ',';
        }
        if (logical) {
            out << separator << "\"logic\":{\"all\":";
            quoted(next.logic->all.name, out);
            if (!next.logic->some.empty()) {
                out << ",\"some\":";
                char between = '{';
                for (const auto& [who, system] : next.logic->some) {
                    out << between;
                    quoted(who.getstring(), out);
                    out << ':';
                    quoted(system.name, out);
                    between = ',';
                }
                out << '}';
            }
            out << '}';
        }
        out << ",\"formula\":";
    }
    visitor v{out};
    walker.walk(f, v, {});
    if (named || logical) out << '}';
}

} // namespace modal
