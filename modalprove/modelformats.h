#ifndef MODALPROVE_MODELFORMATS_H
#define MODALPROVE_MODELFORMATS_H

#include "decision/kripkemodel.h"

#include <iosfwd>
#include <string>

// Writes `m` in `format` (json, tptp, dot or text), each ending with a line end; `name` names
// the formula that it is a model of, where the format has room for it.
void writemodel(const ::modal::kripkemodel& m, const std::string& format, const std::string& name,
                std::ostream& out);

#endif
