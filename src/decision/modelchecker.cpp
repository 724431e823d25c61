/*
 * Decides whether a modal formula is true at one world of a finite Kripke model, without recursion
 * over the formula. The constructor turns the model's edges into successor lists by agent; holds()
 * then has number() give equal subformulas one number, operands first, and runs a stack of
 * (subformula, world) tasks. Finished values go through store() and are read back through known(),
 * which hide whether a bit table or a hash table keeps them. Numbers and values outlive a call, so
 * a later formula on the same checker reuses them, and spend() charges the growth of the tables to
 * one budget.
 */
#include "modelchecker.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <unordered_map>

namespace modal {

namespace {

// The address of a formula's node serves as its identity: handles that share a node give the same
// pointer, so number() walks a shared subtree once.
const void* nodeof(const form& f) {
    if (const variable* v = f.get<variable>()) return v;
    if (const nullary* n = f.get<nullary>()) return n;
    if (const unary* u = f.get<unary>()) return u;
    if (const binary* b = f.get<binary>()) return b;
    return f.get<struct modal>();
}

// Marks a free slot. No real key equals it: the constructor keeps the number of worlds within 32
// bits, so the low half of a key, a world index, is at most 2^32 - 2.
constexpr std::uint64_t empty = std::numeric_limits<std::uint64_t>::max();
// Kinds of subformula beyond the operators of logop.
constexpr int atomop = -1;

} // namespace

// Keeps a reference to the model, which must outlive the checker and stay unchanged, since stored
// values are not computed again.
modelchecker::modelchecker(const kripkemodel& m, std::size_t budget) : model(m), budget(budget) {
    if (m.worlds == 0 || m.root >= m.worlds || m.true_atoms.size() != m.worlds ||
        m.worlds > std::numeric_limits<std::uint32_t>::max())
        throw std::invalid_argument("model: the root or the atom lists do not fit its worlds");
    for (const auto& [name, pairs] : m.edges) {
        auto& out = successors[name];
        // Charged before the lists are built, so that a model too large for the budget throws
        // first. Each edge counts 8 bytes for a 4-byte index, which leaves some room for spare
        // capacity.
        spend(m.worlds * sizeof(out[0]) + pairs.size() * 8);
        out.assign(m.worlds, {});
        for (const auto& [from, to] : pairs) {
            if (from >= m.worlds || to >= m.worlds)
                throw std::invalid_argument("model: an edge leaves its worlds");
            // The checks above make the narrowing lossless. A repeated edge stays in the list
            // twice; its second visit just finds the value known.
            out[from].push_back(static_cast<std::uint32_t>(to));
        }
    }
    spend(m.worlds * sizeof(none[0]));
    none.assign(m.worlds, {});
    // The size must be a power of two, because slot() wraps its index with a mask; growth by
    // doubling keeps it so.
    keys.assign(1024, empty);
    values.assign(1024, 0);
}

// The total only rises: a table replaced by a larger one stays counted.
void modelchecker::spend(std::size_t bytes) {
    used += bytes;
    if (budget > 0 && used > budget) throw overbudget{};
}

bool modelchecker::atom(const std::string& name, std::size_t world) const {
    const auto& atoms = model.true_atoms[world];
    return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

// Numbers the subformulas of f, equal ones alike, after their operands.
std::uint32_t modelchecker::number(const form& top) {
    // Addresses identify nodes only while this formula lives, so this map is made anew in each
    // call; what lasts between calls is `numbers`, keyed by structure.
    std::unordered_map<const void*, std::uint32_t> done;
    std::vector<std::pair<const form*, bool>> stack{{&top, false}};
    while (!stack.empty()) {
        // Copied out of the stack, since the pushes below may move its elements.
        auto [fp, expanded] = stack.back();
        const form& f = *fp;
        if (done.count(nodeof(f))) {
            stack.pop_back();
            continue;
        }
        const unary* u = f.get<unary>();
        const binary* b = f.get<binary>();
        const struct modal* m = f.get<struct modal>();
        if (!expanded) {
            stack.back().second = true;
            if (u) stack.push_back({&u->sub, false});
            if (b) {
                // The right operand goes in first, so that the left one is on top and is numbered
                // first.
                stack.push_back({&b->right, false});
                stack.push_back({&b->left, false});
            }
            if (m) stack.push_back({&m->sub, false});
            continue;
        }
        subformula s{0, 0, 0, nullptr, nullptr};
        std::string name;
        if (const variable* v = f.get<variable>()) {
            s.op = atomop;
            name = v->name;
        } else if (const nullary* n = f.get<nullary>())
            s.op = n->op;
        else if (u) {
            s.op = u->op;
            s.left = done.at(nodeof(u->sub));
        } else if (b) {
            s.op = b->op;
            s.left = done.at(nodeof(b->left));
            s.right = done.at(nodeof(b->right));
        } else if (m) {
            s.op = m->op;
            s.left = done.at(nodeof(m->sub));
            name = m->ag.getstring();
        } else
            throw std::logic_error("modelchecker: empty formula");
        // In p & p with two separate nodes for p, the first p gets 0, the second finds the same
        // key and gets 0 too, and the conjunction, keyed by (op_and, 0, 0, ""), gets 1.
        auto [it, fresh] = numbers.try_emplace({s.op, s.left, s.right, name},
                                               static_cast<std::uint32_t>(subformulas.size()));
        if (fresh) {
            // The map's node with its key, and the entry.
            spend(128 + sizeof(subformula));
            // Points into the map's own key, which stays put while the map grows.
            s.name = &std::get<3>(it->first);
            if (m) {
                auto found = successors.find(name);
                // An agent without edges sees nothing from any world, which makes its boxes true
                // and its diamonds false.
                s.seen = found == successors.end() ? &none : &found->second;
            }
            subformulas.push_back(s);
        }
        done.emplace(nodeof(f), it->second);
        stack.pop_back();
    }
    return done.at(nodeof(top));
}

std::uint8_t* modelchecker::slot(std::uint32_t sub, std::uint32_t world, bool make) {
    const std::uint64_t key = (std::uint64_t{sub} << 32) | world;
    // The low half of the product depends on the world alone; folding in the high half lets the
    // subformula affect the starting slot as well.
    std::uint64_t h = key * 0x9e3779b97f4a7c15ull;
    std::size_t mask = keys.size() - 1;
    for (std::size_t i = (h ^ (h >> 32)) & mask;; i = (i + 1) & mask) {
        if (keys[i] == key) return &values[i];
        if (keys[i] != empty) continue;
        if (!make) return nullptr;
        // At most half the slots are ever filled, so a probe always meets a free one and ends.
        // With 1024 slots, the 513th key causes the growth to 2048.
        if (2 * (filled + 1) > keys.size()) {
            // Grow, and place every value again.
            spend(keys.size() * 2 * (sizeof(keys[0]) + sizeof(values[0])));
            std::vector<std::uint64_t> oldkeys(keys.size() * 2, empty);
            std::vector<std::uint8_t> oldvalues(keys.size() * 2, 0);
            oldkeys.swap(keys);
            oldvalues.swap(values);
            filled = 0;
            for (std::size_t j = 0; j < oldkeys.size(); ++j)
                if (oldkeys[j] != empty)
                    *slot(static_cast<std::uint32_t>(oldkeys[j] >> 32),
                          static_cast<std::uint32_t>(oldkeys[j]), true) = oldvalues[j];
            // Probes afresh, as the index found before belongs to the old table. Pointers returned
            // earlier are invalid after a growth too.
            return slot(sub, world, true);
        }
        keys[i] = key;
        ++filled;
        return &values[i];
    }
}

int modelchecker::known(std::uint32_t sub, std::uint32_t world) {
    if (!dense) {
        const std::uint8_t* v = slot(sub, world, false);
        return v ? *v : -1;
    }
    const std::size_t at = std::size_t{sub} * model.worlds + world;
    // Rows of subformulas numbered after the table was sized may lie past its end; nothing is
    // known of them yet.
    if (at / 4 >= bits.size()) return -1;
    // A pair of bits is 0 for unknown, 1 for false and 2 for true. With 5 worlds, subformula 2 at
    // world 3 is pair 13: byte 3, shifted by 2.
    const int pair = (bits[at / 4] >> (2 * (at % 4))) & 3;
    return pair == 0 ? -1 : pair - 1;
}

void modelchecker::store(std::uint32_t sub, std::uint32_t world, bool value) {
    if (!dense) {
        *slot(sub, world, true) = value;
        return;
    }
    const std::size_t at = std::size_t{sub} * model.worlds + world;
    if (at / 4 >= bits.size()) {
        const std::size_t size = std::max(at / 4 + 1, 2 * bits.size());
        spend(size - bits.size());
        bits.resize(size, 0);
    }
    // Setting bits by OR relies on the pair being 0 before. That holds because a task is dropped
    // when its value is known, and its operands are smaller subformulas that never lead back to
    // it.
    bits[at / 4] = static_cast<std::uint8_t>(bits[at / 4] | ((value ? 2 : 1) << (2 * (at % 4))));
}

bool modelchecker::holds(const form& f, std::size_t w) {
    if (w >= model.worlds) throw std::invalid_argument("model: no such world");
    const std::uint32_t top = number(f);
    // Two bits for each pair while they come to no more than 64 MiB, or to no more than the
    // model's lists of atoms take, and to no more than half of what is left of the budget (a
    // hash table of what is asked for otherwise); chosen at the first formula, whose values
    // the later ones find where it left them.
    if (filled == 0 && bits.empty()) {
        std::size_t atombytes = 0;
        for (const auto& atoms : model.true_atoms)
            atombytes += atoms.size() * sizeof(std::string);
        // Four pairs fit a byte: 10 subformulas at 6 worlds take 60 / 4 + 1 = 16 bytes. Under a
        // budget of 1000 with 200 used, up to 300 bytes are accepted.
        const std::size_t bytes = subformulas.size() * model.worlds / 4 + 1;
        dense = bytes <= std::max(std::size_t{1} << 26, atombytes) &&
                (budget == 0 || used + bytes <= budget / 2);
        if (dense) {
            spend(bytes);
            bits.assign(bytes, 0);
        }
    }
    // Operands are evaluated one at a time, and only until the value is settled: a conjunct
    // that is false, a successor where a box's operand is false, and so on.
    struct task {
        std::uint32_t sub, world;
        // How many operands (successors, for a modality) have been asked for.
        std::uint32_t asked;
    };
    std::vector<task> stack{{top, static_cast<std::uint32_t>(w), 0}};
    // Gives false for an unknown value as well, so it may be asked only about operands whose task
    // has finished.
    auto value = [&](std::uint32_t sub, std::uint32_t world) { return known(sub, world) == 1; };
    while (!stack.empty()) {
        // A push may move the stack and leave this reference dangling; hence `asked` is updated
        // before each push, and `continue` follows it.
        task& t = stack.back();
        if (t.asked == 0 && known(t.sub, t.world) >= 0) {
            stack.pop_back();
            continue;
        }
        const subformula& s = subformulas[t.sub];
        int result = -1; // not settled yet
        if (s.op == atomop)
            result = atom(*s.name, t.world);
        else if (s.op == op_true || s.op == op_false)
            result = s.op == op_true;
        else if (s.op == op_not) {
            if (t.asked++ == 0) {
                stack.push_back({s.left, t.world, 0});
                continue;
            }
            result = !value(s.left, t.world);
        } else if (s.op == op_and || s.op == op_or || s.op == op_imp || s.op == op_equiv) {
            if (t.asked == 0) {
                t.asked = 1;
                stack.push_back({s.left, t.world, 0});
                continue;
            }
            const bool l = value(s.left, t.world);
            if (t.asked == 1) {
                if (s.op == op_and && !l) result = 0;
                if (s.op == op_or && l) result = 1;
                if (s.op == op_imp && !l) result = 1;
                if (result < 0) {
                    t.asked = 2;
                    stack.push_back({s.right, t.world, 0});
                    continue;
                }
            } else {
                const bool r = value(s.right, t.world);
                // Here the left operand has not settled the value, so for a conjunction,
                // disjunction or implication the right operand alone decides.
                result = s.op == op_equiv ? l == r : r;
            }
        } else if (s.op == op_box || s.op == op_dia) {
            const bool box = s.op == op_box;
            const std::vector<std::uint32_t>& seen = (*s.seen)[t.world];
            // The successor asked for last has been evaluated: it may settle the value.
            if (t.asked > 0 && value(s.left, seen[t.asked - 1]) != box) result = !box;
            if (result < 0) {
                // All successors, possibly none, agreed with the default: true for a box, false
                // for a diamond. A diamond over successors 2 and 5, with its operand false at 2
                // and true at 5, is settled as true above instead, after both were asked.
                if (t.asked == seen.size())
                    result = box;
                else {
                    const std::uint32_t next = seen[t.asked++];
                    stack.push_back({s.left, next, 0});
                    continue;
                }
            }
        } else
            throw std::logic_error("modelchecker: unknown operator");
        // Must come before the pop, which destroys the task that `t` refers to.
        store(t.sub, t.world, result == 1);
        stack.pop_back();
    }
    return value(top, static_cast<std::uint32_t>(w));
}

} // namespace modal
