#ifndef MODALPROVE_PROVEROPTIONS_H
#define MODALPROVE_PROVEROPTIONS_H

#include "gnuoptions.h"

#include <string>
#include <vector>

// What the command line of modalprove asks for, read as modalfmt reads its own.
class proveroptions : public gnucommandline {
  public:
    // A row of the notation table (readers/notationtable.h) that is read.
    std::string from = "modal";
    // Satisfiability instead of validity, for formulas whose input gives them no role.
    bool sat = false;
    // Empty for no models, else json, tptp, dot or text.
    std::string model;
    // 0 for no limit.
    double seconds = 0;
    std::size_t mebibytes = 0;
    unsigned jobs = 1;
    // The techniques turned off, for benchmarks, by their names in modal::techniques.
    std::vector<std::string> without;
    explicit proveroptions(const std::vector<std::string>& arguments);

    // The text of --help.
    static const std::string& usage();

  private:
    optionverdict option(const std::string& name, const std::string& value) override;
};

#endif
