#ifndef MODALREPL_DENSETABLE_H
#define MODALREPL_DENSETABLE_H

#include "symbol.h"

#include <cstddef>
#include <vector>

namespace modal {

// One value for every pair of a state and a known symbol type, in one array: what a step of
// the parser reads instead of hashing the pair. Which states there are is the owner's to
// check (parser::indexed), once for all its tables.
template <typename T> class densetable {
  public:
    densetable(std::size_t nstates, const T& fill) : cells(nstates * number_of_symboltypes, fill) {}

    T& operator()(std::size_t state, symboltype t) { return cells[index(state, t)]; }
    const T& operator()(std::size_t state, symboltype t) const { return cells[index(state, t)]; }

  private:
    std::vector<T> cells;

    static std::size_t index(std::size_t state, symboltype t) {
        return state * number_of_symboltypes + static_cast<std::size_t>(t);
    }
};

} // namespace modal

#endif
