#ifndef MODALREPL_FORMULAREADER_H
#define MODALREPL_FORMULAREADER_H

#include "../formulas/agent.h"
#include "../formulas/annotation.h"
#include "../formulas/form.h"
#include "../input/utf8.h"
#include "../notations/names.h"
#include "precedenceparser.h"
#include "readerror.h"
#include "scanner.h"

#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace modal {

// Reads the formulas of one input in a notation of its own, one formula at a time: only the
// formula being read is held, however long the input is. A formula with an error is reported
// and passed over, and reading goes on after it.
class formulareader {
  public:
    // A formula and what its input says of it.
    struct entry : annotation {
        form formula;

        entry(form f, annotation about) : annotation(std::move(about)), formula(std::move(f)) {}
    };

    // Called once for each formula with an error; without it, errors are passed over quietly.
    std::function<void(const readerror&)> onerror;

    formulareader();
    virtual ~formulareader() = default;

    // The next formula, or none at the end of the input.
    std::optional<entry> next();

  private:
    // The first characters of the keywords: most names start with none, and are not looked at
    // further.
    std::array<bool, 256> keywordstart{};
    // The agents of the small numbers, made when first met: an input numbers a few agents
    // many times, and each is then looked up in the table of names once.
    std::array<std::optional<agent>, 64> smallnumbers;

  protected:
    // Whether every name of the formula being read is a word of the modal language and none of
    // its keywords (annotation::words), which next() says of it: a reader that makes a name
    // checks it where its text is at hand, which costs less than a walk of the tree after.
    bool words = true;
    // For a name that the notation read as a word (a letter, then letters, digits and _).
    void wordname(std::string_view word) {
        if (words && keywordstart[static_cast<unsigned char>(word[0])] && keyword(word))
            words = false;
    }
    // For a name from a quoted piece or a string, which may be anything.
    void anyname(std::string_view name) {
        if (words && (!names::word(name) ||
                      (keywordstart[static_cast<unsigned char>(name[0])] && keyword(name))))
            words = false;
    }
    // Whether the modal language reads the word as something else than a name.
    static bool keyword(std::string_view word);

    // The next formula, none at the end of the input; throws a readerror at the first error.
    virtual std::optional<entry> read() = 0;
    // After an error: passes over what is left of the formula that had it.
    virtual void skipformula() = 0;

    // The formula that `parser` has read, which the token at `at` named by `ending` ends.
    static entry finished(precedenceparser& parser, textplace at, std::string_view ending);
    [[noreturn]] static void fail(std::string message, textplace at);
    // Fails on the character at the front of `in`, which no token of the notation starts with.
    [[noreturn]] static void unexpected(scanner& in);
    // The length of the character at position i of `in`, which is at `at`, in a piece of
    // text that a formula takes a name from: such a piece holds printable characters alone,
    // UTF-8 beyond ASCII, so that every writer can write what comes of it. Fails on a control
    // byte or a byte that is not UTF-8, naming the piece as `where`.
    static std::uint64_t printable(scanner& in, std::uint64_t i, textplace at,
                                   std::string_view where);
    // The length of the UTF-8 character at position i of `in`, as printable does, but for a
    // piece of text in which control bytes are allowed or have been ruled out.
    static std::uint64_t utf8character(scanner& in, std::uint64_t i, textplace at,
                                       std::string_view where);
    // The value of the hexadecimal digit c, or -1 where c is none.
    static int hexdigit(int c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }
    // In a notation of one formula a line, which goes on over a line end while the formula is
    // incomplete: takes the blanks and line ends at the front, and returns true where what
    // `parser` holds ends there, at a line end or at the end of the input. `ended` is then the
    // formula, or none at the end of an input with no more formulas.
    static bool linespace(scanner& in, precedenceparser& parser, std::optional<entry>& ended) {
        static constexpr filereader::charset blanks = scanner::charsetof(scanner::blank);
        for (;;) {
            const int c = in.at(0);
            if (c == '\n') {
                if (parser.complete()) {
                    ended = finished(parser, in.place(), "the end of the line");
                    in.take(1);
                    return true;
                }
                in.take(1);
            } else if (c == scanner::end) {
                if (!parser.empty()) ended = finished(parser, in.place(), "the end of the input");
                return true;
            } else if (scanner::blank(static_cast<char>(c))) {
                in.takeplain(in.runend(1, blanks));
            } else {
                return false;
            }
        }
    }
    // Takes the characters at the front up to the first that is not in `inside`, and that one.
    static void skippast(scanner& in, const filereader::charset& inside) {
        in.takeplain(in.runend(0, inside));
        if (in.at(0) != scanner::end) in.take(1);
    }
    // The agent that the modal language names by the number `digits`: "#" and its value
    // modulo 2^32, so that [3]p of every notation is one modality.
    agent numbered(std::string_view digits);
};

} // namespace modal

#endif
