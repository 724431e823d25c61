#ifndef MODALREPL_PARSE_H
#define MODALREPL_PARSE_H

#include "../formulas/form.h"
#include "../formulas/formview.h"
#include "formulareader.h"
#include "readerror.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace modal {

// The library in one call: the formulas of a text, or what is wrong with it.
//
//     parseresult r = parse("p & [a]q");
//     if (r) std::cout << to_string(nnf(r.formulas()[0].formula), "unicode") << "\n";
//     else for (const readerror& e : r.errors()) std::cout << e.at.line << ": " << e.message;

// The formulas that a text gives, each with where it starts, or, if the text has any error,
// every error and no formula.
class parseresult {
    std::vector<formulareader::entry> found;
    std::vector<readerror> wrong;

  public:
    parseresult(std::vector<formulareader::entry> formulas, std::vector<readerror> errors);

    bool ok() const { return wrong.empty(); }
    explicit operator bool() const { return ok(); }
    // In the order of the text; empty if there is an error.
    const std::vector<formulareader::entry>& formulas() const& { return found; }
    // From a result about to go, as in `for (auto& e : parse(text).formulas())`: the
    // formulas themselves, which outlive it.
    std::vector<formulareader::entry> formulas() && { return std::move(found); }
    // In the order of the text, with modalfmt's messages and places; empty if there is none.
    const std::vector<readerror>& errors() const& { return wrong; }
    std::vector<readerror> errors() && { return std::move(wrong); }
};

// Reads `text` in the input notation named `notation`, as modalfmt --from takes it. In the
// modal language a text is a session of commands, whose echo, RETURN and NNF commands give
// the formulas; a text that is one formula, or ends with one, needs no `;` after it. Throws
// std::invalid_argument for a notation that is not read.
parseresult parse(std::string_view text, std::string_view notation = "modal");

// `f` in the output notation named `notation`, as modalfmt --to takes it, without a line end.
// A notation that writes a start and an end around its formulas (intohylo's begin and end,
// dot's graph) writes both. Throws std::invalid_argument for a notation that is not written,
// and std::domain_error, saying why, for a formula that the notation cannot write (an agent
// without a number in lwb).
std::string to_string(const form& f, std::string_view notation = "infix");

} // namespace modal

#endif
