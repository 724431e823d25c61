/*
 * Turns formulas into a graph of numbered nodes in negation normal form, where equal nodes are
 * shared and the negation of a node is a single lookup. add walks a formula with a stack of its
 * own and builds from the leaves up, through atom, junction and modality. New nodes come in pairs,
 * a node and its dual with the next id, each naming the other. The operands of all nodes lie in
 * the one array `kids`, where a vertex owns the range from begin to end. When the graph is
 * complete, watchfrom prepares the lists of disjunctions and measures the memory held.
 */
#include "formulagraph.h"

#include <algorithm>
#include <stdexcept>

namespace modal {

namespace {

// A conjunction or disjunction takes in the operands of an operand of its own kind only while
// they are few: a chain of a hundred thousand of them then costs no more than one walk.
constexpr std::size_t absorbedmost = 64;

// The node of a formula, the same for every handle of it.
const void* identity(const form& f) {
    // The address of the node serves as its identity. A form that holds none of these kinds gives
    // null, and add ends in a logic_error for it.
    if (const variable* v = f.get<variable>()) return v;
    if (const nullary* n = f.get<nullary>()) return n;
    if (const unary* u = f.get<unary>()) return u;
    if (const binary* b = f.get<binary>()) return b;
    return f.get<struct modal>();
}

// Each number takes the same four bytes, so keys need no separators: a kind, an index and two
// operands make 1 + 4 + 8 = 13 bytes.
void appendnumber(std::string& key, std::uint32_t n) {
    key.append(reinterpret_cast<const char*>(&n), sizeof n);
}

} // namespace

// The order must agree with truenode and falsenode, which the other methods use directly as ids.
// These two vertices have no key in `shared`.
formulagraph::formulagraph(bool simplify) : simplify(simplify) {
    vertices.push_back({k_true, 0, falsenode, 0, 0});
    vertices.push_back({k_false, 0, truenode, 0, 0});
}

std::uint32_t formulagraph::atom(const std::string& name) {
    auto [it, added] = atomindex.try_emplace(name, static_cast<std::uint32_t>(atoms.size()));
    if (added) atoms.push_back(name);
    const std::uint32_t index = it->second;
    std::string key(1, static_cast<char>(k_atom));
    appendnumber(key, index);
    auto [node, fresh] = shared.try_emplace(key, static_cast<std::uint32_t>(vertices.size()));
    if (fresh) {
        // In a new graph the first atom gets id 2 and its negation 3, the next atom 4 and 5. Only
        // the positive one has a key in `shared`; the other is reached through `negation`.
        const auto id = static_cast<std::uint32_t>(vertices.size());
        vertices.push_back({k_atom, index, id + 1, 0, 0});
        vertices.push_back({k_natom, index, id, 0, 0});
    }
    return node->second;
}

std::uint32_t formulagraph::agentnumber(const agent& a) {
    auto [it, added] =
        agentindex.try_emplace(a.getstring(), static_cast<std::uint32_t>(agents.size()));
    if (added) agents.push_back(a);
    return it->second;
}

std::uint32_t formulagraph::make(kind k, std::uint32_t index, const std::uint32_t* first,
                                 const std::uint32_t* last, kind dual) {
    std::string key(1, static_cast<char>(k));
    appendnumber(key, index);
    for (const std::uint32_t* p = first; p != last; ++p)
        appendnumber(key, *p);
    auto [it, fresh] =
        shared.try_emplace(std::move(key), static_cast<std::uint32_t>(vertices.size()));
    // The node found may have been made as the dual of another: after the conjunction of 2 and 4,
    // the disjunction of 3 and 5 is already here.
    if (!fresh) return it->second;
    const auto id = static_cast<std::uint32_t>(vertices.size());
    const auto count = static_cast<std::uint32_t>(last - first);
    const auto start = static_cast<std::uint32_t>(kids.size());
    // `first` and `last` must not point into `kids`, whose storage may move as it grows. junction
    // passes a separate vector and modality the address of a parameter.
    kids.insert(kids.end(), first, last);
    // The dual's operands are the negations, in the order of their own ids.
    std::string dualkey(1, static_cast<char>(dual));
    appendnumber(dualkey, index);
    scratch.clear();
    for (std::uint32_t i = 0; i < count; ++i)
        scratch.push_back(vertices[kids[start + i]].negation);
    // Junctions are looked up by sorted operands, so the dual's key must be sorted as well. With
    // simplify off, a conjunction of 2 and 3 can occur; the negations come out as 3 and 2 and have
    // to be put back in order.
    if (k == k_and || k == k_or) std::sort(scratch.begin(), scratch.end());
    for (std::uint32_t n : scratch)
        appendnumber(dualkey, n);
    shared.emplace(std::move(dualkey), id + 1);
    kids.insert(kids.end(), scratch.begin(), scratch.end());
    // Both ranges lie side by side in `kids`: with start 10 and two operands, the node owns 10 to
    // 12 and its dual 12 to 14, ends excluded.
    vertices.push_back({k, index, id + 1, start, start + count});
    vertices.push_back({dual, index, id, start + count, start + 2 * count});
    return id;
}

std::uint32_t formulagraph::junction(kind k, std::vector<std::uint32_t>& operands) {
    const kind dual = k == k_and ? k_or : k_and;
    // The unit is the operand that changes nothing and is dropped; the zero decides the whole
    // junction by itself.
    const std::uint32_t unit = k == k_and ? truenode : falsenode;
    const std::uint32_t zero = k == k_and ? falsenode : truenode;
    if (simplify) {
        std::vector<std::uint32_t> flat;
        flat.reserve(operands.size());
        for (std::uint32_t o : operands) {
            const vertex& v = vertices[o];
            // In a chain of distinct atoms, a node with 64 operands is still taken in and gives
            // one with 65. That one is then kept as a single operand, so the next node has just 2.
            if (v.k == k && v.end - v.begin <= absorbedmost)
                flat.insert(flat.end(), kids.begin() + v.begin, kids.begin() + v.end);
            else
                flat.push_back(o);
        }
        operands.swap(flat);
    }
    // Sorting gives p & q and q & p the same key in make, puts duplicates side by side for unique,
    // and is what the binary searches below depend on.
    std::sort(operands.begin(), operands.end());
    operands.erase(std::unique(operands.begin(), operands.end()), operands.end());
    operands.erase(std::remove(operands.begin(), operands.end(), unit), operands.end());
    if (std::binary_search(operands.begin(), operands.end(), zero)) return zero;
    if (simplify)
        for (std::uint32_t o : operands)
            if (std::binary_search(operands.begin(), operands.end(), vertices[o].negation))
                return zero;
    // Nothing is left when every operand was the unit, so the empty conjunction is true and the
    // empty disjunction false. A single operand stands for itself, as in p & p.
    if (operands.empty()) return unit;
    if (operands.size() == 1) return operands[0];
    return make(k, 0, operands.data(), operands.data() + operands.size(), dual);
}

std::uint32_t formulagraph::modality(kind k, std::uint32_t agentnum, std::uint32_t operand) {
    // These two hold whatever the relation is. A box of false or a diamond of true depends on
    // whether the world has a successor, so both become nodes.
    if (k == k_box && operand == truenode) return truenode;
    if (k == k_dia && operand == falsenode) return falsenode;
    return make(k, agentnum, &operand, &operand + 1, k == k_box ? k_dia : k_box);
}

std::uint32_t formulagraph::add(const form& top) {
    // Each formula node is made once, after its operands: a node is pushed, and taken off
    // again when the nodes of its operands are known.
    std::unordered_map<const void*, std::uint32_t> made;
    struct step {
        const form* f;
        bool expanded;
    };
    std::vector<step> stack{{&top, false}};
    std::vector<std::uint32_t> operands;
    auto madeof = [&](const form& f) { return made.at(identity(f)); };
    while (!stack.empty()) {
        step& s = stack.back();
        const form& f = *s.f;
        const void* id = identity(f);
        // A subformula that occurs twice can be on the stack twice; the second visit finds it made
        // and only takes it off.
        if (made.count(id)) {
            stack.pop_back();
            continue;
        }
        if (!s.expanded) {
            // Set before anything is pushed, because push_back may move the stack and leave `s`
            // dangling. `f` refers to the formula and not to the stack, so it stays valid.
            s.expanded = true;
            if (const unary* u = f.get<unary>())
                stack.push_back({&u->sub, false});
            else if (const binary* b = f.get<binary>()) {
                // The right operand goes on first so that the left is built first: in a new graph,
                // p & q gives p the id 2 and q the id 4.
                stack.push_back({&b->right, false});
                stack.push_back({&b->left, false});
            } else if (const struct modal* m = f.get<struct modal>())
                stack.push_back({&m->sub, false});
            continue;
        }
        std::uint32_t node;
        if (const variable* v = f.get<variable>())
            node = atom(v->name);
        else if (const nullary* n = f.get<nullary>())
            node = n->op == op_true ? truenode : falsenode;
        else if (const unary* u = f.get<unary>())
            node = vertices[madeof(u->sub)].negation;
        else if (const binary* b = f.get<binary>()) {
            const std::uint32_t l = madeof(b->left), r = madeof(b->right);
            const std::uint32_t nl = vertices[l].negation, nr = vertices[r].negation;
            switch (b->op) {
            case op_and:
                operands = {l, r};
                node = junction(k_and, operands);
                break;
            case op_or:
                operands = {l, r};
                node = junction(k_or, operands);
                break;
            case op_imp:
                operands = {nl, r};
                node = junction(k_or, operands);
                break;
            // Becomes (not l or r) and (l or not r). With p as 2 and q as 4 the clauses are {3, 4}
            // and {2, 5}. junction rearranges the vector it is given, so `operands` is filled
            // afresh for each call.
            case op_equiv: {
                operands = {nl, r};
                const std::uint32_t forth = junction(k_or, operands);
                operands = {l, nr};
                const std::uint32_t back = junction(k_or, operands);
                operands = {forth, back};
                node = junction(k_and, operands);
                break;
            }
            default: throw std::logic_error("formulagraph: unknown binary operator");
            }
        } else if (const struct modal* m = f.get<struct modal>())
            node = modality(m->op == op_box ? k_box : k_dia, agentnumber(m->ag), madeof(m->sub));
        else
            throw std::logic_error("formulagraph: empty formula");
        made.emplace(id, node);
        stack.pop_back();
    }
    return made.at(identity(top));
}

void formulagraph::watchfrom(std::uint32_t root) {
    // There is one list per vertex that exists now, so this has to run after the last add; later
    // nodes would have no list.
    occurrences.assign(vertices.size(), {});
    std::vector<bool> reached(vertices.size(), false);
    std::vector<std::uint32_t> stack{root};
    reached[root] = true;
    while (!stack.empty()) {
        const std::uint32_t v = stack.back();
        stack.pop_back();
        for (std::uint32_t i = vertices[v].begin; i < vertices[v].end; ++i) {
            // Recorded before the test of `reached`, since a node shared by several disjunctions
            // must be listed under each of them. Every vertex is expanded once, so no entry is
            // doubled.
            if (vertices[v].k == k_or) occurrences[kids[i]].push_back(v);
            if (!reached[kids[i]]) {
                reached[kids[i]] = true;
                stack.push_back(kids[i]);
            }
        }
    }
    // Measured last, because the lists just filled are part of the sum.
    held = measure();
}

std::size_t formulagraph::measure() const {
    // What malloc keeps beside a block, and what a string holds in itself.
    constexpr std::size_t overhead = 16, inplace = 15;
    // An empty container has no block and so no overhead, while 100 bytes count as 116.
    auto block = [&](std::size_t bytes) { return bytes ? bytes + overhead : 0; };
    auto text = [&](const std::string& t) {
        return t.capacity() > inplace ? block(t.capacity() + 1) : 0;
    };
    // A node of an unordered_map: the link, the pair and the cached hash.
    auto maps = [&](const auto& m, std::size_t pair) {
        std::size_t n =
            block(m.bucket_count() * sizeof(void*)) + m.size() * block(pair + 2 * sizeof(void*));
        for (const auto& [key, value] : m)
            n += text(key);
        return n;
    };
    // Capacities are summed, not sizes, since the reserve of a vector is held memory too.
    std::size_t n = block(vertices.capacity() * sizeof(vertex)) +
                    block(kids.capacity() * sizeof(std::uint32_t)) +
                    block(scratch.capacity() * sizeof(std::uint32_t)) +
                    block(atoms.capacity() * sizeof(std::string)) +
                    block(agents.capacity() * sizeof(agent)) +
                    block(occurrences.capacity() * sizeof(std::vector<std::uint32_t>));
    for (const std::string& a : atoms)
        n += text(a);
    for (const auto& o : occurrences)
        n += block(o.capacity() * sizeof(std::uint32_t));
    n += maps(atomindex, sizeof(std::pair<const std::string, std::uint32_t>));
    n += maps(agentindex, sizeof(std::pair<const std::string, std::uint32_t>));
    n += maps(shared, sizeof(std::pair<const std::string, std::uint32_t>));
    return n;
}

} // namespace modal
