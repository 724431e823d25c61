#ifndef MODALREPL_FUZZ_REFERENCEREADING_H
#define MODALREPL_FUZZ_REFERENCEREADING_H

#include <string>
#include <string_view>
#include <vector>

namespace fuzz {

// What a whole session prints, as worked out by the reference reading.
struct expectedsession {
    std::vector<std::string> lines; // complete lines, each without its "\n"
    std::string rest;               // the open line of a returned command
    // unknown: the reference gave up on a deep or big formula; the lines before hold.
    enum { accepted, returned, abandoned, unknown } ending = unknown;
};

// The commands of `input` parsed by plain recursive descent with the binding strengths of the
// language, syntax errors reported and repaired as the program does, formulas kept as trees of
// their own, meta-variables and normal forms worked out on those trees.
expectedsession referencesession(std::string_view input);

} // namespace fuzz

#endif
