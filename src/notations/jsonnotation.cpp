#include "jsonnotation.h"

#include "names.h"
#include "widepiece.h"

#include <iterator>
#include <string_view>

namespace modal {

namespace {

// A JSON string, valid UTF-8 whatever the text: a byte that starts no character of UTF-8 is
// written as the low surrogate U+DC00 plus the byte, \udcHH, which no character is, so that
// a reader can tell it and give the byte back.
void quoted(std::string_view text, textout& out) {
    names::quote(text, out, [](std::string_view rest, textout& o) -> std::size_t {
        static const char hex[] = "0123456789abcdef";
        const auto byte = static_cast<unsigned char>(rest[0]);
        const std::size_t n = byte < 0x80 ? 1 : names::character(rest);
        if (byte == '"' || byte == '\\') {
            o.put('\\');
            o.put(rest[0]);
        } else if (byte < 0x20 || byte == 0x7F) {
            o.put("\\u00");
            o.put(hex[byte >> 4]);
            o.put(hex[byte & 0xF]);
        } else if (n == 0) {
            o.put("\\udc");
            o.put(hex[byte >> 4]);
            o.put(hex[byte & 0xF]);
            return 1;
        } else {
            o.put(rest.substr(0, n));
        }
        return n;
    });
}

// What stands before the operands of each operator, and the whole of a constant, by operator
// in the order of logop; a modality's agent comes between its two parts.
constexpr std::string_view heads[] = {
    "{\"op\":\"false\"}",           "{\"op\":\"true\"}",          "{\"op\":\"not\",\"args\":[",
    "{\"op\":\"and\",\"args\":[",   "{\"op\":\"or\",\"args\":[",  "{\"op\":\"imp\",\"args\":[",
    "{\"op\":\"equiv\",\"args\":[", "{\"op\":\"box\",\"agent\":", "{\"op\":\"dia\",\"agent\":"};
static_assert(std::size(heads) == op_dia + 1);
constexpr auto headpieces = widepieces<3>(heads);

} // namespace

struct jsonnotation::visitor : nocontext<visitor> {
    static constexpr bool onemark = true;
    walkout w;
    // Whether the names are known to be words, which need no escape.
    bool words;

    visitor(textout& o, bool w) : w(o), words(w) {}
    void string(std::string_view text) {
        w.quoted(text, words || names::plainquoted(text), quoted);
    }
    std::size_t open(const variable& v, context&) {
        if (words || names::plainquoted(v.name)) {
            w.out.put("{\"op\":\"var\",\"name\":\"");
            w.out.put(v.name);
            w.out.put("\"}");
            return 0;
        }
        w.out.put("{\"op\":\"var\",\"name\":");
        string(v.name);
        w.out.put('}');
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        headpieces[c.op].write(w.out);
        return 0;
    }
    std::size_t open(const unary& u, context&) { return head(u.op); }
    std::size_t open(const binary& b, context&) { return head(b.op); }
    std::size_t open(const modal& m, context&) {
        headpieces[m.op].write(w.out);
        std::string_view number = m.ag.number();
        if (number.empty())
            string(m.ag.getstring());
        else
            w.out.put(number);
        w.out.put(",\"args\":[");
        return 1;
    }
    std::size_t head(logop op) {
        headpieces[op].write(w.out);
        return 1;
    }
    void between(const binary&, const context&) { w.out.put(','); }
    void close(std::size_t marks) { w.out.repeat("]}", marks); }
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
    visitor v(out, next.words);
    walk(f, release, v, v.w);
    if (named || logical) out.put('}');
}

} // namespace modal
