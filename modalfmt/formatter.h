#ifndef MODALFMT_FORMATTER_H
#define MODALFMT_FORMATTER_H

#include "formulainput.h"
#include "notations/notation.h"

#include <memory>
#include <ostream>
#include <string>

using namespace modal;

class commandline;

// Writes every formula of its inputs in the chosen notation.
class formatter : public formulainput {
  public:
    // Writes formulas to `output`, errors to `errors`; standard input is the descriptor `in`.
    formatter(const commandline& settings, fdoutbuf& output, std::ostream& errors, int in);

    // Formats the file `path`, or standard input for "-"; returns 0, inputerror or unreadable.
    int formatfile(const std::string& path) { return readfile(path); }

  protected:
    std::string take(formulareader::entry&& e, const std::string& file, bool annotated) override;

  private:
    std::unique_ptr<notation> writer;
    std::string notationname;
    bool nnf;
    // The formulas go out here, where the first write that fails throws: a formula whose tree
    // is far larger than its nodes (a shared normal form) stops there instead of being walked
    // to its end for nothing.
    std::ostream formulas;
};

#endif
