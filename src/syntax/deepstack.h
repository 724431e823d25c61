#ifndef MODALREPL_DEEPSTACK_H
#define MODALREPL_DEEPSTACK_H

#include "../formulas/agent.h"
#include "../formulas/form.h"
#include "symbol.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <stdexcept>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace modal {

// The bottom of the parser's stacks, below the part that the parse works on: what a deeply
// nested formula keeps open. It is kept small, so that a formula nested a million deep needs
// little memory: each state has a cell of two bytes (the state, the type of the symbol that
// led to it and where that symbol's attribute is), and the attributes are kept by kind in
// arrays of their own, a formula as its form, an agent as its pointer, anything else as a
// whole symbol. A terminal without an attribute takes its cell alone.
//
// A state that no symbol led to (the start state) has a cell too. Symbols are numbered from
// the bottom as if those cells were not there.
class deepstack {
  public:
    std::size_t states() const { return cells.size(); }
    std::size_t symbols() const { return cells.size() - bare; }
    bool empty() const { return cells.empty(); }

    // The state at position k from the bottom.
    std::size_t state(std::size_t k) const { return cells[k].state; }
    // The type of symbol k from the bottom.
    symboltype type(std::size_t k) const;

    void clear();

    // The parser keeps the top of its stacks in growable arrays of states and symbols, the
    // symbol at each distance from the top beside the state at that distance, and states
    // without a symbol (the start state) below them all. takebottom moves all but the top
    // `kept` states of those arrays here, with their symbols, and says whether it could: not
    // when there are more symbols than states. givetop moves up to n states with their symbols
    // back below what the arrays hold, and grows them only if they lack the room.
    bool takebottom(std::vector<std::size_t>& states, std::vector<symbol>& symbols,
                    std::size_t kept);
    void givetop(std::vector<std::size_t>& states, std::vector<symbol>& symbols, std::size_t n);
    // Pops states with their symbols, from the arrays first, until the arrays and this hold n
    // states together.
    void cut(std::vector<std::size_t>& states, std::vector<symbol>& symbols, std::size_t n);
    // Gives back the memory of a deep stack once it is shallow again, so that what comes after
    // can have it.
    void shrink();

    // Writes each state as "S<n> ", or each symbol followed by three blanks.
    void printstates(std::ostream& os) const;
    void printsymbols(std::ostream& os) const;

  private:
    enum class place : std::uint8_t { none, form, agent, whole, nosymbol };
    struct cell {
        std::uint8_t state;
        std::uint8_t bits; // the type in the low five, the place above them

        symboltype type() const { return symboltype(bits & typemask); }
        place where() const { return place(bits >> typebits); }
    };
    static constexpr unsigned typebits = 5;
    static constexpr std::uint8_t typemask = (1u << typebits) - 1;
    static_assert(number_of_symboltypes <= typemask + 1);
    static_assert(sizeof(cell) == 2);

    std::vector<cell> cells;
    std::vector<form> forms;
    std::vector<agent> agents;
    std::vector<symbol> wholes;
    // Cells that no symbol led to.
    std::size_t bare = 0;

    // Pushes a state that no symbol led to.
    void pushstate(std::size_t state);
    // Pops the top n states with their symbols.
    void pop(std::size_t n);
    static cell makecell(std::size_t state, symboltype t, place where) {
        // The parser has a few dozen states and symbol types.
        if (state > 0xff || !known(t)) [[unlikely]]
            throw std::logic_error("parser state or symbol type out of range");
        return cell{static_cast<std::uint8_t>(state),
                    static_cast<std::uint8_t>(static_cast<unsigned>(t) |
                                              static_cast<unsigned>(where) << typebits)};
    }
};

} // namespace modal

#endif
