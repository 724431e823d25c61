#ifndef MODALREPL_UNICODEREADER_H
#define MODALREPL_UNICODEREADER_H

#include "formulareader.h"
#include "precedenceparser.h"
#include "scanner.h"

#include <iosfwd>
#include <string>

namespace modal {

// Formulas in the logical symbols of print, in UTF-8, one per line: ¬ ∧ ∨ → ↔ ⊤ ⊥, □ and ◇
// for the modalities of agent #1, and [a] and ⟨a⟩ for those of any other agent, with a number
// for a numbered one: [3]p. The usual alternatives are read as well: ⊃ for →, ≡ for ↔, ◻ for
// □, and ♢ and ◊ for ◇. Names, precedence and grouping are those of the modal language, so
// that a formula written in one reads the same in the other. A formula goes on over the next
// line while it is incomplete.
class unicodereader : public formulareader {
    scanner in;
    precedenceparser parser;
    // The agent of the modalities without an index.
    agent unindexed;

    void symbol(textplace at);
    void indexedmodality(logop op, std::uint64_t opening, std::string_view closing, textplace at);

  public:
    unicodereader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
