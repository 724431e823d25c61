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
class lwbreader : public formulareader {
    scanner in;
    precedenceparser parser;
    // The agent of the modalities without an index.
    agent unindexed;

    void word(textplace at);

  public:
    lwbreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
