/*
 * Runs formula readers over an input and checks what they deliver. readwith turns one run into
 * entries, errors and a text, and both public checks work on such runs. checkreader compares a run
 * over the whole input with one in chunks, then looks at every place, message and name.
 * checkroundtrip writes the formulas of a first run in each notation that has both a reader and a
 * writer, and reads them back. Errors are acceptable in the first reading, but not in the reading
 * back.
 */
#include "readercheck.h"

#include "chunkbuf.h"
#include "failure.h"
#include "formulas/formwalk.h"
#include "notations/names.h"
#include "readers/notationtable.h"
#include "session.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>
#include <vector>

using namespace modal;

namespace fuzz {

namespace {

// Whether `text` is UTF-8 whose only control bytes are those of `allowed`.
bool clean(std::string_view text, std::string_view allowed = {}) {
    for (std::size_t i = 0; i < text.size();) {
        // A length of 0 means that no acceptable character starts here; such a byte passes only if
        // `allowed` lists it. Stepping by at least one keeps the loop moving past it.
        const std::size_t length = names::character(text.substr(i));
        if (length == 0 && allowed.find(text[i]) == std::string_view::npos) return false;
        i += std::max<std::size_t>(length, 1);
    }
    return true;
}

// Gathers the names of a formula's variables and agents.
struct readrun {
    // Entries and errors are kept apart here; `text` holds them in the order in which they were
    // reported.
    std::vector<formulareader::entry> entries;
    std::vector<readerror> errors;
    // Each formula in prefix form and each error with its place, in one text to compare.
    std::string text;
};

std::string placetext(textplace at) {
    return std::to_string(at.line) + ":" + std::to_string(at.column) + "@" +
           std::to_string(at.offset);
}

// Reads the input to its end, handing it over `chunk` characters at a time. The error handler is
// set before the first next(), so that no error is missed.
readrun readwith(std::string_view reader, std::string_view input, std::size_t chunk) {
    chunkbuf feed(std::string(input), chunk, true);
    std::istream stream(&feed);
    readrun run;
    std::unique_ptr<formulareader> r = makereader(reader, stream, "fuzz");
    r->onerror = [&](const readerror& e) {
        run.errors.push_back(e);
        run.text += "error " + placetext(e.at) + " " + e.message + "\n";
    };
    while (std::optional<formulareader::entry> e = r->next()) {
        run.text += "formula " + placetext(e->at) + " " + e->name + " " + e->role + " ";
        e->formula.appendprefix(run.text);
        run.text += "\n";
        // Moved only after the lines above have read the entry.
        run.entries.push_back(std::move(*e));
    }
    return run;
}

// The place that `offset` is at in `input`.
textplace placeof(std::string_view input, std::uint64_t offset) {
    textplace at{1, 1, offset};
    for (std::uint64_t i = 0; i < offset; ++i) {
        if (input[i] == '\n') {
            ++at.line;
            at.column = 1;
        } else {
            ++at.column;
        }
    }
    return at;
}

void checkplace(std::string_view input, textplace at, const std::string& run) {
    // Comes first because placeof would read past the input with a larger offset; a failed check
    // does not return. An offset equal to the size is allowed: it is the place of the end.
    check(at.offset <= input.size(), "a place is inside the input", run, placetext(at));
    const textplace expected = placeof(input, at.offset);
    check(at.line == expected.line && at.column == expected.column,
          "a place's line and column are those of its offset", run,
          placetext(at) + " where the offset is at " + placetext(expected));
}

} // namespace

void checkreader(std::string_view reader, std::string_view input) {
    // 2^30 characters a chunk is meant as everything at once.
    const readrun whole = readwith(reader, input, std::size_t{1} << 30);
    const readrun chunked = readwith(reader, input, chunkfor(input));
    // The text covers places, messages, names, roles and formulas, so a difference in any of them
    // shows.
    check(whole.text == chunked.text, "a reader reads the same in chunks as all at once",
          whole.text, chunked.text);
    std::uint64_t last = 0;
    for (const readerror& e : whole.errors) {
        checkplace(input, e.at, whole.text);
        // Two errors may share an offset, but a later one may not point further back.
        check(e.at.offset >= last, "errors come in the order of the input", whole.text,
              placetext(e.at));
        last = e.at.offset;
        check(!e.message.empty() && clean(e.message), "a message is UTF-8 without control bytes",
              whole.text, e.message);
    }
    for (const formulareader::entry& e : whole.entries) {
        checkplace(input, e.at, whole.text);
        check(clean(e.name) && clean(e.role), "a name and a role are UTF-8 without control bytes",
              whole.text, e.name + " " + e.role);
        eachnode(e.formula, [&](const form& f) {
            const variable* v = f.get<variable>();
            const ::modal::modal* m = f.get<::modal::modal>();
            // Only variables and modalities are looked at for a name; at most one of the two
            // pointers is set.
            if (v || m) {
                const std::string& name = v ? v->name : m->ag.getstring();
                check(!name.empty() && clean(name),
                      "a variable or an agent is named in UTF-8 without control bytes", whole.text,
                      name);
            }
            return true;
        });
    }
}

void checkroundtrip(std::string_view input) {
    // The first line names the notation and the rest is the text to read: "lwb\np" reads "p" as
    // lwb. Input without a line end, or naming a notation that is not found or has no reader, is
    // passed over.
    const std::size_t lineend = input.find('\n');
    if (lineend == std::string_view::npos) return;
    const notationrow* from = findnotation(input.substr(0, lineend));
    if (!from || !from->reader) return;
    const readrun first = readwith(from->name, input.substr(lineend + 1), std::size_t{1} << 30);
    // The notation read from is one of the targets too if it has a writer.
    for (const notationrow& row : notationtable()) {
        if (!row.reader || !row.writer) continue;
        std::unique_ptr<notation> writer = row.writer(writeroptions{});
        std::ostringstream out;
        std::string expected;
        for (const formulareader::entry& e : first.entries) {
            // What the target cannot express or refuses is left out of both the written text and
            // `expected`, so the two stay in step. If nothing is left, the text must read back to
            // no formulas.
            if (!writer->expresses(*e.logic) || !writer->refuses(e.formula).empty()) continue;
            writer->annotate(e);
            writer->write(e.formula, out);
            out << '\n';
            e.formula.appendprefix(expected);
            expected += '\n';
        }
        // Whatever the writer adds at the end has to be in the stream before its text is taken.
        writer->finish(out);
        const std::string written = out.str();
        const std::string what = std::string(from->name) + " to " + std::string(row.name);
        check(clean(written, "\n"), "written text is UTF-8 without control bytes but line ends",
              written, what);
        const readrun back = readwith(row.name, written, std::size_t{1} << 30);
        // Checked before the formulas, so that a failure shows the reader's error rather than just
        // a missing formula.
        check(back.errors.empty(), "written text reads back without an error",
              written + "\n" + back.text, what);
        std::string got;
        for (const formulareader::entry& e : back.entries) {
            // A notation without quotes writes some names in an escape, which is undone here.
            (writer->escapes() ? names::unescapednames(e.formula) : e.formula).appendprefix(got);
            got += '\n';
        }
        // Compares the formulas and their order only; names and roles of entries may change on the
        // way.
        check(got == expected, "written text reads back to the formulas written",
              expected + "\nread back:\n" + got, what);
    }
}

} // namespace fuzz
