#ifndef MODALREPL_INTOHYLOREADER_H
#define MODALREPL_INTOHYLOREADER_H

#include "formulareader.h"
#include "precedenceparser.h"
#include "scanner.h"

#include <iosfwd>
#include <string>

namespace modal {

// The input files of the hybrid-logic provers: formulas separated by ; between begin and end,
// with ~ & v | -> <->, true and false, and [r1] F and <r1> F for the modalities of the
// relation r1, whose name becomes the agent's. Comments are { ... } and % to the end of the
// line. A signature block before begin is passed over.
//
// Precedence, tightest first: ~ and the modalities, then &, v and |, ->, <->; & and the
// disjunctions group to the left, -> and <-> to the right. The hybrid constructs (nominals,
// @, down, A and E, converse relations) are outside multi-modal logic K and are errors.
class intohyloreader : public formulareader {
    scanner in;
    precedenceparser parser;
    bool inblock = false;

    // Takes white space and comments, and fails on a comment without its end.
    void skipblank();
    void skipsignature();
    void word(textplace at);
    void modality(logop op, char closing, textplace at);

  public:
    intohyloreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
