#ifndef MODALREPL_FORMULAREADER_H
#define MODALREPL_FORMULAREADER_H

#include "../formulas/agent.h"
#include "../formulas/annotation.h"
#include "../formulas/form.h"
#include "../input/utf8.h"
#include "precedenceparser.h"
#include "readerror.h"
#include "scanner.h"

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

    virtual ~formulareader() = default;

    // The next formula, or none at the end of the input.
    std::optional<entry> next();

  protected:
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
    // The agent that the modal language names by the number `digits`: "#" and its value
    // modulo 2^32, so that [3]p of every notation is one modality.
    static agent numbered(std::string_view digits);
};

} // namespace modal

#endif
