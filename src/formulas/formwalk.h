#ifndef MODALREPL_FORMWALK_H
#define MODALREPL_FORMWALK_H

#include "form.h"

#include <cstddef>
#include <stdexcept>
#include <unordered_set>
#include <vector>

namespace modal {

// Visits every node of a formula depth first, operands left to right, on a stack of its own
// instead of the call stack, so that a formula a million levels deep is walked like any other.
// Each node carries a context of the visitor's choosing, made by its parent for it. The
// visitor provides:
//   void open(const form& f, Context& c)       before the node's operands
//   Context operand(const form& f, const Context& c, const form& sub, int which)
//                                              the context of operand `which` (0, then 1)
//   void between(const form& f, const Context& c)  between the two operands of a binary node
//   void close(const form& f, const Context& c)    after the node's operands
// Calls visit(node) for the nodes of `top`, parents before their operands, left before right,
// until a call returns false; returns whether none did. A node that the formula shares is
// visited where it is met first only, so that a formula with shared parts (a shared normal
// form) costs its nodes, not its tree.
template <typename Visit> bool eachnode(const form& top, Visit visit) {
    std::vector<const form*> todo{&top};
    std::unordered_set<const void*> seen;
    while (!todo.empty()) {
        const form* g = todo.back();
        todo.pop_back();
        const unary* u = g->get<unary>();
        const binary* b = g->get<binary>();
        const modal* m = g->get<modal>();
        const void* inner = u ? static_cast<const void*>(u) : b ? static_cast<const void*>(b) : m;
        if (inner && g->use_count() > 1 && !seen.insert(inner).second) continue;
        if (!visit(*g)) return false;
        if (u) todo.push_back(&u->sub);
        if (b) {
            todo.push_back(&b->right);
            todo.push_back(&b->left);
        }
        if (m) todo.push_back(&m->sub);
    }
    return true;
}

template <typename Visitor, typename Context> class formwalk {
    struct frame {
        const form* f;
        int next; // the operand to visit next
        Context context;
    };
    std::vector<frame> stack;

    static int operands(const form& f) {
        if (f.get<binary>()) return 2;
        if (f.get<unary>() || f.get<modal>()) return 1;
        if (f.get<variable>() || f.get<nullary>()) return 0;
        throw std::logic_error("dont know");
    }

    static const form& operand(const form& f, int which) {
        if (const binary* b = f.get<binary>()) return which == 0 ? b->left : b->right;
        if (const unary* u = f.get<unary>()) return u->sub;
        return f.get<modal>()->sub;
    }

  public:
    void walk(const form& top, Visitor& v, const Context& context) {
        stack.clear();
        stack.push_back({&top, -1, context});
        while (!stack.empty()) {
            frame& current = stack.back();
            const form& f = *current.f;
            const int count = operands(f);
            if (current.next < 0) {
                v.open(f, current.context);
                current.next = 0;
            }
            if (current.next < count) {
                if (current.next == 1) v.between(f, current.context);
                const form& sub = operand(f, current.next);
                Context c = v.operand(f, current.context, sub, current.next);
                ++current.next;
                stack.push_back({&sub, -1, c}); // `current` is not used after this
                continue;
            }
            v.close(f, current.context);
            stack.pop_back();
        }
    }
};

} // namespace modal

#endif
