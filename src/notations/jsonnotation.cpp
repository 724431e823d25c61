#include "jsonnotation.h"

#include "names.h"

#include <string_view>

namespace modal {

namespace {

// A JSON string, valid UTF-8 whatever the text: a byte that starts no character of UTF-8 is
// written as the low surrogate U+DC00 plus the byte, \udcHH, which no character is, so that
// a reader can tell it and give the byte back.
void quoted(std::string_view text, textout& out) {
    static const char hex[] = "0123456789abcdef";
    out.put('"');
    for (std::size_t i = 0; i < text.size();) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const std::size_t n = byte < 0x80 ? 1 : names::character(text.substr(i));
        if (text[i] == '"' || text[i] == '\\') {
            out.put('\\');
            out.put(text[i]);
        } else if (byte < 0x20 || byte == 0x7F) {
            out.put("\\u00");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 0xF]);
        } else if (n == 0) {
            out.put("\\udc");
            out.put(hex[byte >> 4]);
            out.put(hex[byte & 0xF]);
        } else {
            out.put(text.substr(i, n));
        }
        i += n == 0 ? 1 : n;
    }
    out.put('"');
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

struct jsonnotation::visitor : nocontext<visitor> {
    textout& out;

    explicit visitor(textout& o) : out(o) {}
    std::size_t open(const variable& v, context&) {
        out.put("{\"op\":\"var\",\"name\":");
        quoted(v.name, out);
        out.put('}');
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        out.put("{\"op\":\"");
        out.put(opname(c.op));
        out.put("\"}");
        return 0;
    }
    std::size_t open(const unary& u, context&) { return head(u.op); }
    std::size_t open(const binary& b, context&) { return head(b.op); }
    std::size_t open(const modal& m, context&) {
        out.put("{\"op\":\"");
        out.put(opname(m.op));
        out.put("\",\"agent\":");
        std::string_view number = agentnumber(m.ag);
        if (number.empty())
            quoted(m.ag.getstring(), out);
        else
            out.put(number);
        out.put(",\"args\":[");
        return 1;
    }
    std::size_t head(logop op) {
        out.put("{\"op\":\"");
        out.put(opname(op));
        out.put("\",\"args\":[");
        return 1;
    }
    void between(const binary&, const context&) { out.put(','); }
    void close(std::size_t marks) { out.repeat("]}", marks); }
};

void jsonnotation::annotate(const annotation& about) {
    next = about;
}

void jsonnotation::print(form& f, bool release, textout& out) {
    const bool named = !next.name.empty();
    const bool logical = !next.logic->isK();
    if (named || logical) {
        char separator = '{';
        if (named) {
            out.put("{\"name\":");
            quoted(next.name, out);
            out.put(",\"role\":");
            quoted(next.role, out);
            separator = ',';
        }
        if (logical) {
            out.put(separator);
            out.put("\"logic\":{\"all\":");
            quoted(next.logic->all.name, out);
            if (!next.logic->some.empty()) {
                out.put(",\"some\":");
                char between = '{';
                for (const auto& [who, system] : next.logic->some) {
                    out.put(between);
                    quoted(who.getstring(), out);
                    out.put(':');
                    quoted(system.name, out);
                    between = ',';
                }
                out.put('}');
            }
            out.put('}');
        }
        out.put(",\"formula\":");
    }
    visitor v(out);
    walk(f, release, v);
    if (named || logical) out.put('}');
}

} // namespace modal
