/*
 * Streams a model as one line of JSON, with no newline at the end. The worlds are written in index
 * order and the agents in the key order of the map, so equal models give equal text.
 */
#include "kripkemodel.h"

#include <ostream>

namespace modal {

namespace {

void writestring(std::ostream& out, const std::string& s) {
    out << '"';
    for (char c : s) {
        // Where char is signed, a byte of 0x80 or more would be negative and pass for a control
        // character below.
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\')
            out << '\\' << c;
        else if (u < 0x20) {
            static const char hex[] = "0123456789abcdef";
            out << "\\u00" << hex[u >> 4] << hex[u & 15];
        } else
            out << c;
    }
    out << '"';
}

} // namespace

void kripkemodel::writejson(std::ostream& out) const {
    out << "{\"worlds\":" << worlds << ",\"root\":" << root << ",\"true\":[";
    for (std::size_t w = 0; w < true_atoms.size(); ++w) {
        out << (w ? ",[" : "[");
        for (std::size_t i = 0; i < true_atoms[w].size(); ++i) {
            if (i) out << ',';
            writestring(out, true_atoms[w][i]);
        }
        out << ']';
    }
    out << "],\"edges\":{";
    bool first = true;
    for (const auto& [name, pairs] : edges) {
        if (!first) out << ',';
        first = false;
        writestring(out, name);
        out << ":[";
        for (std::size_t i = 0; i < pairs.size(); ++i)
            out << (i ? ",[" : "[") << pairs[i].first << ',' << pairs[i].second << ']';
        out << ']';
    }
    out << "}}";
}

} // namespace modal
