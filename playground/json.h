#ifndef MODALREPL_PLAYGROUND_JSON_H
#define MODALREPL_PLAYGROUND_JSON_H

#include <cstdint>
#include <string>
#include <string_view>

// The few pieces of JSON that the page reads, appended to one string.
namespace json {

// A string literal. Bytes from 0x80 up are passed on: the page decodes the text as UTF-8.
inline void appendstring(std::string& out, std::string_view s) {
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (char c : s) {
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\t': out += "\\t"; break;
        case '\r': out += "\\r"; break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                out += "\\u00";
                out += hex[static_cast<unsigned char>(c) >> 4];
                out += hex[static_cast<unsigned char>(c) & 15];
            } else {
                out += c;
            }
        }
    }
    out += '"';
}

inline void appendnumber(std::string& out, std::uint64_t n) {
    out += std::to_string(n);
}

inline void appendbool(std::string& out, bool b) {
    out += b ? "true" : "false";
}

// `"key":`, preceded by a comma unless it is the first member.
inline void appendkey(std::string& out, std::string_view key, bool first = false) {
    if (!first) out += ',';
    appendstring(out, key);
    out += ':';
}

} // namespace json

#endif
