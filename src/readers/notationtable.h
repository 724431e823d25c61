#ifndef MODALREPL_NOTATIONTABLE_H
#define MODALREPL_NOTATIONTABLE_H

#include "../notations/notation.h"
#include "formulareader.h"

#include <iosfwd>
#include <memory>
#include <span>
#include <string>
#include <string_view>

namespace modal {

// What a writer may be told besides its notation; a field with a default for each.
struct writeroptions {
    // The role in tptp of a formula whose input gives it none.
    std::string role = "conjecture";
};

// Makes the reader of one input, named `filename` in its messages.
using readerfactory = std::unique_ptr<formulareader> (*)(std::istream& input,
                                                         const std::string& filename);
using writerfactory = std::unique_ptr<notation> (*)(const writeroptions& options);

// One notation: its name as modalfmt's --from and --to take it, how it is read, how it is
// written, and one line that says what it is, for a list such as --help.
struct notationrow {
    std::string_view name;
    // Null for a notation that is not read, and for the modal language, which the parser reads
    // as sessions of commands (syntax/parser.h): see `session`.
    readerfactory reader;
    // Null for a notation that is not written.
    writerfactory writer;
    std::string_view help;
    // The ending of a file in the notation: how a file with no --from is read, and how a file
    // of modalfmt's -o DIR is named.
    std::string_view extension;
    // The modal language: read as sessions of commands, with meta-variables, by the parser.
    bool session = false;

    bool readable() const { return reader || session; }
    bool writable() const { return writer; }
};

// Every notation, in the order in which the lists show them. A new notation is one row of
// this table (notationtable.cpp) and the file of its reader or writer.
std::span<const notationrow> notationtable();

// The row named `name`, or null.
const notationrow* findnotation(std::string_view name);
// The first notation that is read and whose files end in the extension of `path` (".p" is
// tptp), or null.
const notationrow* notationoffile(std::string_view path);

// The reader or the writer of the notation `name`; throws std::invalid_argument if there is
// no such notation or it is not read (the modal language included) or not written.
std::unique_ptr<formulareader> makereader(std::string_view name, std::istream& input,
                                          const std::string& filename);
std::unique_ptr<notation> makewriter(std::string_view name, const writeroptions& options = {});

} // namespace modal

#endif
