#ifndef MODALREPL_PREFIXNOTATION_H
#define MODALREPL_PREFIXNOTATION_H

#include "notation.h"

#include <iosfwd>
#include <string_view>

namespace modal {

// The fully parenthesised prefix form that the session echoes: &( p, [ a ]( q ) ). A name
// that would read back as something else (TRUE and FALSE, which are the constants, and any
// name that is not a word) is quoted: 'TRUE', 'hello world', 'it\'s', with \' and \\ for the
// quote and the backslash and \xHH for a byte that is no printable character of UTF-8.
// Numbered agents are #3.
class prefixnotation : public notation {
    struct visitor;
    // Whether the names of the formula written next are known to be words.
    bool words = false;

  public:
    void annotate(const annotation& about) override { words = about.words; }

    // Whether `name` is written as it is, and writes it as an atom or an agent is written.
    static bool plainname(std::string_view name);
    static void writename(std::string_view name, textout& out);
    // Writes `text` between single quotes with the escapes above.
    static void quote(std::string_view text, textout& out);

  protected:
    void print(form& f, bool release, textout& out) override;
};

} // namespace modal

#endif
