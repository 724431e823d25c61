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
                  const std::function<bool(const errorreport& e)>& ignored) {
    varstore<form> store;
    tokenizer tok(filereader(&input, name));
    // With oncommand and onerror set, and no trace, the parser has nothing to write.
    std::ostream nowhere(nullptr);
    parser p(tok, store, nowhere);
    // Recovery goes on to the end of the command however long it is, so that the commands
    // after a bad one are still read.
    p.patience = std::numeric_limits<std::uint32_t>::max();
    bool commandfailed = false;
    bool anyerror = false;
    p.onerror = [&](const errorreport& e) {
        if (ignored && ignored(e)) return;
        // Each command gets a message for its first error; one that follows an earlier error
        // closely is taken for a consequence of it.
        const bool shown = e.what == errorreport::kind::undefined || !e.quiet || !commandfailed;
        commandfailed = true;
        anyerror = true;
        if (shown) error(e);
    };
    p.oncommand = [&](const parser::command& c) {
        const textplace end{tok.tokenline(), tok.tokencolumn(), tok.tokenoffset()};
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
