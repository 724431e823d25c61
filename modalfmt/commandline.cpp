#include "commandline.h"

#include "notations/tptpnotation.h"
#include "readers/notationtable.h"

#include <string_view>

using namespace modal;

namespace {

struct optionspec {
    const char* name;
    bool hasvalue;
};

constexpr optionspec options[] = {{"to", true},        {"from", true},  {"nnf", false},
                                  {"role", true},      {"help", false}, {"version", false},
                                  {"max-output", true}};

std::string joined(const std::vector<std::string>& names) {
    std::string text;
    for (std::size_t i = 0; i < names.size(); ++i) {
        if (i > 0) text += i + 1 == names.size() ? " or " : ", ";
        text += names[i];
    }
    return text;
}

// A number of bytes, with K, M or G after it for its multiples by 2^10, 2^20 or 2^30.
bool bytecount(const std::string& text, std::uint64_t& bytes) {
    std::uint64_t value = 0;
    std::size_t i = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const auto digit = static_cast<std::uint64_t>(text[i] - '0');
        if (value > (UINT64_MAX - digit) / 10) return false;
        value = value * 10 + digit;
    }
    if (i == 0 || text.size() - i > 1) return false;
    const std::string_view units = "KMG";
    const std::size_t unit = i < text.size() ? units.find(text[i]) : std::string_view::npos;
    if (i < text.size() && unit == std::string_view::npos) return false;
    const int shift = unit == std::string_view::npos ? 0 : 10 * static_cast<int>(unit + 1);
    if (value > UINT64_MAX >> shift) return false;
    bytes = value << shift;
    return true;
}

} // namespace

std::vector<std::string> commandline::notations(bool written) {
    std::vector<std::string> names;
    for (const notationrow& row : notationtable())
        if (written ? row.writable() : row.readable()) names.emplace_back(row.name);
    return names;
}

const std::string& commandline::usage() {
    static const std::string text = [] {
        std::string t =
            "Usage: modalfmt [OPTION]... [FILE]...\n"
            "Check files of modal formulas, report their errors and write each formula in\n"
            "the notation that a prover or a paper needs, one formula per line.\n"
            "With no FILE, or when FILE is -, read standard input.\n"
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
             "  --help           show this help and exit\n"
             "  --version        show the version and exit\n"
             "\n"
             "Notations:\n";
        for (const notationrow& row : notationtable()) {
            std::string line = "  " + std::string(row.name);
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
    bool optionsend = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsend || argument == "-" || argument.empty() || argument[0] != '-') {
            files.push_back(argument);
            continue;
        }
        if (argument == "--") {
            optionsend = true;
            continue;
        }
        if (argument.rfind("--", 0) != 0) {
            what = request::wrong;
            problem = "unknown option '" + argument + "'";
            return;
        }
        std::size_t equals = argument.find('=');
        std::string given = argument.substr(2, equals == std::string::npos ? equals : equals - 2);
        std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
        const std::string* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        bool tooknext = false;
        if (!option(given, equals == std::string::npos ? nullptr : &value, next, tooknext)) {
            what = request::wrong;
            return;
        }
        if (tooknext) ++i;
        if (what != request::format) return;
    }
    if (files.empty()) files.push_back("-");
}

bool commandline::option(const std::string& given, const std::string* value,
                         const std::string* next, bool& tooknext) {
    const optionspec* found = nullptr;
    for (const optionspec& o : options) {
        std::string_view name = o.name;
        if (name == given) {
            found = &o;
            break;
        }
        if (!given.empty() && name.substr(0, given.size()) == given) {
            if (found) {
                problem = "option '--" + given + "' is ambiguous";
                return false;
            }
            found = &o;
        }
    }
    if (!found) {
        problem = "unknown option '--" + given + "'";
        return false;
    }
    const std::string name = found->name;
    if (!found->hasvalue && value) {
        problem = "option '--" + name + "' takes no value";
        return false;
    }
    if (found->hasvalue && !value) {
        if (!next) {
            problem = "option '--" + name + "' needs a value";
            return false;
        }
        value = next;
        tooknext = true;
    }
    if (name == "to" || name == "from") {
        const bool written = name == "to";
        const notationrow* row = findnotation(*value);
        if (!row || !(written ? row->writable() : row->readable())) {
            problem = "unknown notation '" + *value + "': choose " + joined(notations(written));
            return false;
        }
        (name == "to" ? notation : from) = *value;
    } else if (name == "role") {
        if (!tptpnotation::validrole(*value)) {
            problem = "unknown role '" + *value + "'";
            return false;
        }
        role = *value;
    } else if (name == "max-output") {
        if (!bytecount(*value, maxoutput)) {
            problem = "invalid byte count '" + *value + "'";
            return false;
        }
    } else if (name == "nnf") {
        nnf = true;
    } else if (name == "help") {
        what = request::help;
    } else {
        what = request::version;
    }
    return true;
}
