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

#endif
