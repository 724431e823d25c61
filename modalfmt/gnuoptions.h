#ifndef MODALFMT_GNUOPTIONS_H
#define MODALFMT_GNUOPTIONS_H

#include <functional>
#include <span>
#include <string>
#include <vector>

// A command line read the way GNU programs read theirs: long options anywhere before "--",
// abbreviated as long as they stay unambiguous, with their values after "=" or in the next
// argument, and short options of one letter (-h, or -o FILE and -oFILE with a value); every
// other argument, and "-", is a file.
struct optionspec {
    const char* name;
    bool hasvalue;
    // The letter of the option's short form, or 0 for none.
    char letter = 0;
};

// What an option's handler tells the reading: go on, the option is wrong (the handler has said
// why in `problem`), or stop here (--help and --version).
enum class optionverdict { next, wrong, stop };

// Reads `arguments`, hands each option by its full name, with its value or "", to `handle`,
// and collects the files, "-" when there are none. False for a wrong command line, with
// `problem` saying why in one line.
bool readoptions(const std::vector<std::string>& arguments, std::span<const optionspec> specs,
                 const std::function<optionverdict(const std::string&, const std::string&)>& handle,
                 std::vector<std::string>& files, std::string& problem);

// What the command lines of modalfmt and modalprove have in common: the files they name, what
// is wrong with them, and the options that name a notation.
class gnucommandline {
  public:
    // What the command line asks for: the program's work, its --help or its --version, or
    // nothing, for a wrong one.
    enum class request { work, help, version, wrong };
    request what = request::work;
    // In the order given; "-" is standard input.
    std::vector<std::string> files;
    // For a wrong command line: what is wrong, in one line.
    std::string problem;

    virtual ~gnucommandline() = default;

    // The names of the notation table's rows that are written (`written`), or read.
    static std::vector<std::string> notations(bool written);
    // "a, b or c".
    static std::string joined(const std::vector<std::string>& names);

  protected:
    // Reads `arguments` by `specs` and sets `what`: --help and --version stop the reading, and
    // every other option goes to option().
    void read(const std::vector<std::string>& arguments, std::span<const optionspec> specs);
    // Handles one option but --help and --version, named in full; `value` is "" for an option
    // without one.
    virtual optionverdict option(const std::string& name, const std::string& value) = 0;
    // Sets `into` to `value` where it names a notation that is written (`written`) or read;
    // else wrong, with `problem` listing the choices.
    optionverdict notation(const std::string& value, bool written, std::string& into);
};

#endif
