#ifndef MODALREPL_PREFIXREADER_H
#define MODALREPL_PREFIXREADER_H

#include "formulareader.h"
#include "scanner.h"

#include <iosfwd>
#include <string>
#include <vector>

namespace modal {

// The fully parenthesised prefix form that modalrepl echoes and modalfmt writes by default:
// &( p, [ a ]( ~( q ) ) ), with TRUE and FALSE, the connectives & | -> <-> and ~, and [ A ]( F )
// and < A >( F ) for the modalities, A a word, a number #3 or a quoted name. Atoms are words
// or quoted: 'TRUE' is the atom, 'it\'s' has a quote, '\x01' a byte given in hex. Formulas
// follow each other separated by white space, one per line as they are written.
//
// The nesting is kept on stacks of the reader's own, so that it is limited by memory alone.
class prefixreader : public formulareader {
    scanner in;
    struct pending {
        logop op;
        agent ag;
        // Where the operands of this operator start on `operands`.
        std::size_t first;
    };
    std::vector<pending> operators;
    std::vector<form> operands;

    // Takes white space, line ends too.
    void skipblank();
    void skipmore();
    void expect(char c, const char* what);
    std::string quoted();
    agent modalagent();
    // Reads what starts an operand: a whole atom or constant, which it puts on `operands`
    // (true), or an operator and its opening parenthesis, which it puts on `operators`.
    bool start();

  public:
    prefixreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
