/*
 * Turns each input into formulas for take() and writes the errors found on the way as messages
 * with a place. readfile() settles the notation and opens a window on the text; session() then
 * runs either the command reader or a formula reader over it, both of which feed take() and
 * report(). The window is shared by reading and reporting, since it also supplies the quoted line
 * of an error. A failing output leaves by exception as writeerror, which guarded() turns into a
 * message and status 1.
 */
#include "formulainput.h"

#include "readers/notationtable.h"
#include "syntax/commandreader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <istream>
#include <optional>
#include <string_view>
#include <unistd.h>
#include <utility>

using namespace modal;

namespace {

// The start of a file, for the notation it looks like: at most a line of it.
std::string firstline(const std::string& path) {
    // Reads at most 256 bytes, so a longer line comes back cut. A file that cannot be opened or
    // read gives "", and the failure is left for readfile()'s own open to report.
    char buffer[256];
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return {};
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, 0);
    ::close(fd);
    std::string line(buffer, n > 0 ? static_cast<std::size_t>(n) : 0);
    return line.substr(0, line.find('\n'));
}

// The notation that a file's name or its first line suggests, or empty.
std::string suggested(const std::string& path, const std::string& line) {
    // The order decides: the LWB heading beats the file's name, and the name beats every other
    // start of the line. Only blanks and tabs are skipped, so "  begin" gives intohylo.
    std::string_view start = line;
    while (!start.empty() && (start[0] == ' ' || start[0] == '\t'))
        start.remove_prefix(1);
    if (start.starts_with("benchmark formulas")) return "lwb";
    if (const notationrow* row = notationoffile(path)) return std::string(row->name);
    for (std::string_view keyword : {"tff(", "thf(", "fof(", "%"})
        if (start.starts_with(keyword)) return "tptp";
    if (start.starts_with("begin") || start.starts_with("signature")) return "intohylo";
    if (start.starts_with("{\"")) return "json";
    for (std::string_view head : {"&( ", "|( ", "->( ", "<->( ", "~( ", "[ ", "< "})
        if (start.starts_with(head)) return "prefix";
    return {};
}

} // namespace

formulainput::formulainput(const std::string& program, const std::string& from, fdoutbuf& output,
                           std::ostream& errors, int in, bool byname)
    : output(output), out(&output), errors(errors), program(program), from(from), byname(byname),
      in(in) {}

int formulainput::readfile(const std::string& path) {
    if (path == "-") {
        // A second "-" reuses the window, because a new one would lose whatever the first had
        // already buffered from the descriptor.
        if (stdinwindow)
            stdinwindow->restart();
        else
            stdinwindow = std::make_unique<sourcewindow>(in);
        return session(*stdinwindow, "<stdin>", from);
    }
    const std::string line = firstline(path);
    std::string notation = byname ? suggested(path, line) : "";
    if (notation.empty()) notation = from;
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        errors << program << ": " << path << ": " << std::strerror(errno) << "\n" << std::flush;
        return unreadable;
    }
    int status;
    {
        // The inner block ends the window's life before the descriptor it reads from is closed.
        sourcewindow window(fd);
        status = session(window, path, notation);
    }
    ::close(fd);
    if (status == inputerror) {
        // A file that fails in one notation may be in another.
        const std::string other = suggested(path, line);
        // With `byname` a suggestion has already been followed, so `other` equals `notation` and
        // no note appears; the note is for files read in a fixed notation.
        if (!other.empty() && other != notation)
            errors << program << ": " << path << ": note: read as " << notation
                   << ", but the file looks like " << other << " (try --from=" << other << ")\n"
                   << std::flush;
    }
    return status;
}

int formulainput::session(sourcewindow& window, const std::string& name,
                          const std::string& notation) {
    std::istream input(&window);
    // Whatever has been written goes out before the reader waits for more input. Error
    // messages are held until then too, so that a file with many errors costs a write per
    // block of them, not one for each.
    input.tie(&out);
    window.flushbeforeread(errors);
    // `notation` must name a row of the table, as the row is used without a test.
    const bool anyerror = findnotation(notation)->session
                              ? readcommands(input, window, name)
                              : readformulas(input, window, name, notation);
    // endfile() may still write, so the output is checked after it. A read failure is looked at
    // last and outranks errors in formulas: the input then gives 2 even where `anyerror` is set.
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
    // Kept apart from the reader's own result, which cannot know that take() turned down a formula
    // the reader had accepted.
    bool refused = false;
    const bool anyerror = ::modal::readcommands(
        input, name,
        [&](form* f, bool failed, textplace at) {
            if (failed) {
                rejected(name);
            } else if (f) {
                const std::string problem =
                    take(formulareader::entry(std::move(*f), {}), name, false);
                if (!problem.empty()) {
                    refused = true;
                    report(window, name, at, problem);
                }
            }
        },
        [&](const errorreport& e) {
            report(window, name, {e.line, e.column, e.offset}, e.message);
        },
        // Input that ends because it could not be read is reported as that, once, after it.
        [&](const errorreport& e) {
            return !window.failure().empty() && e.offending && e.offending->type == sym_EOF;
        },
        [&](std::uint64_t from, std::uint64_t to) { return window.between(from, to); });
    return anyerror || refused;
}

// A reader reports a formula's error and passes the formula over itself: what it hands on
// has none.
bool formulainput::readformulas(std::istream& input, sourcewindow& window, const std::string& name,
                                const std::string& notation) {
    // The handler has to be in place before the first next(), which may already meet an error.
    std::unique_ptr<formulareader> reader = makereader(notation, input, name);
    bool anyerror = false;
    reader->onerror = [&](const readerror& e) {
        anyerror = true;
        rejected(name);
        // Input that ends because it could not be read is reported as that, once, after it.
        if (window.failure().empty()) report(window, name, e.at, e.message);
    };
    while (std::optional<formulareader::entry> e = reader->next()) {
        // The place is copied first, because the entry is moved into take() and a refusal is still
        // to be reported there.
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

void formulainput::writeversion(std::ostream& out, const char* program, const char* version) {
    out << program << ' ' << version
        << "\n"
           "Copyright (C) 2026 the modalrepl authors\n"
           "License MIT: <https://opensource.org/licenses/MIT>\n"
           "This is free software: you are free to change and redistribute it.\n"
           "There is NO WARRANTY, to the extent permitted by law.\n";
}

void formulainput::checkoutput(const fdoutbuf& output) {
    // The limit is tested before the failure, so an output that stopped at its limit is reported
    // as that. With a limit of 1000 the message names --max-output=1000.
    if (output.overran())
        throw writeerror("the output would pass --max-output=" + std::to_string(output.limit()) +
                         " bytes; it stops there");
    if (output.failure() != 0)
        throw writeerror(std::string("write error: ") + std::strerror(output.failure()));
}

int formulainput::guarded(const char* program, int argc, char** argv, const programrun& run) {
    // The buffers and the error stream stand outside the try block so that the handlers can still
    // write to them.
    fdoutbuf output(STDOUT_FILENO);
    fdoutbuf errorbuffer(STDERR_FILENO);
    std::ostream errors(&errorbuffer);
    try {
        int status = run(std::vector<std::string>(argv + 1, argv + argc), output, errors);
        errors.flush();
        return status;
    } catch (const writeerror& e) {
        // writeerror is itself a std::exception, so its handler must come first; otherwise a full
        // disk would be called an internal error.
        errors << program << ": " << e.what() << "\n" << std::flush;
        return 1;
    } catch (const std::exception& e) {
        errors << program << ": internal error: " << e.what() << "\n" << std::flush;
        return 1;
    }
}
