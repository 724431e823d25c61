#ifndef MODALREPL_FORMWALK_H
#define MODALREPL_FORMWALK_H

#include "blockpool.h"
#include "form.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <type_traits>
#include <unordered_set>
#include <utility>
#include <variant>

namespace modal {

// A stack that lives inside the caller's frame until it outgrows it: small formulas, by far
// the most common, are then walked without touching the heap. For trivially copyable records.
template <typename T, std::size_t N> class workstack {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    T local[N];
    std::unique_ptr<T[]> heap;
    T* base = local;
    T* last = local + N;
    T* top = local;

    // The bigger array is made without setting its elements: its memory is then touched only
    // as far as the copy and the pushes reach, not all of it at once. Returns where `at` is
    // in it.
    [[gnu::noinline]] T* grow(T* at) {
        const std::size_t count = static_cast<std::size_t>(at - base);
        std::unique_ptr<T[]> bigger(new T[count * 2]);
        std::copy(base, at, bigger.get());
        heap = std::move(bigger);
        base = heap.get();
        last = base + count * 2;
        return base + count;
    }

  public:
    workstack() {}
    workstack(const workstack&) = delete;
    workstack& operator=(const workstack&) = delete;

    bool empty() const { return top == base; }
    T& back() { return top[-1]; }
    void pop() { --top; }
    void push(const T& v) { top = push(top, v); }

    // For a walk that keeps the top in a local of its own, which stores through other
    // pointers cannot change: the first place, and a push on top of `at` that returns the
    // new top.
    T* bottom() const { return base; }
    T* push(T* at, const T& v) {
        if (at == last) [[unlikely]]
            at = grow(at);
        *at = v;
        return at + 1;
    }
};

namespace detail {

// Where nodes come from and go; form.cpp has it.
using nodepooltype = util::blockpool<sizeof(node), alignof(node)>;
extern nodepooltype nodepool;

} // namespace detail

// The one walk of a formula's tree, depth first, operands left to right, on a stack of its own
// instead of the call stack, so that a formula a million levels deep is walked like any
// other. The printers write with it, and with it a tree is released: walkrelease frees each
// node that the formula alone holds once its text is written.
//
// Every notation ends what a node opened with a number of one closing mark of its own (" )",
// ")" or "]}"), so the walk only counts the marks that the nodes above a leaf owe and has them
// written when the leaf is done: a chain of prefix operators or of right operands takes no
// stack at all, and only a binary node whose left operand is being walked takes an entry.
//
// The visitor has
//   using context = ...;  what a node hands each of its operands (an empty struct for nothing)
//   std::size_t open(const K& node, context& c)  for each kind K of node (variable, nullary,
//       unary, binary, modal): writes what comes before the operands, a leaf's whole text,
//       and returns the number of closing marks that the node owes after its operands
//   context operand(const K& node, const context& c, const form& sub, int which)
//       the context of operand `which` (0 for the left or only one, 1 for the right)
//   void between(const binary& b, const context& c)  between the two operands
//   void close(std::size_t marks)  writes that many closing marks
// An operand that others hold too is walked as it is by walkrelease, and let go when it is
// done. A visitor whose nodes with operands each owe one mark, and whose leaves none, says so
// with `static constexpr bool onemark = true`: the walk then keeps less state.
class formwalk {
  public:
    // The kinds of node by the variant's index, for the walks that switch on it.
    using kinds = decltype(node::kind);
    static constexpr std::size_t variable_index = 0, nullary_index = 1, unary_index = 2,
                                 binary_index = 3, modal_index = 4;
    static_assert(std::is_same_v<std::variant_alternative_t<variable_index, kinds>, variable>);
    static_assert(std::is_same_v<std::variant_alternative_t<nullary_index, kinds>, nullary>);
    static_assert(std::is_same_v<std::variant_alternative_t<unary_index, kinds>, unary>);
    static_assert(std::is_same_v<std::variant_alternative_t<binary_index, kinds>, binary>);
    static_assert(std::is_same_v<std::variant_alternative_t<modal_index, kinds>, modal>);
    static_assert(std::variant_size_v<kinds> == modal_index + 1,
                  "a new kind of node needs a name here and a case in the walk");

    // A node's kind is made in place with the node and never changes, so the variant is never
    // left without one: a switch over the five needs no other case.
    static std::size_t kindof(const node& n) {
        std::size_t index = n.kind.index();
        if (index > modal_index) __builtin_unreachable();
        return index;
    }
    // The node as what it is known to be: the check of get_if is then known to pass.
    template <typename K> static K& as(node& n) {
        K* k = std::get_if<K>(&n.kind);
        if (!k) __builtin_unreachable();
        return *k;
    }

