#include "formatter.h"

#include "commandline.h"
#include "readers/notationtable.h"

#include <cstdint>
#include <ios>
#include <utility>

using namespace modal;

formatter::formatter(const commandline& settings, fdoutbuf& output, std::ostream& errors, int in)
    : formulainput("modalfmt", settings.from, output, errors, in),
      writer(makewriter(settings.notation, writeroptions{settings.role})),
      notationname(settings.notation), nnf(settings.nnf), formulas(&output) {
    output.limit(settings.maxoutput == 0 ? UINT64_MAX : settings.maxoutput);
    formulas.exceptions(std::ios::badbit);
}

std::string formatter::take(formulareader::entry&& e, const std::string&, bool annotated) {
    if (annotated) {
        if (!writer->expresses(*e.logic))
            return "the formula is meant in the logic " + e.logic->describe() +
                   ", which --to=" + notationname + " cannot say: write tptp, fol or json";
        writer->annotate(e);
    }
    form f = std::move(e.formula);
    // Shared, so that a normal form as large as nested equivalences make it costs no more
    // memory than its input: the writers write its tree all the same.
    if (nnf) f = f.sharednnf(1);
    try {
        writer->writeandrelease(std::move(f), formulas);
        formulas << '\n';
    } catch (const std::ios_base::failure&) {
        // The output has failed, which checkoutput reports.
    }
    checkoutput(output);
    return {};
}
