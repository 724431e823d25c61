/*
 * Turns the arguments of modalfmt into the settings that the formatter works from. The constructor
 * hands the arguments and the option table to the base class, and `option` stores the value of one
 * option at a time, checking those that can be wrong. The help text takes its list of notations
 * from the notation table, so it follows that table's rows.
 */
#include "commandline.h"

#include "gnuoptions.h"
#include "input/charclass.h"
#include "notations/tptpnotation.h"
#include "readers/notationtable.h"

#include <string_view>

using namespace modal;

namespace {

// True marks an option that takes a value; the letter, where there is one, is its short form.
constexpr optionspec options[] = {
    {"to", true},         {"from", true},        {"nnf", false},
    {"role", true},       {"help", false, 'h'},  {"version", false, 'V'},
    {"max-output", true}, {"output", true, 'o'}, {"output-dir", true}};

// A number of bytes, with K, M or G after it for its multiples by 2^10, 2^20 or 2^30.
bool bytecount(const std::string& text, std::uint64_t& bytes) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && charclass::digit(text[i]); ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        // Tests before multiplying, since the product could wrap. With 1844674407370955161 read so
        // far, a 5 still fits and gives UINT64_MAX, while a 6 is refused.
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    // At least one digit is needed and at most one character may follow: "", "K" and "10KB" are
    // refused.
    if (i == 0 || text.size() - i > 1) return false;
    const std::string_view units = "KMG";
    const std::size_t unit = i < text.size() ? units.find(text[i]) : std::string_view::npos;
    if (i < text.size() && unit == std::string_view::npos) return false;
    // The unit's place in "KMG" gives the shift: K 10, M 20, G 30. So "2M" becomes 2 << 20, which
    // is 2097152.
    const int shift = unit == std::string_view::npos ? 0 : 10 * static_cast<int>(unit + 1);
    // Refuses a value whose high bits the shift would drop: with G, 17179869183 is the largest
    // that passes.
    if (value > UINT64_MAX >> shift) return false;
    // `bytes` is written only here, so a refused text leaves the caller's value as it was.
    bytes = value << shift;
    return true;
}

} // namespace

const std::string& commandline::usage() {
    // Built on the first call and kept, so the returned reference stays valid between calls.
    static const std::string text = [] {
        std::string t =
            "Usage: modalfmt [OPTION]... [FILE]...\n"
            "Check files of modal formulas, report their errors and write each formula in\n"
            "the notation that a prover or a paper needs, one formula per line.\n"
            "With no FILE, or when FILE is -, read standard input. Without --from, a file\n"
            "is read in the notation that its name says (.p tptp, .intohylo, .lwb, .json,\n"
            ".prefix; LWB's benchmark files by their first line), and in modal otherwise.\n"
            "\n"
            "  --from=NOTATION  read NOTATION, one marked \"from\" below (the default: ";
        t += commandline::defaultfrom;
        t += ")\n"
             "  --to=NOTATION    write NOTATION, one marked \"to\" below (the default: ";
        t += commandline::defaultto;
        t += ")\n"
             "  --nnf            write the negation normal form of each formula\n"
             "  --role=ROLE      the role in tptp of each formula whose input gives it none:\n"
             "                   axiom, hypothesis, definition, assumption, lemma, theorem,\n"
             "                   corollary, conjecture (the default), negated_conjecture,\n"
             "                   plain, unknown\n"
             "  --max-output=BYTES\n"
             "                   stop with an error where the output would pass BYTES, a\n"
             "                   number with K, M or G after it for KiB, MiB or GiB (the\n"
             "                   default: 1G; 0 for no limit)\n"
             "  -o, --output=PATH\n"
             "                   write to the file PATH instead of standard output; for fol\n"
             "                   and tptp, whose formulas are problems of their own, PATH is\n"
             "                   a folder that gets a file for each formula, named after it\n"
             "      --output-dir=DIR\n"
             "                   a file for each formula in the folder DIR, in any notation\n"
             "  -h, --help       show this help and exit\n"
             "  -V, --version    show the version and exit\n"
             "\n"
             "Notations:\n";
        for (const notationrow& row : notationtable()) {
            std::string line = "  " + std::string(row.name);
            // Pads the name to a column of 12 characters, two of them the indent; a name longer
            // than 10 characters would be cut.
            line.resize(12, ' ');
            line += row.readable() ? "from " : "     ";
            line += row.writable() ? "to" : "  ";
            line += "  ";
            line += row.help;
            t += line + "\n";
        }
        t += "\n"
             "Errors go to standard error as FILE:LINE:COLUMN: error: MESSAGE, with the line\n"
             "and a caret under the place; a formula with an error writes nothing.\n"
             "Exit status: 0 if every file was read without an error, 1 if a file had an\n"
             "error, 2 for a wrong command line or a file that cannot be read.\n";
        return t;
    }();
    return text;
}

commandline::commandline(const std::vector<std::string>& arguments) {
    // Reading starts in this body because the members have their defaults by now and a virtual
    // call reaches the `option` below. During the base's constructor neither would hold.
    read(arguments, options);
}

// `name` is compared with the long names of the table. A refused value leaves its reason in
// `problem` and gives the verdict wrong; a name without a branch here changes nothing and gives
// next.
optionverdict commandline::option(const std::string& name, const std::string& value) {
    if (name == "to" || name == "from") {
        if (name == "from") fromgiven = true;
        // Both options share one call: the flag tells which direction is asked for, and the last
        // argument which setting it concerns.
        return gnucommandline::notation(value, name == "to", name == "to" ? notation : from);
    } else if (name == "role") {
        if (!tptpnotation::validrole(value)) {
            problem = "unknown role '" + value + "'";
            return optionverdict::wrong;
        }
        role = value;
    } else if (name == "max-output") {
        if (!bytecount(value, maxoutput)) {
            problem = "invalid byte count '" + value + "'";
            return optionverdict::wrong;
        }
    } else if (name == "output" || name == "output-dir") {
        // An empty path is refused because an empty `output` stands for standard output in the
        // formatter.
        if (value.empty()) {
            problem = "option '--" + name + "' needs a file or a folder";
            return optionverdict::wrong;
        }
        // Both options write the same two fields, so the later one wins: "-o a --output-dir=b"
        // leaves the folder b, and the reverse order leaves a with `outputdir` false again.
        output = value;
        outputdir = name == "output-dir";
    } else if (name == "nnf") {
        nnf = true;
    }
    return optionverdict::next;
}
