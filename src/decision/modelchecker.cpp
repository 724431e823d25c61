#include "modelchecker.h"

#include <algorithm>
#include <stdexcept>

namespace modal {

namespace {

const void* nodeof(const form& f) {
    if (const variable* v = f.get<variable>()) return v;
    if (const nullary* n = f.get<nullary>()) return n;
    if (const unary* u = f.get<unary>()) return u;
    if (const binary* b = f.get<binary>()) return b;
    return f.get<struct modal>();
}

} // namespace

modelchecker::modelchecker(const kripkemodel& m) : model(m) {
    if (m.worlds == 0 || m.root >= m.worlds || m.true_atoms.size() != m.worlds)
        throw std::invalid_argument("model: the root or the atom lists do not fit its worlds");
    for (const auto& [name, pairs] : m.edges) {
        auto& out = successors[name];
        out.assign(m.worlds, {});
        for (const auto& [from, to] : pairs) {
            if (from >= m.worlds || to >= m.worlds)
                throw std::invalid_argument("model: an edge leaves its worlds");
            out[from].push_back(to);
        }
    }
    none.assign(m.worlds, {});
}

bool modelchecker::atom(const std::string& name, std::size_t world) const {
    const auto& atoms = model.true_atoms[world];
    return std::find(atoms.begin(), atoms.end(), name) != atoms.end();
}

bool modelchecker::holds(const form& top, std::size_t world) {
    if (world >= model.worlds) throw std::invalid_argument("model: no such world");
    struct task {
        const form* f;
        std::size_t world;
        bool ready; // its operands have been evaluated
    };
    std::vector<task> stack{{&top, world, false}};
    auto value = [&](const form& f, std::size_t w) { return known.at({nodeof(f), w}); };
    while (!stack.empty()) {
        const task t = stack.back();
        const form& f = *t.f;
        const key k{nodeof(f), t.world};
        if (known.count(k)) {
            stack.pop_back();
            continue;
        }
        const struct modal* m = f.get<struct modal>();
        const std::vector<std::size_t>* seen = nullptr;
        if (m) {
            auto it = successors.find(m->ag.getstring());
            seen = &(it == successors.end() ? none : it->second)[t.world];
        }
        if (!t.ready) {
            stack.back().ready = true;
            if (const unary* u = f.get<unary>())
                stack.push_back({&u->sub, t.world, false});
            else if (const binary* b = f.get<binary>()) {
                stack.push_back({&b->right, t.world, false});
                stack.push_back({&b->left, t.world, false});
            } else if (m)
                for (std::size_t v : *seen)
                    stack.push_back({&m->sub, v, false});
            continue;
        }
        bool result;
        if (const variable* v = f.get<variable>())
            result = atom(v->name, t.world);
        else if (const nullary* n = f.get<nullary>())
            result = n->op == op_true;
        else if (const unary* u = f.get<unary>())
            result = !value(u->sub, t.world);
        else if (const binary* b = f.get<binary>()) {
            const bool l = value(b->left, t.world), r = value(b->right, t.world);
            switch (b->op) {
            case op_and: result = l && r; break;
            case op_or: result = l || r; break;
            case op_imp: result = !l || r; break;
            case op_equiv: result = l == r; break;
            default: throw std::logic_error("modelchecker: unknown binary operator");
            }
        } else if (m) {
            const bool box = m->op == op_box;
            result = box;
            for (std::size_t v : *seen)
                if (value(m->sub, v) != box) {
                    result = !box;
                    break;
                }
        } else
            throw std::logic_error("modelchecker: empty formula");
        known.emplace(k, result);
        stack.pop_back();
    }
    return known.at({nodeof(top), world});
}

} // namespace modal
