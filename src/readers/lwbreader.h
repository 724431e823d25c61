#ifndef MODALREPL_LWBREADER_H
#define MODALREPL_LWBREADER_H

#include "formulareader.h"
#include "precedenceparser.h"
#include "scanner.h"

#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>

namespace modal {

// What LWB's notation and InToHyLo's share: the connectives ~ & v -> <->, which bind alike,
// and the words v, true and false.
namespace lwbsyntax {

inline constexpr precedenceparser::connective conjunction{"&", op_and, 4, grouping::left};
inline constexpr precedenceparser::connective disjunction{"v", op_or, 3, grouping::left};
inline constexpr precedenceparser::connective implication{"->", op_imp, 2, grouping::right};
inline constexpr precedenceparser::connective equivalence{"<->", op_equiv, 1, grouping::right};

// Hands the token of ~ & ( ) -> or <-> at the front of `in`, which is at `at`, to `parser`
// and takes it; whether one was there.
inline bool symbol(scanner& in, precedenceparser& parser, textplace at) {
    std::uint64_t length = 1;
    switch (in.at(0)) {
    case '~': parser.negation(at, "~"); break;
    case '&': parser.binary(conjunction, at); break;
    case '(': parser.open(at); break;
    case ')': parser.close(at); break;
    case '-':
        if (in.at(1) != '>') return false;
        parser.binary(implication, at);
        length = 2;
        break;
    case '<':
        if (in.at(1) != '-' || in.at(2) != '>') return false;
        parser.binary(equivalence, at);
        length = 3;
        break;
    default: return false;
    }
    in.takeplain(length);
    return true;
}

// Hands the word `text` at `at` to `parser` if it is v, true or false; whether it was.
inline bool sharedword(precedenceparser& parser, std::string_view text, textplace at) {
    if (text == "v")
        parser.binary(disjunction, at);
    else if (text == "true" || text == "false")
        parser.operand(form(text[0] == 't' ? op_true : op_false), at, text);
    else
        return false;
    return true;
}

} // namespace lwbsyntax

// Formulas as the Logics Workbench writes them: ~ & v -> <->, true and false, box and dia,
// one formula per line or several separated by ;. A formula goes on over the next line while
// it is incomplete (a parenthesis is open, or an operator waits for its operand).
//
// Precedence, tightest first: ~ box dia, then &, v, ->, <->; & and v group to the left, ->
// and <-> to the right. The multi-agent logics number their modalities, box1 p and dia2 p,
// which are the modalities [1]p and <2>p of the modal language; plain box and dia are box1
// and dia1.
//
// The files of LWB's benchmarks are read too: a title line "benchmark formulas NAME", "begin",
// numbered formulas "N: FORMULA" and "end". Each formula is named NAME_N, the name without
// its .txt.
class lwbreader : public formulareader {
    scanner in;
    precedenceparser parser;
    // The agent of the modalities without an index.
    agent unindexed;

    // The benchmark layout: whether the input started with its title, the title's name, and
    // the number of the formula being read.
    bool layout = false;
    bool first = true;
    std::string title;
    std::string label;

    void word(textplace at);
    // Takes a line or a label of the benchmark layout at the front, if one is there.
    bool layoutline();
    std::optional<entry> labelled(std::optional<entry> e);

  public:
    lwbreader(std::istream& stream, const std::string& filename);

  protected:
    std::optional<entry> read() override;
    void skipformula() override;
};

} // namespace modal

#endif
