/*
 * Sets up the tables by which the infix writer decides on parentheses and escapes. The constructor
 * marks, by first byte and length, the names needing a closer look; plainword passes the others at
 * once and spellname settles the marked ones. The style is kept by reference, so it must outlive
 * the notation.
 */
#include "infixnotation.h"

#include "../formulas/precedence.h"
#include "infixwalk.h"
#include "names.h"

namespace modal {

const infixnotation::parentheses infixnotation::byprecedence =
    tableof([](logop op, int which, logop sub) {
        return ::modal::parenthesised(op, which, bindingof(sub).level);
    });

const infixnotation::style infixnotation::infix = {
    {"FALSE", "TRUE", "~", " & ", " | ", " -> ", " <-> "},
    {"[]", "<>", "[", "]", "<", ">"},
    {"TRUE", "true", "FALSE", "false", "NNF", "RETURN"}};

// Whatever starts no word, the keywords, and what could be an escape.
infixnotation::infixnotation(const style& s) : spelled(s) {
    for (std::size_t c = 0; c < suspects.size(); ++c)
        if (!charclass::letter(static_cast<char>(c))) suspects[c] = ~std::uint64_t(0);
    for (std::string_view k : spelled.keywords) {
        const std::size_t length = k.size() < longest ? k.size() : longest;
        // TRUE sets bit 4 for T, so Test is looked at too but Tom is not. The cap at 63 keeps the
        // shift within the 64 bits.
        suspects[static_cast<unsigned char>(k[0])] |= std::uint64_t(1) << length;
    }
    suspect(names::escapeprefix.substr(0, 1), names::escapeprefix.size());
    for (std::size_t c = 0; c < plainbyte.size(); ++c) {
        const char byte = static_cast<char>(c);
        plainbyte[c] = names::plain(std::string_view(&byte, 1), spelled.keywords);
    }
}

void infixnotation::suspect(std::string_view firstcharacters, std::size_t fewest) {
    // With fewest 3, bits 3 to 63 are set.
    const std::uint64_t lengths = ~std::uint64_t(0) << (fewest < longest ? fewest : longest);
    for (char c : firstcharacters)
        suspects[static_cast<unsigned char>(c)] |= lengths;
}

void infixnotation::print(form& f, bool release, textout& out) {
    printwith(*this, f, release, out);
}

void infixnotation::spellname(std::string_view variable, textout& out) const {
    const bool plain = variable.size() == 1 ? plainbyte[static_cast<unsigned char>(variable[0])]
                                            : names::plain(variable, spelled.keywords);
    if (plain && !(reserved && reserved(variable)))
        out.put(variable);
    else
        names::escape(out, variable);
}

std::size_t infixnotation::openmodality(const modal& m, textout& out) const {
    bracketed(*this, m, out);
    // The brackets are already closed, so no parenthesis is owed after the operand.
    return 0;
}

} // namespace modal
