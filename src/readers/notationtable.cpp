/*
 * Ties each notation's name to its file extension, its help text and the functions that make its
 * reader and writer. The rows are constant, and the lookups by name and by path walk them in order
 * and return a pointer into the table or null. makereader() and makewriter() go through the lookup
 * by name, then call the function the row holds, and turn a missing row or a null function into an
 * exception.
 */
#include "notationtable.h"

#include "../notations/dotnotation.h"
#include "../notations/folnotation.h"
#include "../notations/infixnotation.h"
#include "../notations/jsonnotation.h"
#include "../notations/latexnotation.h"
#include "../notations/modalnotation.h"
#include "../notations/prefixnotation.h"
#include "../notations/tptpnotation.h"
#include "../notations/unicodenotation.h"
#include "intohyloreader.h"
#include "jsonreader.h"
#include "lwbreader.h"
#include "prefixreader.h"
#include "tptpreader.h"
#include "unicodereader.h"

#include <stdexcept>

namespace modal {

namespace {

// Each instantiation is a plain function, so its address can stand in the constant table.
template <class reader>
std::unique_ptr<formulareader> readwith(std::istream& input, const std::string& filename) {
    return std::make_unique<reader>(input, filename);
}

// The options go unused, but the parameter gives these functions the same signature as writetptp,
// which needs the role.
template <class writer> std::unique_ptr<notation> writewith(const writeroptions&) {
    return std::make_unique<writer>();
}

std::unique_ptr<notation> writetptp(const writeroptions& options) {
    return std::make_unique<tptpnotation>(options.role);
}

// Each help line fits modalfmt's --help beside the name and the columns that say whether the
// notation is read and written: at most 58 characters.
constexpr notationrow rows[] = {
    {"modal", nullptr, writewith<modalnotation>,
     "the language of modalrepl: commands, meta-variables", ".modal", true},
    {"prefix", readwith<prefixreader>, writewith<prefixnotation>,
     "the fully parenthesised form modalrepl echoes", ".prefix"},
    {"infix", nullptr, writewith<infixnotation>, "the modal language with the fewest parentheses",
     ".infix"},
    {"unicode", readwith<unicodereader>, writewith<unicodenotation>,
     "infix with the symbols of print, in UTF-8", ".unicode"},
    {"latex", nullptr, writewith<latexnotation>, "LaTeX for math mode, agents as subscripts",
     ".tex"},
    {"tptp", readwith<tptpreader>, writetptp, "the modal formulas of the TPTP language", ".p"},
    {"dot", nullptr, writewith<dotnotation>, "a Graphviz graph of the formulas' trees", ".dot"},
    {"json", readwith<jsonreader>, writewith<jsonnotation>, "one JSON value per formula", ".json"},
    {"fol", nullptr, writewith<folnotation>, "validity in first-order TPTP, for a prover", ".p"},
    {"lwb", readwith<lwbreader>, writewith<lwbnotation>, "the Logics Workbench", ".lwb"},
    {"intohylo", readwith<intohyloreader>, writewith<intohylonotation>,
     "the input files of the hybrid-logic provers", ".intohylo"},
};

// Asking makereader() for "latex" gives "no notation 'latex' is read by a formula reader"; a name
// that is in no row gets the same wording.
[[noreturn]] void unknown(std::string_view name, const char* what) {
    throw std::invalid_argument("no notation '" + std::string(name) + "' is " + what);
}

} // namespace

std::span<const notationrow> notationtable() {
    return rows;
}

// Names are compared exactly, so "JSON" finds nothing. The loop variable has to be a reference,
// since the address returned must be that of the row in the table and not of a local copy.
const notationrow* findnotation(std::string_view name) {
    for (const notationrow& row : rows)
        if (row.name == name) return &row;
    return nullptr;
}

const notationrow* notationoffile(std::string_view path) {
    // The directories are cut off first, so that the dot in "v1.2/input" is not taken for the
    // start of an extension.
    const std::size_t slash = path.find_last_of('/');
    const std::string_view file = slash == std::string_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = file.find_last_of('.');
    // A name whose only dot is its first character, such as ".json", counts as having no
    // extension. In "a.b.json" the last dot decides, which gives ".json".
    if (dot == std::string_view::npos || dot == 0) return nullptr;
    // Two rows share ".p": tptp stands before fol, so it is the one found. Moving rows can change
    // what a path gives.
    for (const notationrow& row : rows)
        if (row.readable() && row.extension == file.substr(dot)) return &row;
    return nullptr;
}

std::unique_ptr<formulareader> makereader(std::string_view name, std::istream& input,
                                          const std::string& filename) {
    const notationrow* row = findnotation(name);
    // A row can exist and still have no reader, as with dot or modal, so both are tested before
    // the call.
    if (!row || !row->reader) unknown(name, "read by a formula reader");
    return row->reader(input, filename);
}

std::unique_ptr<notation> makewriter(std::string_view name, const writeroptions& options) {
    const notationrow* row = findnotation(name);
    if (!row || !row->writer) unknown(name, "written");
    return row->writer(options);
}

} // namespace modal
