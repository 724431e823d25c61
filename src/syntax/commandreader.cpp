#include "commandreader.h"

#include "parser.h"

#include <cstdint>
#include <limits>
#include <ostream>
#include <utility>

namespace modal {

// Each command learns at its end whether it had an error: the parser reports errors as it
// finds them, and then hands on the command, repaired, when its ; has been read.
bool readcommands(std::istream& input, const std::string& name,
                  const std::function<void(form* formula, bool failed, textplace end)>& command,
                  const std::function<void(const errorreport& e)>& error,
                  const std::function<bool(const errorreport& e)>& ignored,
                  const inputtext& usertext) {
    varstore<form> store;
    tokenizer tok(filereader(&input, name));
    // With oncommand and onerror set, and no trace, the parser has nothing to write.
    std::ostream nowhere(nullptr);
    parser p(tok, store, nowhere);
    // Recovery goes on to the end of the command however long it is, so that the commands
    // after a bad one are still read.
    p.patience = std::numeric_limits<std::uint32_t>::max();
    p.describeerrors = static_cast<bool>(usertext);
    bool commandfailed = false;
    bool anyerror = false;
    // Where the command being read starts, for the words of its errors.
    textplace commandstart{1, 1, 0};
    // After a comment that never ends, the command it started in ends as failed, and then
    // nothing more is read.
    enum { reading, incomment, over } where = reading;
    p.onerror = [&](const errorreport& e) {
        if (where != reading || (ignored && ignored(e))) return;
        // Each command gets a message for its first error; one that follows an earlier error
        // closely is taken for a consequence of it.
        const bool shown = e.what == errorreport::kind::undefined || !e.quiet || !commandfailed;
        commandfailed = true;
        anyerror = true;
        if (!shown) return;
        if (!usertext) return error(e);
        const wordederror w = inwords(e, commandstart, usertext);
        if (w.restiscomment) where = incomment;
        error(w.report);
    };
    p.oncommand = [&](const parser::command& c) {
        const textplace end{tok.tokenline(), tok.tokencolumn(), tok.tokenoffset()};
        commandstart = {end.line, end.column + 1, end.offset + 1};
        if (where == over) return;
        if (where == incomment) where = over;
        const bool failed = std::exchange(commandfailed, false);
        form* formula = nullptr;
        if (!failed) {
            switch (c.what) {
            case parser::command::kind::echo:
            case parser::command::kind::returning: formula = c.formula; break;
            case parser::command::kind::assignment:
                store.assign(std::string(c.name), *c.formula);
                break;
            case parser::command::kind::skipped: break;
            }
        }
        command(formula, failed, end);
    };
    p.parse(sym_Session);
    return anyerror;
}

} // namespace modal
