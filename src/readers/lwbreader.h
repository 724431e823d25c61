#ifndef MODALREPL_LWBREADER_H
#define MODALREPL_LWBREADER_H

#include "formulareader.h"
#include "precedenceparser.h"
#include "scanner.h"

#include <iosfwd>
#include <string>

namespace modal {

// Formulas as the Logics Workbench writes them: ~ & v -> <->, true and false, box and dia,
// one formula per line or several separated by ;. A formula goes on over the next line while
// it is incomplete (a parenthesis is open, or an operator waits for its operand).
//
// Precedence, tightest first: ~ box dia, then &, v, ->, <->; & and v group to the left, ->
// and <-> to the right. The multi-agent logics number their modalities, box1 p and dia2 p,
// which are the modalities [1]p and <2>p of the modal language; plain box and dia are box1
// and dia1.
//
// The files of LWB's benchmarks are read too: a title line "benchmark formulas NAME", "begin",
// numbered formulas "N: FORMULA" and "end". Each formula is named NAME_N, the name without
// its .txt.
class lwbreader : public formulareader {
    scanner in;
    precedenceparser parser;
    // The agent of the modalities without an index.
    agent unindexed;

    // The benchmark layout: whether the input started with its title, the title's name, and
    // the number of the formula being read.
    bool layout = false;
    bool first = true;
    std::string title;
    std::string label;

    void word(textplace at);
    // Takes a line or a label of the benchmark layout at the front, if one is there.
    bool layoutline();
    entry labelled(entry e);

  public:
    lwbreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
