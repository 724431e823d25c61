#include "formulainput.h"

#include "readers/notationtable.h"
#include "syntax/commandreader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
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

bool formulainput::readcommands(std::istream& input, sourcewindow& window,
                                const std::string& name) {
    return ::modal::readcommands(
        input, name,
        [&](form* f, bool failed, textplace) {
            if (failed)
                rejected(name);
            else if (f)
                take(formulareader::entry(std::move(*f), {}), name, false);
        },
        [&](const errorreport& e) {
            report(window, name, {e.line, e.column, e.offset}, e.message);
        },
        // Input that ends because it could not be read is reported as that, once, after it.
        [&](const errorreport& e) {
            return !window.failure().empty() && e.offending && e.offending->type == sym_EOF;
        });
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
