#ifndef MODALREPL_JSONREADER_H
#define MODALREPL_JSONREADER_H

#include "formulareader.h"
#include "scanner.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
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
    // An object being read: what its keys gave so far. Its operands are on `operands`, from
    // `first` on. A formula nested a million times deep has a million of them open: they are
    // small, and their strings are kept apart.
    struct object {
        textplace at;
        std::size_t first;
        // What "agent" gave, where hasagent.
        agent ag = agent::unindexed();
        // What "op" named: an index into the table of operators, or one of the values below.
        int op;
        bool hasname;
        bool hasagent;
        bool inargs;
    };
    // The strings of the object at the same place of `objects`, made only as far as an object
    // that has one: its "name" where hasname, and the name in "op" when it names no operator.
    struct strings {
        std::string name;
        std::string unknown;
    };
    // The objects being read are objects[0, depth): the others keep their storage for the
    // next ones.
    std::vector<object> objects;
    std::vector<strings> texts;
    std::size_t depth = 0;
    strings& textsof(std::size_t level) {
        if (texts.size() <= level) texts.resize(level + 1);
        return texts[level];
    }
    std::vector<form> operands;
    // What the outermost object gives of an annotated formula.
    std::optional<form> formula;
    std::optional<std::string> role;
    std::shared_ptr<const ::modal::logic> declared;

    // Takes white space. What modalfmt writes has none, and costs no call.
    void skipblank() {
        if (in.at(0) <= ' ') skipmore();
    }
    void skipmore();
    // Whether the text at position i is `text`: a literal, whose length the compiler knows.
    template <std::size_t n> bool looking(std::uint64_t i, const char (&text)[n]) {
        constexpr std::size_t length = n - 1;
        return in.at(i + length - 1) != scanner::end &&
               in.text(i + length).substr(i) == std::string_view(text, length);
    }
    // Whether the text at the front is `text`, which it takes if it is.
    template <std::size_t n> bool taken(const char (&text)[n]) {
        if (!looking(0, text)) return false;
        in.takeplain(n - 1);
        return true;
    }
    void expect(char c, const char* what);
    // Where the string at the front ends, its closing quote, when it has no escapes and no byte
    // that is not printable ASCII; 0 where it has or where no string is there.
    std::uint64_t plainend();
    std::string string();
    // The key at the front, which it takes with the ':' after it and the blanks after that:
    // most keys have no escapes, and are looked at where they stand. One that no object has
    // is put in `unknownkey`.
    int key();
    std::string unknownkey;
    // The codes of \uXXXX after the backslash at i, which it reads; returns the position after.
    std::uint64_t unicodeescape(std::uint64_t i, std::string& text, textplace at);
    std::shared_ptr<const ::modal::logic> logicvalue();
    // Opens an object, whose '{' is taken, on top of the others.
    void open(textplace at);
    // Room in `objects` for one more, out of the way of open(), which would otherwise save and
    // restore registers for it each time.
    [[gnu::noinline]] void deeper();
    // The values of "name" and "agent", put in o.
    void namevalue(object& o, std::string& name);
    void agentvalue(object& o);
    // What reading a part of an object gave: a value, after which a ',' or a '}' follows; an
    // object opened on top, right after its '{'; an operand of the object on top, read whole;
    // or the '{' of an operand of the object on top, taken. And, for read(), a ',' after a
    // value.
    enum class gave { value, fresh, operand, brace, key };
    // Reads one key of the object on top and its value.
    gave member();
    // Where the formula being read starts.
    textplace start;
    // After the '{' of the formula or of an operand: what modalfmt writes there
    // is taken at once, as far as it goes. A constant or a variable is read whole and put on
    // `operands`; an operator opens an object on top and is taken up to the '{' of its first
    // operand, or to the end of a modality's agent where its operands do not follow as written.
    // Anything else opens an object, and is read as any object.
    gave head();
    // The formula of the object on top, which it takes off with its operands.
    form close();
    // close() for an object that is no operator with its operands as it takes them: a variable,
    // or an error.
    form closeother(const object& o, std::size_t count);

  public:
    jsonreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
