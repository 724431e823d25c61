#include "deepstack.h"

#include <algorithm>
#include <iterator>
#include <ostream>

namespace modal {

namespace {

// The index of an attribute that holds nothing.
constexpr std::size_t none_index = 0;
static_assert(std::is_same_v<std::variant_alternative_t<none_index, attribute>, std::monostate>);

// Capacity that shrink leaves alone.
constexpr std::size_t keep = 1 << 12;

template <typename T> void shrinkto(std::vector<T>& v, std::size_t most) {
    if (v.capacity() > most)
        std::vector<T>(std::make_move_iterator(v.begin()), std::make_move_iterator(v.end()))
            .swap(v);
}

// Room for n more, growing geometrically: a reserve of just what is needed each time would
// copy everything at every spill.
template <typename T> void reservefor(std::vector<T>& v, std::size_t n) {
    if (v.capacity() - v.size() < n) v.reserve(std::max(v.size() + n, 2 * v.capacity()));
}

} // namespace

symboltype deepstack::type(std::size_t k) const {
    std::size_t c = k;
    if (bare == 1 && cells[0].where() == place::nosymbol)
        c = k + 1;
    else if (bare > 0)
        for (c = 0;; ++c)
            if (cells[c].where() != place::nosymbol && k-- == 0) break;
    return cells[c].type();
}

void deepstack::pushstate(std::size_t state) {
    cells.push_back(makecell(state, sym_recover, place::nosymbol));
    ++bare;
}

void deepstack::pop(std::size_t n) {
    if (n > cells.size()) throw std::logic_error("popping below the bottom of the stack");
    for (std::size_t k = 0; k < n; ++k) {
        switch (cells.back().where()) {
        case place::none: break;
        case place::form: forms.pop_back(); break;
        case place::agent: agents.pop_back(); break;
        case place::whole: wholes.pop_back(); break;
        case place::nosymbol: --bare; break;
        }
        cells.pop_back();
    }
}

bool deepstack::takebottom(std::vector<std::size_t>& states, std::vector<symbol>& symbols,
                           std::size_t kept) {
    if (symbols.size() > states.size() || states.size() <= kept) return false;
    const std::size_t alone = states.size() - symbols.size();
    const std::size_t moved = states.size() - kept; // states, alone ones included
    if (moved < alone) return false;
    reservefor(forms, moved - alone);
    for (std::size_t k = 0; k < alone; ++k)
        pushstate(states[k]);
    // The cells are written in place: most symbols are moved by their cell alone.
    std::size_t c = cells.size();
    cells.resize(c + moved - alone);
    for (std::size_t k = alone; k < moved; ++k, ++c) {
        symbol& s = symbols[k - alone];
        if (s.attr.index() == none_index)
            cells[c] = makecell(states[k], s.type, place::none);
        else if (form* f = std::get_if<form>(&s.attr)) {
            cells[c] = makecell(states[k], s.type, place::form);
            forms.push_back(std::move(*f));
        } else if (agent* a = std::get_if<agent>(&s.attr)) {
            cells[c] = makecell(states[k], s.type, place::agent);
            agents.push_back(*a);
        } else {
            cells[c] = makecell(states[k], s.type, place::whole);
            wholes.push_back(std::move(s));
        }
    }
    std::move(states.begin() + std::ptrdiff_t(moved), states.end(), states.begin());
    states.resize(kept);
    std::move(symbols.begin() + std::ptrdiff_t(moved - alone), symbols.end(), symbols.begin());
    symbols.erase(symbols.begin() + std::ptrdiff_t(kept), symbols.end());
    return true;
}

void deepstack::givetop(std::vector<std::size_t>& states, std::vector<symbol>& symbols,
                        std::size_t n) {
    const std::size_t k = std::min(n, cells.size());
    const std::size_t first = cells.size() - k;
    // Where the attributes of the cells from `first` on begin in their arrays.
    std::size_t f = forms.size(), a = agents.size(), w = wholes.size(), b = 0;
    for (std::size_t c = first; c < cells.size(); ++c) {
        const place p = cells[c].where();
        f -= p == place::form;
        a -= p == place::agent;
        w -= p == place::whole;
        b += p == place::nosymbol;
    }
    // The few entries on top move up in place and the given ones go below them: building the
    // new top in a second pair of arrays would keep that much memory again.
    const std::size_t given = k - b;
    const std::size_t above = symbols.size();
    states.insert(states.begin(), k, 0);
    for (std::size_t j = 0; j < given; ++j)
        symbols.emplace_back(sym_recover);
    // With no symbol given (only the start state comes back) the entries stay where they are:
    // moving each onto itself would empty a std::string.
    if (given > 0)
        std::move_backward(symbols.begin(), symbols.begin() + std::ptrdiff_t(above), symbols.end());
    const std::size_t f0 = f, a0 = a, w0 = w;
    for (std::size_t c = first, j = 0, s = 0; c < cells.size(); ++c, ++j) {
        const cell at = cells[c];
        states[j] = at.state;
        if (at.where() == place::nosymbol) continue;
        symbol& to = symbols[s++];
        to.type = at.type();
        switch (at.where()) {
        case place::nosymbol: break;
        case place::none: to.attr.emplace<std::monostate>(); break;
        case place::form: to.attr.emplace<form>(std::move(forms[f++])); break;
        case place::agent: to.attr.emplace<agent>(agents[a++]); break;
        case place::whole: to = std::move(wholes[w++]); break;
        }
    }
    cells.resize(first);
    forms.erase(forms.begin() + std::ptrdiff_t(f0), forms.end());
    agents.erase(agents.begin() + std::ptrdiff_t(a0), agents.end());
    wholes.erase(wholes.begin() + std::ptrdiff_t(w0), wholes.end());
    bare -= b;
}

void deepstack::cut(std::vector<std::size_t>& states, std::vector<symbol>& symbols, std::size_t n) {
    while (states.size() + cells.size() > n && !states.empty()) {
        states.pop_back();
        if (!symbols.empty()) symbols.pop_back();
    }
    if (cells.size() > n) pop(cells.size() - n);
}

void deepstack::clear() {
    cells.clear();
    forms.clear();
    agents.clear();
    wholes.clear();
    bare = 0;
}

void deepstack::shrink() {
    shrinkto(cells, keep);
    shrinkto(forms, keep);
    shrinkto(agents, keep);
    shrinkto(wholes, keep);
}

void deepstack::printstates(std::ostream& os) const {
    for (const cell& c : cells)
        os << "S" << static_cast<unsigned>(c.state) << " ";
}

void deepstack::printsymbols(std::ostream& os) const {
    std::size_t f = 0, a = 0, w = 0;
    for (const cell& c : cells) {
        switch (c.where()) {
        case place::nosymbol: continue;
        case place::none: os << symbol(c.type()); break;
        case place::form: os << symbol(c.type(), attribute(forms[f++])); break;
        case place::agent: os << symbol(c.type(), attribute(agents[a++])); break;
        case place::whole: os << wholes[w++]; break;
        }
        os << "   ";
    }
}

} // namespace modal