    // Starts loading a node that the walk will soon reach: large trees are far from the cache,
    // and a walk would otherwise wait for every node in turn. The operand may be empty, so its
    // end is computed as a number, not by arithmetic on a null pointer.
    static void prefetch(const node* n) {
        auto at = reinterpret_cast<std::uintptr_t>(n);
        __builtin_prefetch(n);
        __builtin_prefetch(reinterpret_cast<const void*>(at + sizeof(node) - 1));
    }

    // A parse makes the operands of a node before the node, from blocks handed out in rising
    // order, so a tree lies mostly just below its root and a walk from the top down moves to
    // lower addresses. Loading a few nodes ahead hides most of the misses of a tree larger
    // than the cache, which the prefetch of the right operand alone cannot, as the left one is
    // needed at once. Only an address is computed: a prefetch of memory that is not there is
    // dropped.
    static void prefetchbelow(const node* n) {
        constexpr std::uintptr_t ahead = 512; // about ten nodes
        auto at = reinterpret_cast<std::uintptr_t>(n);
        __builtin_prefetch(reinterpret_cast<const void*>(at - ahead));
    }

    [[noreturn]] static void dontknow() { throw std::logic_error("dont know"); }

  private:
    struct keep {
        explicit keep(detail::nodepooltype&) {}
    };

    // The operand that follows a node of a chain: the only one of a unary or modal node, the
    // right one of a binary node.
    static form& chainnext(node& n) {
        switch (kindof(n)) {
        case unary_index: return as<unary>(n).sub;
        case modal_index: return as<modal>(n).sub;
        default: return as<binary>(n).right;
        }
    }

    // Frees a leaf of kind K that the formula alone holds.
    template <typename K, typename Batch>
    static void freeleaf(form& f, node* n, Batch& freed) noexcept {
        f.ptr.relinquish();
        if constexpr (std::is_same_v<K, variable>) std::destroy_at(&as<variable>(*n).name);
        freed.put(n);
    }

    // Frees the `count` nodes that a leaf has finished, from `head`, the operand that the
    // innermost open binary node is walking (or the top), down: the only operand of a unary
    // or modal node, the right one of a binary node, whose left one is gone already, as is
    // the leaf. No node is destroyed: its operands are empty once they are taken.
    static void freechain(form& head, std::size_t count,
                          detail::nodepooltype::batch& freed) noexcept {
        node* c = head.ptr.relinquish();
        for (; count; --count) {
            node* below = chainnext(*c).ptr.relinquish();
            freed.put(c);
            c = below;
        }
    }

    static void letgo(form& f) noexcept { util::shared_ptr<node> gone(std::move(f.ptr)); }

    struct nochain {};

