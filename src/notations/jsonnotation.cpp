#include "jsonnotation.h"

#include <ostream>
#include <string_view>

namespace modal {

namespace {

void quoted(std::string_view text, std::ostream& out) {
    static const char hex[] = "0123456789abcdef";
    out << '"';
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (byte < 0x20)
            out << "\\u00" << hex[byte >> 4] << hex[byte & 0xF];
        else
            out << c;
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

void jsonnotation::annotate(const std::string& name, const std::string& role) {
    nextname = name;
    nextrole = role;
}

void jsonnotation::write(const form& f, std::ostream& out) {
    if (!nextname.empty()) {
        out << "{\"name\":";
        quoted(nextname, out);
        out << ",\"role\":";
        quoted(nextrole, out);
        out << ",\"formula\":";
    }
    visitor v{out};
    walker.walk(f, v, {});
    if (!nextname.empty()) out << '}';
}

} // namespace modal
