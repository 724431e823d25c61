#ifndef MODALREPL_JSONREADER_H
#define MODALREPL_JSONREADER_H

#include "formulareader.h"
#include "scanner.h"

#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace modal {

// What modalfmt --to=json writes: one JSON value per formula, an object with the operator's
// name under "op" and the operands under "args", a variable's "name" and a modality's "agent"
// (a number for a numbered agent, a string for a named one), and for a formula that its input
// named or meant in a logic other than K, the object {"name":..., "role":..., "logic":...,
// "formula":...}. The keys of an object may come in any order. A string's \udcHH, which no
// character is, is the byte HH that was no character of UTF-8 where it was written.
//
// The nesting is kept on a stack of the reader's own, so that it is limited by memory alone.
class jsonreader : public formulareader {
    scanner in;
    // An object being read: what its keys gave so far.
    struct object {
        textplace at;
        std::string op;
        std::optional<std::string> name;
        std::optional<agent> ag;
        std::vector<form> args;
        bool inargs = false;
        std::optional<form> formula;
        std::optional<std::string> role;
        std::shared_ptr<const ::modal::logic> declared;
    };
    std::vector<object> objects;

    void skipblank();
    void expect(char c, const char* what);
    std::string string();
    // The key at the front, which it takes with the ':' after it: most keys have no escapes,
    // and are looked at where they stand.
    std::string key();
    // The codes of \uXXXX after the backslash at i, which it reads; returns the position after.
    std::uint64_t unicodeescape(std::uint64_t i, std::string& text, textplace at);
    std::shared_ptr<const ::modal::logic> logicvalue();
    // Reads one key of the object on top and its value; true if the value is an object that
    // has been opened on top of it.
    bool member();
    // The formula of the object on top, which it takes off.
    form close();

  public:
    jsonreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
