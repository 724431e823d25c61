#ifndef MODALREPL_TPTPREADER_H
#define MODALREPL_TPTPREADER_H

#include "formulareader.h"
#include "precedenceparser.h"
#include "scanner.h"

#include <iosfwd>
#include <string>
#include <string_view>

namespace modal {

// The modal problems of the TPTP library: annotated formulas tff(NAME, ROLE, FORMULA). (or
// thf or fof), each one formula that keeps its name and role, with % and /* */ comments. Type
// declarations are passed over. A logic line (role logic) declares the modal system of the
// formulas after it, for all agents and for some by name:
//   tff(l, logic, $modal == [ ..., $modalities == [ $modal_system_S5, {$box(#a)} == $modal_system_K
//   ] ]).
// and a system it does not know is an error, never taken for K.
//
// Formulas use ~ & | => <= <=> <~> ~| ~& with $true and $false, the modalities {$box} @ (F),
// {$dia} @ (F), {$box(#a)} @ (F), {$dia(#a)} @ (F), their other names {$necessary},
// {$possible}, {$knows(#a)} and {$believes(#a)} (boxes both), their short forms [.] F, <.> F,
// [#a] F, <#a> F, also applied with @, [.] @ (F), and atoms that are lower words or single-quoted.
// An index that is a number is the numbered agent of the modal language ({$box(#3)} is [3]), and
// the modalities without an index are those of agent #1. TPTP gives its connectives no precedence:
// a binary formula that mixes two connectives needs parentheses, and only & and | chain.
//
// Whatever is outside propositional multi-modal logic (quantifiers, variables, equality,
// terms with arguments, numbers, include) is an error that names the construct.
class tptpreader : public formulareader {
    scanner in;
    precedenceparser parser;
    // The agent of the modalities without an index.
    agent unindexed;
    // A comment without its end has taken the rest of the input.
    bool commentrest = false;
    // The logic of the formulas from here on.
    std::shared_ptr<const ::modal::logic> declared;

    // Takes white space and comments; fails on a comment without its end.
    void skipblank();
    void skipmore();
    void expect(char c, std::string_view what);
    std::string lowerword(std::string_view what);
    std::string name();
    // The name in a quoted atom at the front, which it takes.
    std::string quoted();
    form formula();
    void atom(textplace at);
    void symbol(textplace at);
    void modality(textplace at);
    void shortmodality(logop op, textplace at);
    agent index();
    // The index after its '#', which is taken.
    agent indexname();
    // The index of a modality in braces and the closing brace, after the modality's name.
    agent braceindex();
    // The ')' after the index of a modality in braces, and the closing brace.
    void closeindex();
    // The word after a $ at the front, with the $, which it takes; `what` for a message.
    std::string dollarword(std::string_view what);
    // The rest of a logic line after its role, up to the ) that closes it.
    void logicline();
    modalsystem systemvalue();
    // Takes a value of the logic line that is not read, up to the , or ] after it.
    void skipvalue();
    // Takes everything up to the ) that closes the annotated formula, which it leaves.
    void skipnested();
    // Where the /* comment at the front ends: at the * of its */, or at the end of the input.
    std::uint64_t commentend();
    // Where the quoted text at the front ends: at its closing quote, or at the line end or
    // the end of the input that comes first.
    std::uint64_t quotedend();
    // Whether the front starts a line with the keyword of an annotated formula or include.
    bool atannotatedformula();

  public:
    tptpreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
