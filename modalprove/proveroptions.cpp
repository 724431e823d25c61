/*
 * Reads the command line of modalprove into the fields that the prover takes its settings from,
 * and builds the help text. The constructor passes the table of options to read(); option() then
 * checks one option's value and stores it. A wrong value leaves its message in `problem` and
 * returns optionverdict::wrong, while an accepted one returns optionverdict::next, except that
 * --from returns whatever verdict notation() gives. The names of techniques come from the same
 * table for the help, the check and the error message, so a new technique needs no change here.
 */
#include "proveroptions.h"

#include "readers/notationtable.h"

#include "decision/decider.h"

#include <algorithm>
#include <charconv>
#include <cmath>

using namespace modal;

namespace {

// The flag is true for the options that the help shows with a value, and the letter is the short
// form, as in -h. A name added here also needs a branch in option(), which otherwise ignores it.
constexpr optionspec options[] = {
    {"from", true},       {"sat", false},         {"model", true},
    {"time-limit", true}, {"memory-limit", true}, {"jobs", true},
    {"without", true},    {"help", false, 'h'},   {"version", false, 'V'}};

// A whole decimal number, at least 1; false for anything else.
bool positive(const std::string& text, double& value) {
    // The number must take up the whole text, so 5s is refused, as is an empty value. from_chars
    // also reads inf and nan, which isfinite keeps out. Fractions such as 0.5 pass: option()
    // refuses them where a whole number is needed.
    const char* end = text.data() + text.size();
    auto [p, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && p == end && std::isfinite(value) && value > 0;
}

} // namespace

const std::string& proveroptions::usage() {
    // Built on the first call and kept, so that the reference returned stays valid.
    static const std::string text = [] {
        std::string t =
            "Usage: modalprove [OPTION]... [FILE]...\n"
            "Decide each formula of the files in the multi-agent modal logic K_n: whether it\n"
            "is valid (a theorem), or with --sat whether it is satisfiable, and print one SZS\n"
            "status line for it. With no FILE, or when FILE is -, read standard input.\n"
            "\n"
            "  --from=NOTATION       read NOTATION (the default: modal):";
        for (const std::string& name : notations(false))
            t.append(" ").append(name);
        t += "\n"
             "  --sat                 ask whether each formula is satisfiable; a TPTP role\n"
             "                        decides for the formulas that have one\n"
             "  --model=FORMAT        follow each Satisfiable and CounterSatisfiable answer\n"
             "                        with its model in FORMAT: json, tptp, dot or text\n"
             "  --time-limit=SECONDS  give up on a formula after SECONDS (default: none)\n"
             "  --memory-limit=MIB    give up on a formula that needs more than MIB\n"
             "  --jobs=N              decide N formulas at once (output stays in input order)\n"
             "  --without=TECHNIQUES  turn off techniques of the search, for measuring them,\n"
             "                        by commas:";
        for (const technique& k : techniques)
            t.append(" ").append(k.name);
        t += "\n"
             "  -h, --help            show this help and exit\n"
             "  -V, --version         show the version and exit\n"
             "\n"
             "Each formula is named by its TPTP name, or else FILE:N, the Nth formula of FILE\n"
             "(- for standard input). The status is one of Theorem, CounterSatisfiable,\n"
             "Satisfiable, Unsatisfiable, Timeout, MemoryOut, Error, GaveUp and\n"
             "Inappropriate (a TPTP problem in a logic other than K); the reason for each\n"
             "undecided formula goes to standard error, as do errors in the input.\n"
             "Exit status: 0 if every formula was decided, 1 if some was not, 2 for a wrong\n"
             "command line or a file that cannot be read.\n";
        return t;
    }();
    return text;
}

proveroptions::proveroptions(const std::vector<std::string>& arguments) {
    // Called in this constructor's body, when the fields already have their defaults and the
    // virtual option() resolves to this class. From the base's constructor it would not, and the
    // defaults would overwrite what was read.
    read(arguments, options);
}

optionverdict proveroptions::option(const std::string& name, const std::string& value) {
    if (name == "from") return notation(value, false, from);
    if (name == "without") {
        std::size_t start = 0;
        // Takes one name per round: for "a,b" the first round finds the comma at 1 and takes "a",
        // the second starts at 2, finds no comma and takes "b". The last name is handled before
        // the loop ends, so an empty piece, as after a trailing comma, is looked up like any
        // other.
        for (;;) {
            const std::size_t comma = value.find(',', start);
            // Without a further comma the length is huge, and substr cuts it to what is left of
            // the text.
            const std::string t = value.substr(start, comma - start);
            const auto known = std::find_if(std::begin(techniques), std::end(techniques),
                                            [&](const technique& k) { return t == k.name; });
            if (known == std::end(techniques)) {
                std::vector<std::string> names;
                for (const technique& k : techniques)
                    names.emplace_back(k.name);
                problem = "unknown technique '" + t + "': choose " + joined(names);
                return optionverdict::wrong;
            }
            without.push_back(t);
            if (comma == std::string::npos) break;
            start = comma + 1;
        }
    } else if (name == "sat") {
        sat = true;
    } else if (name == "model") {
        if (value != "json" && value != "tptp" && value != "dot" && value != "text") {
            problem = "unknown model format '" + value + "': choose json, tptp, dot or text";
            return optionverdict::wrong;
        }
        model = value;
    } else if (name == "time-limit" || name == "memory-limit" || name == "jobs") {
        double n = 0;
        // Only the time limit may have a fraction: 2.5 is accepted for it but refused for the
        // jobs. The upper bound of 1e9 keeps the conversions to integers below in range.
        if (!positive(value, n) || (name != "time-limit" && n != std::floor(n)) || n > 1e9) {
            problem = "option '--" + name + "' needs a positive number, not '" + value + "'";
            return optionverdict::wrong;
        }
        if (name == "time-limit")
            seconds = n;
        else if (name == "memory-limit")
            mebibytes = static_cast<std::size_t>(n);
        else
            jobs = static_cast<unsigned>(n);
    }
    return optionverdict::next;
}
