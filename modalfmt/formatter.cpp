#include "formatter.h"

#include "commandline.h"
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

formatter::formatter(const commandline& settings, fdoutbuf& output, std::ostream& errors, int in)
    : writer(makewriter(settings.notation, writeroptions{settings.role})),
      sessions(findnotation(settings.from)->session), notationname(settings.notation),
      from(settings.from), nnf(settings.nnf), output(output), out(&output), formulas(&output),
      errors(errors), in(in) {
    output.limit(settings.maxoutput == 0 ? UINT64_MAX : settings.maxoutput);
    formulas.exceptions(std::ios::badbit);
}

int formatter::formatfile(const std::string& path) {
    if (path == "-") {
        if (stdinwindow)
            stdinwindow->restart();
        else
            stdinwindow = std::make_unique<sourcewindow>(in);
        return session(*stdinwindow, "<stdin>");
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errors << "modalfmt: " << path << ": " << std::strerror(errno) << "\n" << std::flush;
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

int formatter::session(sourcewindow& window, const std::string& name) {
    std::istream input(&window);
    // Whatever has been written goes out before the reader waits for more input. Error
    // messages are held until then too, so that a file with many errors costs a write per
    // block of them, not one for each.
    input.tie(&out);
    window.flushbeforeread(errors);
    const bool anyerror =
        sessions ? readcommands(input, window, name) : readformulas(input, window, name);
    checkoutput(output);
    if (!window.failure().empty()) {
        errors << "modalfmt: " << name << ": " << window.failure() << "\n" << std::flush;
        return unreadable;
    }
    return anyerror ? inputerror : 0;
}

// Each command learns at its end whether it had an error: the parser reports errors as it
// finds them, and then hands on the command, repaired, when its ; has been read.
bool formatter::readcommands(std::istream& input, sourcewindow& window, const std::string& name) {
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
        if (std::exchange(commandfailed, false)) return;
        switch (c.what) {
        case parser::command::kind::echo:
        case parser::command::kind::returning: write(std::move(*c.formula)); break;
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
bool formatter::readformulas(std::istream& input, sourcewindow& window, const std::string& name) {
    std::unique_ptr<formulareader> reader = makereader(from, input, name);
    bool anyerror = false;
    reader->onerror = [&](const readerror& e) {
        anyerror = true;
        // Input that ends because it could not be read is reported as that, once, after it.
        if (window.failure().empty()) report(window, name, e.at, e.message);
    };
    while (std::optional<formulareader::entry> e = reader->next()) {
        if (!writer->expresses(*e->logic)) {
            anyerror = true;
            report(window, name, e->at,
                   "the formula is meant in the logic " + e->logic->describe() +
                       ", which --to=" + notationname + " cannot say: write tptp, fol or json");
            continue;
        }
        writer->annotate(*e);
        write(std::move(e->formula));
    }
    return anyerror;
}

void formatter::report(sourcewindow& window, const std::string& name, textplace at,
                       const std::string& message) {
    errors << name << ':' << at.line << ':' << at.column << ": error: " << message << '\n'
           << window.quote(at.offset, at.column);
}

void formatter::write(form&& f) {
    // Shared, so that a normal form as large as nested equivalences make it costs no more
    // memory than its input: the writers write its tree all the same.
    if (nnf) f = f.sharednnf(1);
    try {
        writer->writeandrelease(std::move(f), formulas);
        formulas << '\n';
    } catch (const std::ios_base::failure&) {
        // The output has failed, which checkoutput reports.
    }
    checkoutput(output);
}

void formatter::checkoutput(const fdoutbuf& output) {
    if (output.overran())
        throw writeerror("the output would pass --max-output=" + std::to_string(output.limit()) +
                         " bytes; it stops there");
    if (output.failure() != 0)
        throw writeerror(std::string("write error: ") + std::strerror(output.failure()));
}
