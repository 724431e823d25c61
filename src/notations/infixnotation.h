#ifndef MODALREPL_INFIXNOTATION_H
#define MODALREPL_INFIXNOTATION_H

#include "../input/charclass.h"
#include "notation.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

namespace modal {

// The input language itself, with the fewest parentheses that give the same formula under its
// precedence and grouping (formulas/precedence.h): ~p & q | ([a]r -> s -> t). Reading it back
// gives the formula that was written, for every formula that a parse can make. A name that the
// language would read as a keyword or not at all (TRUE, NNF, 'hello world') is written in the
// escape of names.h: q__TRUE, q__hello_20world.
//
// Other notations of the same shape take this one with spellings of their own, and where they
// differ further, with their own way of writing names and modalities (infixwalk.h) and their
// own table of the operands that stand in parentheses.
class infixnotation : public notation {
  public:
    bool escapes() const override { return true; }

    // How the constants, the negation and the connectives are written, by operator in the
    // order of logop, from op_false to op_equiv; a connective with the blanks around it.
    using spellings = std::array<std::string_view, op_equiv + 1>;
    // The modalities of agent #1, and the brackets of those of any other agent, around its
    // number or name.
    struct modalities {
        std::string_view box, dia, openbox, closebox, opendia, closedia;
    };

    // Where an operand stands, as a number: its operator's times two, plus one for the right
    // operand of a binary one. A modality's operand stands at op_box's, of either modality.
    // The formula itself stands at op_false's, which no operand does.
    static constexpr std::size_t places = 2 * (op_dia + 1);
    static constexpr std::uint8_t place(logop op, int which) {
        return static_cast<std::uint8_t>(2 * op + which);
    }
    static constexpr std::uint8_t top = 2 * op_false;
    // Whether an operand whose operator is `sub` needs parentheses, by place and by that
    // operator: op_not for a negation, op_box for a modality, and a binary one's own. A
    // constant or an atom never does.
    using parentheses = std::array<std::array<bool, op_dia + 1>, places>;
    // The table of a rule parenthesised(op, which, sub), with `op` and `sub` as above.
    template <typename Rule> static constexpr parentheses tableof(Rule parenthesised) {
        parentheses table{};
        for (logop op : {op_not, op_and, op_or, op_imp, op_equiv, op_box})
            for (int which : {0, 1})
                for (logop sub : {op_not, op_and, op_or, op_imp, op_equiv, op_box})
                    table[place(op, which)][sub] = parenthesised(op, which, sub);
        return table;
    }
    // Those of the modal language: by precedence and grouping.
    static const parentheses byprecedence;

    // How a notation of this shape writes what it writes alike.
    struct style {
        spellings connectives;
        modalities modality;
        // The words that the notation would read as something else: such a name is escaped.
        std::initializer_list<std::string_view> keywords;
        const parentheses& parenthesised = byprecedence;
    };
    // The modal language's own.
    static const style infix;

    explicit infixnotation(const style& s = infix);

    // The hooks of printwith, which a notation of this shape hides with its own: writes the
    // name of a variable (as it is if plainword passes it at once, else as spellname decides),
    void name(std::string_view variable, textout& out) const {
        if (plainword(variable)) [[likely]]
            out.put(variable);
        else
            spellname(variable, out);
    }
    // writes what stands before a modality's operand and gives the number of ) after it.
    std::size_t openmodality(const modal& m, textout& out) const;

  protected:
    const style& spelled;

    void print(form& f, bool release, textout& out) override;
    // Writes `f` with the hooks of `n`, a notation of this shape (infixwalk.h): each one that
    // hides a hook calls this from its print.
    template <typename Notation>
    static void printwith(const Notation& n, form& f, bool release, textout& out);

    // Whether `name` is a word that no keyword, nor the escape, nor any other word marked by
    // suspect could be, by its first character and its length: such a name is written as it
    // is, without a closer look.
    bool plainword(std::string_view name) const;
    // Marks the words that a notation looks at more closely: those that start with one of
    // `firstcharacters` and have `fewest` characters or more.
    void suspect(std::string_view firstcharacters, std::size_t fewest = 1);
    // The words besides the keywords that the notation would read as something else, if any:
    // name escapes them too. Each of them must be marked by suspect.
    bool (*reserved)(std::string_view word) = nullptr;
    // Writes a modality as the modal language does, with the names of `n`: the modalities of
    // agent #1, and the brackets of any other around its number or its name.
    template <typename Notation>
    static void bracketed(const Notation& n, const modal& m, textout& out);

  private:
    template <typename Notation> struct visitor;
    // Writes a name that plainword did not pass: escaped if it is no word, a keyword, reserved
    // or what an escape could be, and as it is otherwise.
    [[gnu::noinline]] void spellname(std::string_view variable, textout& out) const;
    // By first character, a bit for each length of a word that is looked at more closely; the
    // last bit stands for that length and all longer ones.
    std::array<std::uint64_t, 256> suspects{};
    static constexpr std::size_t longest = 63;
    // Whether each name of one byte is a plain word and none of the keywords: what
    // names::plain says, looked up.
    std::array<bool, 256> plainbyte{};
};

inline bool infixnotation::plainword(std::string_view name) const {
    static constexpr std::array<bool, 256> wordchar = charclass::setof(charclass::wordchar);
    if (name.empty()) return false;
    const std::size_t length = name.size() < longest ? name.size() : longest;
    if ((suspects[static_cast<unsigned char>(name[0])] >> length) & 1) return false;
    for (char c : name)
        if (!wordchar[static_cast<unsigned char>(c)]) return false;
    return true;
}

} // namespace modal

#endif