  public:
    // The walk of walk (without `release`) and walkrelease, compiled into the caller, so that
    // a visitor that is a local there stays one: what it holds by value, a textout's cursor
    // say, can then live in registers, where through a reference each character stored would
    // make the walk read it again.
    template <bool release, typename Visitor>
    [[gnu::always_inline]] static inline void inlinewalk(form& top, Visitor& v,
                                                         typename Visitor::context c = {}) {
        using context = typename Visitor::context;
        // With one mark owed by each node that has operands and none by a leaf, the marks
        // owed are the nodes waiting for them, so one count serves for both; otherwise
        // releasing counts the nodes apart. The fewer the counts, the more of the walk's state
        // stays in registers.
        constexpr bool onemark = requires {
            requires Visitor::onemark;
        };
        constexpr bool counting = release && !onemark;
        using chaincount = std::conditional_t<counting, std::size_t, nochain>;
        // A binary node whose left operand is being walked, its context, the marks that it and
        // the nodes above it owe once its right operand is done, and, counted apart, how many
        // of those nodes wait for nothing else (what releasing frees with it).
        struct open {
            node* b;
            std::size_t marks;
            [[no_unique_address]] chaincount chain;
            [[no_unique_address]] context c;
        };
        std::conditional_t<release, detail::nodepooltype::batch, keep> freed(detail::nodepool);
        workstack<open, 64> stack;
        open* sp = stack.bottom();
        std::size_t marks = 0;
        [[maybe_unused]] std::size_t chain = 0;
        form* f = &top;
        // A node of one operand: the walk goes on to it.
        auto prefix = [&](auto& k) {
            marks += v.open(std::as_const(k), c);
            c = v.operand(std::as_const(k), std::as_const(c), std::as_const(k.sub), 0);
            f = &k.sub;
            if constexpr (counting) ++chain;
        };
        // From f down to the next leaf, which is written and, `freeing`, freed. Returns
        // whether it stopped instead at an operand that others hold too, or that has no node,
        // which are walked as they are.
        auto down = [&]<bool freeing>() -> bool {
            for (;;) {
                if constexpr (freeing) {
                    if (!f->ptr.unique()) [[unlikely]]
                        return true;
                }
                node* n = f->ptr.get();
                if (!n) dontknow();
                prefetchbelow(n);
                switch (kindof(*n)) {
                case variable_index:
                    marks += v.open(std::as_const(as<variable>(*n)), c);
                    if constexpr (freeing) freeleaf<variable>(*f, n, freed);
                    return false;
                case nullary_index:
                    marks += v.open(std::as_const(as<nullary>(*n)), c);
                    if constexpr (freeing) freeleaf<nullary>(*f, n, freed);
                    return false;
                case unary_index: prefix(as<unary>(*n)); continue;
                case modal_index: prefix(as<modal>(*n)); continue;
                case binary_index: {
                    binary& b = as<binary>(*n);
                    prefetch(b.right.ptr.get());
                    const std::size_t own = v.open(std::as_const(b), c);
                    open o{n, marks + own, {}, c};
                    if constexpr (counting) o.chain = chain;
                    sp = stack.push(sp, o);
                    marks = chain = 0;
                    c = v.operand(std::as_const(b), std::as_const(c), std::as_const(b.left), 0);
                    f = &b.left;
                    continue;
                }
                }
            }
        };
        // The open node goes on to its right operand, and so joins the nodes above it.
        auto right = [&] {
            const open o = *--sp;
            binary& b = as<binary>(*o.b);
            v.between(std::as_const(b), o.c);
            marks = o.marks;
            if constexpr (counting) chain = o.chain + 1;
            c = v.operand(std::as_const(b), o.c, std::as_const(b.right), 1);
            f = &b.right;
        };
        for (;;) {
            // A leaf is done, and with it every node above it that waits only for its marks;
            // releasing frees them. Their text goes first, so that a fault while it is written
            // leaves them all in the tree.
            std::size_t done;
            if (!down.template operator()<release>()) {
                v.close(marks);
                done = counting ? chain : marks;
            } else {
                // What others hold is walked in the same loop, on the same stack, without
                // freeing, and let go once its last leaf is done.
                form* const shared = f;
                const std::size_t depth = static_cast<std::size_t>(sp - stack.bottom());
                done = counting ? chain : marks;
                for (;;) {
                    down.template operator()<false>();
                    v.close(marks);
                    if (static_cast<std::size_t>(sp - stack.bottom()) == depth) break;
                    right();
                }
                letgo(*shared);
            }
            const bool last = sp == stack.bottom();
            if constexpr (release)
                if (done) freechain(last ? top : as<binary>(*sp[-1].b).left, done, freed);
            if (last) return;
            right();
        }
    }

    template <typename Visitor>
    static void walk(const form& top, Visitor& v, typename Visitor::context c = {}) {
        // Nothing is changed on the way.
        inlinewalk<false>(const_cast<form&>(top), v, c);
    }

    // Walks `top` and frees, as the walk leaves them, the nodes that it alone holds; `top` is
    // left without a node as after a move. Until its text is written a node stays where it
    // is, so that a fault leaves a tree that can still be walked up to there and destroyed.
    // The freed blocks go back in one batch, so the visitor must make or free no node.
    template <typename Visitor>
    static void walkrelease(form& top, Visitor& v, typename Visitor::context c = {}) {
        inlinewalk<true>(top, v, c);
    }
};

// What the visitors that hand their operands nothing share: every operand's context is empty.
template <typename Visitor> struct nocontext {
    struct context {};
    template <typename K> context operand(const K&, const context&, const form&, int) { return {}; }
};

// Calls visit(node) for the nodes of `top`, parents before their operands, left before right,
// until a call returns false; returns whether none did. A node that the formula shares is
// visited where it is met first only, so that a formula with shared parts (a shared normal
// form) costs its nodes, not its tree.
template <typename Visit> bool eachnode(const form& top, Visit visit) {
    workstack<const form*, 32> todo;
    todo.push(&top);
    std::unordered_set<const void*> seen;
    while (!todo.empty()) {
        const form* g = todo.back();
        todo.pop();
        const unary* u = g->get<unary>();
        const binary* b = g->get<binary>();
        const modal* m = g->get<modal>();
        const void* inner = u ? static_cast<const void*>(u) : b ? static_cast<const void*>(b) : m;
        if (inner && g->use_count() > 1 && !seen.insert(inner).second) continue;
        if (!visit(*g)) return false;
        if (u) todo.push(&u->sub);
        if (b) {
            todo.push(&b->right);
            todo.push(&b->left);
        }
        if (m) todo.push(&m->sub);
    }
    return true;
}

} // namespace modal

#endif
