#ifndef MODALFMT_COMMANDLINE_H
#define MODALFMT_COMMANDLINE_H

#include "gnuoptions.h"

#include <cstdint>
#include <string>
#include <vector>

// What the command line of modalfmt asks for, read the way GNU programs read theirs: long
// options anywhere before "--", abbreviated as long as they stay unambiguous, with their
// values after "=" or in the next argument, and the short options -h, -V and -o PATH (or
// -oPATH).
class commandline : public gnucommandline {
  public:
    static constexpr const char* defaultto = "prefix";
    static constexpr const char* defaultfrom = "modal";

    // Names of rows of the notation table (readers/notationtable.h).
    std::string notation = defaultto;
    std::string from = defaultfrom;
    // Whether --from was given: without it, each file is read in the notation its name says.
    bool fromgiven = false;
    bool nnf = false;
    std::string role = "conjecture";
    // The bytes that standard output may take in all, 0 for no limit: a normal form or a
    // formula with shared parts can be far larger than its input.
    static constexpr std::uint64_t defaultmaxoutput = std::uint64_t{1} << 30;
    std::uint64_t maxoutput = defaultmaxoutput;
    // -o PATH: where the output goes instead of standard output, a file or, for the notations
    // whose formulas are problems of their own, a folder; outputdir says that it is a folder
    // in any case (--output-dir).
    std::string output;
    bool outputdir = false;
    explicit commandline(const std::vector<std::string>& arguments);

    // The text of --help.
    static const std::string& usage();

  private:
    optionverdict option(const std::string& name, const std::string& value) override;
};

#endif
