#include "formulainput.h"

#include "readers/notationtable.h"
#include "syntax/parser.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <limits>
#include <optional>
#include <unistd.h>
#include <utility>

using namespace modal;

formulainput::formulainput(const std::string& program, const std::string& from, fdoutbuf& output,
                           std::ostream& errors, int in)
    : output(output), out(&output), errors(errors), program(program),
      sessions(findnotation(from)->session), from(from), in(in) {}

int formulainput::readfile(const std::string& path) {
    if (path == "-") {
        if (stdinwindow)
            stdinwindow->restart();
        else
            stdinwindow = std::make_unique<sourcewindow>(in);
        return session(*stdinwindow, "<stdin>");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errors << program << ": " << path << ": " << std::strerror(errno) << "\n" << std::flush;
        return unreadable;
    }
    int status;
    {
        sourcewindow window(fd);
        status = session(window, path);
    }
    ::close(fd);
    return status;
}

int formulainput::session(sourcewindow& window, const std::string& name) {
    std::istream input(&window);
    // Whatever has been written goes out before the reader waits for more input. Error
    // messages are held until then too, so that a file with many errors costs a write per
    // block of them, not one for each.
    input.tie(&out);
    window.flushbeforeread(errors);
    const bool anyerror =
        sessions ? readcommands(input, window, name) : readformulas(input, window, name);
    endfile(name);
    checkoutput(output);
    if (!window.failure().empty()) {
        errors << program << ": " << name << ": " << window.failure() << "\n" << std::flush;
        return unreadable;
    }
    return anyerror ? inputerror : 0;
}

// Each command learns at its end whether it had an error: the parser reports errors as it
// finds them, and then hands on the command, repaired, when its ; has been read.
bool formulainput::readcommands(std::istream& input, sourcewindow& window,
                                const std::string& name) {
    varstore<form> store;
    tokenizer tok(filereader(&input, name));
    parser p(tok, store, out);
    // Recovery goes on to the end of the command however long it is, so that the commands
    // after a bad one are still read.
    p.patience = std::numeric_limits<std::uint32_t>::max();
    bool commandfailed = false;
    bool anyerror = false;
    p.onerror = [&](const errorreport& e) {
        // Input that ends because it could not be read is reported as that, once, after it.
        if (!window.failure().empty() && e.offending && e.offending->type == sym_EOF) return;
        // Each command gets a message for its first error; one that follows an earlier error
        // closely is taken for a consequence of it.
        const bool shown = e.what == errorreport::kind::undefined || !e.quiet || !commandfailed;
        commandfailed = true;
        anyerror = true;
        if (shown) report(window, name, {e.line, e.column, e.offset}, e.message);
    };
    p.oncommand = [&](const parser::command& c) {
        if (std::exchange(commandfailed, false)) {
            rejected(name);
            return;
        }
        switch (c.what) {
        case parser::command::kind::echo:
        case parser::command::kind::returning:
            take(formulareader::entry(std::move(*c.formula), {}), name, false);
            break;
        case parser::command::kind::assignment:
            store.assign(std::string(c.name), *c.formula);
            break;
        case parser::command::kind::skipped: break;
        }
    };
    p.parse(sym_Session);
    return anyerror;
}

// A reader reports a formula's error and passes the formula over itself: what it hands on
// has none.
bool formulainput::readformulas(std::istream& input, sourcewindow& window,
                                const std::string& name) {
    std::unique_ptr<formulareader> reader = makereader(from, input, name);
    bool anyerror = false;
    reader->onerror = [&](const readerror& e) {
        anyerror = true;
        rejected(name);
        // Input that ends because it could not be read is reported as that, once, after it.
        if (window.failure().empty()) report(window, name, e.at, e.message);
    };
    while (std::optional<formulareader::entry> e = reader->next()) {
        const textplace at = e->at;
        const std::string problem = take(std::move(*e), name, true);
        if (!problem.empty()) {
            anyerror = true;
            report(window, name, at, problem);
        }
    }
    return anyerror;
}

void formulainput::report(sourcewindow& window, const std::string& name, textplace at,
                          const std::string& message) {
    errors << name << ':' << at.line << ':' << at.column << ": error: " << message << '\n'
           << window.quote(at.offset, at.column);
}

void formulainput::checkoutput(const fdoutbuf& output) {
    if (output.overran())
        throw writeerror("the output would pass --max-output=" + std::to_string(output.limit()) +
                         " bytes; it stops there");
    if (output.failure() != 0)
        throw writeerror(std::string("write error: ") + std::strerror(output.failure()));
}
