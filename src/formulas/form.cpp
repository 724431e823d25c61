#include "form.h"

#include "blockpool.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>

namespace modal {

namespace {

constexpr std::string_view opnames[] = {"FALSE", "TRUE", "~", "&", "|", "->", "<->", "[]", "<>"};
constexpr std::string_view unknownop = "???";

std::string_view opname(logop op) {
    auto index = static_cast<std::uint32_t>(op);
    return index < std::size(opnames) ? opnames[index] : unknownop;
}

constinit util::blockpool<sizeof(node), alignof(node)> pool;

// The kinds of node by the variant's index, for the walks that switch on it.
using nodekind = decltype(node::kind);
constexpr std::size_t variable_index = 0;
constexpr std::size_t nullary_index = 1;
constexpr std::size_t unary_index = 2;
constexpr std::size_t binary_index = 3;
constexpr std::size_t modal_index = 4;
static_assert(std::is_same_v<std::variant_alternative_t<variable_index, nodekind>, variable>);
static_assert(std::is_same_v<std::variant_alternative_t<nullary_index, nodekind>, nullary>);
static_assert(std::is_same_v<std::variant_alternative_t<unary_index, nodekind>, unary>);
static_assert(std::is_same_v<std::variant_alternative_t<binary_index, nodekind>, binary>);
static_assert(std::is_same_v<std::variant_alternative_t<modal_index, nodekind>, modal>);
static_assert(std::variant_size_v<nodekind> == modal_index + 1,
              "a new kind of node needs a name here and a case in every walk");

// A node's kind is made in place with the node and never changes, so the variant is never
// left without one: a switch over the five needs no other case.
inline std::size_t kindindex(const node& n) {
    std::size_t index = n.kind.index();
    if (index > modal_index) __builtin_unreachable();
    return index;
}

// Starts loading a node that a walk will soon reach: large trees are far from the cache, and
// a walk would otherwise wait for every node in turn. The operand may be empty, as in a normal
// form that a fault left half built, so its end is computed as a number, not by arithmetic on
// a null pointer.
inline void prefetch(const node* n) {
    auto at = reinterpret_cast<std::uintptr_t>(n);
    __builtin_prefetch(n);
    __builtin_prefetch(reinterpret_cast<const void*>(at + sizeof(node) - 1));
}

// A parse makes the operands of a node before the node, from blocks handed out in rising
// order, so a tree lies mostly just below its root and a walk from the top down moves to
// lower addresses. Loading a few nodes ahead of it hides most of the misses of a tree larger
// than the cache, which the prefetch of the right operand alone cannot, as the left one is
// needed at once. Only an address is computed: a prefetch of memory that is not there is
// dropped.
inline void prefetchbelow(const node* n) {
    constexpr std::uintptr_t ahead = 512; // about ten nodes
    auto at = reinterpret_cast<std::uintptr_t>(n);
    __builtin_prefetch(reinterpret_cast<const void*>(at - ahead));
}

[[noreturn]] void dontknow() {
    throw std::logic_error("dont know");
}

} // namespace

void* node::operator new(std::size_t size) {
    if (size != sizeof(node)) return ::operator new(size);
    return pool.get();
}

void node::operator delete(void* p, std::size_t size) noexcept {
    // Deleting a null pointer may still call this (clang does at -Oz); the pool must not count
    // it as a block returned.
    if (!p) return;
    if (size != sizeof(node))
        ::operator delete(p);
    else
        pool.put(p);
}

const char* getcstring(logop op) {
    // Every view in the table is a whole string literal, so it is NUL-terminated.
    return opname(op).data();
}

std::ostream& operator<<(std::ostream& out, logop op) {
    return out << getcstring(op);
}

form::form(const std::string& name) : ptr(new node(std::in_place_type<variable>, name)) {}
form::form(std::string&& name) : ptr(new node(std::in_place_type<variable>, std::move(name))) {}
form::form(logop op) : ptr(new node(std::in_place_type<nullary>, op)) {}
form::form(logop op, const form& a) : ptr(new node(std::in_place_type<unary>, op, a)) {}
form::form(logop op, form&& a) : ptr(new node(std::in_place_type<unary>, op, std::move(a))) {}
form::form(logop op, const form& a, const form& b)
    : ptr(new node(std::in_place_type<binary>, op, a, b)) {}
form::form(logop op, form&& a, form&& b)
    : ptr(new node(std::in_place_type<binary>, op, std::move(a), std::move(b))) {}
form::form(logop op, agent ag, const form& a)
    : ptr(new node(std::in_place_type<modal>, op, ag, a)) {}
form::form(logop op, agent ag, form&& a)
    : ptr(new node(std::in_place_type<modal>, op, ag, std::move(a))) {}

namespace {

// A binary node whose right operand is still to be taken apart: its block, which would
// otherwise be freed, holds the link to the next one and the operand.
struct waiting {
    waiting* next;
    node* right;
};
static_assert(sizeof(waiting) <= sizeof(node) && alignof(waiting) <= alignof(node));

// The node that `p` alone holds, which the caller now owns; null if the handle is shared or
// empty, in which case it is let go.
inline node* take(util::shared_ptr<node>& p) noexcept {
    if (p.unique()) return p.relinquish();
    if (!p.empty()) util::shared_ptr<node> shared(std::move(p));
    return nullptr;
}

} // namespace

// Takes the tree apart from the top down without recursion and without allocating. Each node is
// read once: what it alone holds is taken out, and its block is freed at once, or, for a
// binary node with two operands to go, kept as the entry of a stack that waits for its right
// operand. Nodes shared with other handles only lose a count. No node is destroyed: its
// operands are empty once they are taken, so only a variable's name needs its destructor.
void form::release(util::shared_ptr<node>& last) noexcept {
    decltype(pool)::batch freed(pool);
    waiting* stack = nullptr;
    node* n = last.relinquish();
    for (;;) {
        prefetchbelow(n);
        node* next = nullptr;
        switch (kindindex(*n)) {
        case variable_index:
            std::destroy_at(&std::get_if<variable>(&n->kind)->name);
            freed.put(n);
            break;
        case nullary_index: freed.put(n); break;
        case unary_index:
            next = take(std::get_if<unary>(&n->kind)->sub.ptr);
            freed.put(n);
            break;
        case binary_index: {
            binary& b = *std::get_if<binary>(&n->kind);
            prefetch(b.right.ptr.get());
            next = take(b.left.ptr);
            node* right = take(b.right.ptr);
            if (!next) {
                next = right;
            } else if (right) {
                stack = ::new (static_cast<void*>(n)) waiting{stack, right};
                n = next;
                continue;
            }
            freed.put(n);
            break;
        }
        case modal_index:
            next = take(std::get_if<modal>(&n->kind)->sub.ptr);
            freed.put(n);
            break;
        }
        if (next) {
            n = next;
            continue;
        }
        if (!stack) return;
        waiting* w = stack;
        stack = w->next;
        n = w->right;
        freed.put(w);
    }
}

namespace {

// A stack that lives inside the caller's frame until it outgrows it: small formulas, by far
// the most common, are then walked without touching the heap. For trivially copyable records.
template <typename T, std::size_t N> class workstack {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_default_constructible_v<T>);
    T local[N];
    std::unique_ptr<T[]> heap;
    T* base = local;
    std::size_t count = 0, capacity = N;

    // The bigger array is made without setting its elements: its memory is then touched only
    // as far as the copy and the pushes reach, not all of it at once.
    [[gnu::noinline]] void grow() {
        std::unique_ptr<T[]> bigger(new T[capacity * 2]);
        std::copy(base, base + count, bigger.get());
        heap = std::move(bigger);
        base = heap.get();
        capacity *= 2;
    }

  public:
    bool empty() const { return count == 0; }
    T& back() { return base[count - 1]; }
    void pop() { --count; }
    void push(const T& v) {
        if (count == capacity) [[unlikely]]
            grow();
        base[count++] = v;
    }
};

// Text still owed once the subtree being printed is complete: a number of closing
// parentheses, then, if there is one, ", " and a right operand.
struct pending {
    std::size_t closes;
    const form* right;
};

} // namespace

namespace {

// A short piece of text stored as a fixed eight bytes, so that writing it is one store of a
// constant size; only the first `size` bytes are meant.
struct piece {
    char text[8];
    std::size_t size;
};

constexpr piece makepiece(std::string_view a, std::string_view b) {
    piece p{};
    for (char c : a)
        p.text[p.size++] = c;
    for (char c : b)
        p.text[p.size++] = c;
    return p;
}

// Indexed by operator, the last entry for operators outside the enumeration.
struct piecetable {
    piece name[std::size(opnames) + 1];   // a constant
    piece head[std::size(opnames) + 1];   // a connective and its opening parenthesis
    piece before[std::size(opnames) + 1]; // a modality up to its agent
    piece after[std::size(opnames) + 1];  // and from its agent to the opening parenthesis
};

constexpr piecetable makepieces() {
    piecetable t{};
    for (std::size_t i = 0; i <= std::size(opnames); ++i) {
        std::string_view s = i < std::size(opnames) ? opnames[i] : unknownop;
        // The text after a one-character name is its terminating NUL, as getcstring gives it.
        const char second = s.size() > 1 ? s[1] : '\0';
        const char before[] = {s[0], ' '};
        const char after[] = {' ', second, '(', ' '};
        t.name[i] = makepiece(s, {});
        t.head[i] = makepiece(s, "( ");
        t.before[i] = makepiece(std::string_view(before, sizeof before), {});
        t.after[i] = makepiece(std::string_view(after, sizeof after), {});
    }
    return t;
}

constexpr piecetable pieces = makepieces();
constexpr piece closing = makepiece(" )", {}), comma = makepiece(", ", {});

std::size_t pieceindex(logop op) {
    auto index = static_cast<std::uint32_t>(op);
    return index < std::size(opnames) ? index : std::size(opnames);
}

} // namespace

// Builds the text in place: straight in the string's own storage, which is grown ahead and
// trimmed at the end, or in a buffer in the caller's frame that goes to the stream in large
// pieces. Short pieces are written as fixed eight bytes, so there is always that much room.
class form::writer {
    std::string* text;
    std::ostream* stream;
    std::size_t start = 0; // of this walk's text in the string
    char* base;
    char* cur;
    char* limit;
    // Under the size from which the stream writes a piece straight through instead of into
    // its own buffer, so that output goes out in the stream's large writes.
    char buffer[1000];

    // Beyond this many levels the walk leaves the call stack for a stack of its own.
    static constexpr unsigned nearlevels = 1024;

    [[gnu::noinline]] void makeroom(std::size_t need) {
        if (text) {
            // Grow by what this walk has written so far, whatever the string held before.
            std::size_t used = static_cast<std::size_t>(cur - base);
            text->resize(used + std::max(need, used - start + 256));
            base = text->data();
            cur = base + used;
            limit = base + text->size();
        } else {
            flush();
        }
    }

    // Names are mostly a few characters: two overlapping copies of a fixed size cover those
    // without a library call, reading nothing outside the name.
    static void copyshort(char* to, const char* from, std::size_t n) {
        if (n >= 4 && n <= 8) {
            std::memcpy(to, from, 4);
            std::memcpy(to + n - 4, from + n - 4, 4);
        } else if (n >= 2 && n < 4) {
            std::memcpy(to, from, 2);
            std::memcpy(to + n - 2, from + n - 2, 2);
        } else if (n == 1) {
            *to = *from;
        } else {
            std::memcpy(to, from, n);
        }
    }

    void room(std::size_t need) {
        if (static_cast<std::size_t>(limit - cur) < need) makeroom(need);
    }

    void put(const piece& p) {
        room(sizeof p.text);
        std::memcpy(cur, p.text, sizeof p.text);
        cur += p.size;
    }

    void put(const std::string& s) {
        if (!text && s.size() > sizeof buffer) {
            flush();
            stream->write(s.data(), static_cast<std::streamsize>(s.size()));
            return;
        }
        room(s.size());
        copyshort(cur, s.data(), s.size());
        cur += s.size();
    }

    // A modality up to the opening parenthesis of its operand.
    void putmodal(const modal& m) {
        std::size_t i = pieceindex(m.op);
        put(pieces.before[i]);
        put(m.ag.getstring());
        put(pieces.after[i]);
    }

    void near(const form& f, unsigned levels);
    void far(const form& f);
    void release(form& f);

  public:
    writer(std::string* t, std::ostream* s) : text(t), stream(s) {
        if (text) {
            start = text->size();
            text->resize(std::max(start + 64, std::min(text->capacity(), start + 1024)));
            base = text->data();
            cur = base + start;
            limit = base + text->size();
        } else {
            base = cur = buffer;
            limit = buffer + sizeof buffer;
        }
    }

    // Hands on everything written so far.
    void flush() {
        if (text) {
            text->resize(static_cast<std::size_t>(cur - base));
            base = text->data();
            cur = limit = base + text->size();
        } else {
            stream->write(base, cur - base);
            cur = base;
        }
    }

    void walk(const form& f) { near(f, nearlevels); }
    void walkrelease(form& f) { release(f); }
};

// Plain recursion for the levels near the top, which is all that most formulas have; below
// them, far.
void form::writer::near(const form& f, unsigned levels) {
    auto next = [this, levels](const form& sub) {
        if (levels)
            near(sub, levels - 1);
        else
            far(sub);
    };
    const node* n = f.ptr.get();
    if (!n) dontknow();
    switch (kindindex(*n)) {
    case variable_index: put(std::get_if<variable>(&n->kind)->name); return;
    case nullary_index: put(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]); return;
    case unary_index: {
        auto& u = *std::get_if<unary>(&n->kind);
        put(pieces.head[pieceindex(u.op)]);
        next(u.sub);
        break;
    }
    case binary_index: {
        auto& b = *std::get_if<binary>(&n->kind);
        prefetch(b.right.ptr.get());
        put(pieces.head[pieceindex(b.op)]);
        next(b.left);
        put(comma);
        next(b.right);
        break;
    }
    case modal_index: {
        auto& m = *std::get_if<modal>(&n->kind);
        putmodal(m);
        next(m.sub);
        break;
    }
    }
    put(closing);
}

namespace {

// A binary node whose left operand is being written, and the number of nodes between that
// operand and the node being written that still owe their closing parenthesis: unary and
// modal nodes, and binary nodes that are writing their right operand.
struct openleft {
    node* b;
    std::size_t chain;
};

// The stack of a walk that keeps its top in a register: it lives in the walk's own frame until
// it outgrows it.
struct openstack {
    static constexpr std::size_t local = 64;
    openleft frame[local];
    std::unique_ptr<openleft[]> heap;
    openleft* base = frame;
    openleft* last = frame + local;

    // Returns the new top, which is where the old one was in the new array.
    [[gnu::noinline]] openleft* grow(openleft* top) {
        std::size_t count = static_cast<std::size_t>(top - base);
        std::unique_ptr<openleft[]> bigger(new openleft[count * 2]);
        std::copy(base, top, bigger.get());
        heap = std::move(bigger);
        base = heap.get();
        last = base + count * 2;
        return base + count;
    }
};

// The operand that follows a node of a chain: the only one of a unary or modal node, the
// right one of a binary node.
inline form& chainnext(node& n) {
    switch (kindindex(n)) {
    case unary_index: return std::get_if<unary>(&n.kind)->sub;
    case modal_index: return std::get_if<modal>(&n.kind)->sub;
    default: return std::get_if<binary>(&n.kind)->right;
    }
}

} // namespace

// Depth first without recursion, freeing each node that `top` alone holds once its text is
// written. Until then a node stays where it is, so that a fault leaves a tree that can still be
// printed up to there and destroyed. A node's text ends when the leaf at the end of its last
// operand is written, so the nodes waiting for only their closing parenthesis form a chain
// down from the open binary node above them; they are counted, and the chain is closed and
// freed as a whole when its leaf is done. Only binary nodes writing their left operand take a
// stack entry, so a chain of unary, modal or right-nested binary nodes needs none. A shared
// node is written by the other walk and then let go. The text and the stack are kept in
// locals, which stores of characters cannot change, and the freed blocks go to the pool in one
// batch.
void form::writer::release(form& top) {
    decltype(pool)::batch freed(pool);
    openstack stack;
    openleft* sp = stack.frame;
    char* out = cur;
    char* end = limit;
    auto room = [&](std::size_t need) {
        if (static_cast<std::size_t>(end - out) < need) [[unlikely]] {
            cur = out;
            makeroom(need);
            out = cur;
            end = limit;
        }
    };
    auto piece = [&](const ::modal::piece& p) {
        room(sizeof p.text);
        std::memcpy(out, p.text, sizeof p.text);
        out += p.size;
    };
    auto name = [&](const std::string& s) {
        std::size_t size = s.size();
        if (size > sizeof buffer && !text) [[unlikely]] {
            cur = out;
            flush();
            stream->write(s.data(), static_cast<std::streamsize>(size));
            out = cur;
            return;
        }
        room(size);
        copyshort(out, s.data(), size);
        out += size;
    };
    // The open binary node whose left operand is being written, none at the top.
    node* b = nullptr;
    std::size_t chain = 0;
    form* f = &top;
    for (;;) {
        if (!f->ptr.unique()) [[unlikely]] {
            cur = out;
            near(*f, nearlevels);
            out = cur;
            end = limit;
            util::shared_ptr<node> shared(std::move(f->ptr));
        } else {
            node* n = f->ptr.get();
            prefetchbelow(n);
            switch (kindindex(*n)) {
            case variable_index: {
                std::string& s = std::get_if<variable>(&n->kind)->name;
                name(s);
                f->ptr.relinquish();
                std::destroy_at(&s);
                freed.put(n);
                break;
            }
            case nullary_index:
                piece(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]);
                f->ptr.relinquish();
                freed.put(n);
                break;
            case unary_index: {
                auto& u = *std::get_if<unary>(&n->kind);
                piece(pieces.head[pieceindex(u.op)]);
                ++chain;
                f = &u.sub;
                continue;
            }
            case binary_index: {
                auto& bin = *std::get_if<binary>(&n->kind);
                prefetch(bin.right.ptr.get());
                piece(pieces.head[pieceindex(bin.op)]);
                if (sp == stack.last) [[unlikely]]
                    sp = stack.grow(sp);
                *sp++ = {b, chain};
                b = n;
                chain = 0;
                f = &bin.left;
                continue;
            }
            case modal_index: {
                auto& m = *std::get_if<modal>(&n->kind);
                std::size_t i = pieceindex(m.op);
                piece(pieces.before[i]);
                name(m.ag.getstring());
                piece(pieces.after[i]);
                ++chain;
                f = &m.sub;
                continue;
            }
            }
        }
        // A leaf is done, and with it every node of the chain above it. Their text goes first,
        // so that a fault while it is written leaves them all in the tree.
        if (static_cast<std::size_t>(end - out) >= 2 * chain + 2) [[likely]] {
            for (std::size_t i = chain; i; --i) {
                std::memcpy(out, " )", 2);
                out += 2;
            }
        } else {
            for (std::size_t i = chain; i; --i) {
                room(2);
                std::memcpy(out, " )", 2);
                out += 2;
            }
            room(2);
        }
        if (chain) {
            form* first = b ? &std::get_if<binary>(&b->kind)->left : &top;
            node* c = first->ptr.relinquish();
            for (; chain; --chain) {
                node* below = chainnext(*c).ptr.relinquish();
                freed.put(c);
                c = below;
            }
        }
        if (!b) break;
        // The open node goes on to its right operand, and so joins the chain above it.
        std::memcpy(out, ", ", 2);
        out += 2;
        f = &std::get_if<binary>(&b->kind)->right;
        --sp;
        b = sp->b;
        chain = sp->chain + 1;
    }
    cur = out;
}

// Depth first with an explicit stack. Closing parentheses are counted into the top entry
// rather than pushed, so a chain of unary, modal or right-nested binary nodes needs one stack
// entry however deep it is.
void form::writer::far(const form& top) {
    workstack<pending, 32> stack;
    auto close = [&stack] {
        if (stack.empty())
            stack.push({1, nullptr});
        else
            ++stack.back().closes;
    };
    const form* f = &top;
    for (;;) {
        const node* n = f->ptr.get();
        if (!n) dontknow();
        switch (kindindex(*n)) {
        case variable_index: put(std::get_if<variable>(&n->kind)->name); break;
        case nullary_index: put(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]); break;
        case unary_index: {
            const unary& u = *std::get_if<unary>(&n->kind);
            put(pieces.head[pieceindex(u.op)]);
            close();
            f = &u.sub;
            continue;
        }
        case binary_index: {
            const binary& b = *std::get_if<binary>(&n->kind);
            put(pieces.head[pieceindex(b.op)]);
            close();
            stack.push({0, &b.right});
            f = &b.left;
            continue;
        }
        case modal_index: {
            const modal& m = *std::get_if<modal>(&n->kind);
            putmodal(m);
            close();
            f = &m.sub;
            continue;
        }
        }
        for (;;) {
            if (stack.empty()) return;
            pending p = stack.back();
            stack.pop();
            for (std::size_t i = 0; i < p.closes; ++i)
                put(closing);
            if (p.right) {
                put(comma);
                f = p.right;
                break;
            }
        }
    }
}

namespace {

// Whatever was produced before a fault is still handed on, as a printer writing as it goes
// would have done.
template <typename W, typename F> void walkandflush(W& w, F walk) {
    try {
        walk();
    } catch (...) {
        w.flush();
        throw;
    }
    w.flush();
}

} // namespace

void form::appendprefix(std::string& out) const {
    writer w(&out, nullptr);
    walkandflush(w, [&] { w.walk(*this); });
}

void form::printprefixandrelease(std::ostream& out) && {
    writer w(nullptr, &out);
    walkandflush(w, [&] { w.walkrelease(*this); });
}

void form::printprefix(std::ostream& out) const {
    writer w(nullptr, &out);
    walkandflush(w, [&] { w.walk(*this); });
}

namespace {

// An operand whose normal form is still to be made, with the polarity it is normalised under
// and the empty operand of a new node that the result goes into.
struct nnftask {
    const form* source;
    form* target;
    bool positive;
    // Whether the source is met more than once (in sharednnf).
    bool shared;
};

logop dual(logop op) {
    return op == op_box ? op_dia : op_box;
}

} // namespace

// Built from the top down: a node of the normal form is made, with empty operands, as soon as
// its connective is known, and each operand is then normalised straight into its place, left
// before right; only the right operands wait on a stack. A negation only flips the polarity of
// the loop, so chains of negations cost no stack at all. A fault leaves the part built so far
// to the result, which releases it.
//
// Shared, the normal form of a source that is met more than once (an operand of an
// equivalence, or a node that the input itself shares) is made once for each polarity and
// then only referred to. A source is looked up when its turn comes, by which time its first
// normal form has its top node in place.
template <bool share> form form::normalform(const form& top, int polarity) {
    // The handle that new nodes take their empty operands from, and the root's place; the
    // constant made to get them is kept until the end.
    form none(op_true);
    const form held(std::move(none));
    form result(std::move(none));
    workstack<nnftask, 32> todo;
    const form* f = &top;
    form* to = &result;
    bool positive = polarity > 0;
    bool shared = false;
    // The place of each normal form made of a source met more than once, by the source's node
    // and the polarity in the lowest bit.
    std::unordered_map<std::uintptr_t, const form*> seen;
    auto advance = [&] {
        if (todo.empty()) return false;
        const nnftask next = todo.back();
        todo.pop();
        f = next.source;
        to = next.target;
        positive = next.positive;
        shared = next.shared;
        return true;
    };
    // Puts a new node into the empty place `to` without a destructor, which would have
    // nothing to do.
    auto place = [&to](node* made) { std::construct_at(&to->ptr, made); };
    auto makebinary = [&](logop op) -> binary& {
        node* made = new node(std::in_place_type<binary>, op, std::move(none), std::move(none));
        place(made);
        return *std::get_if<binary>(&made->kind);
    };
    for (;;) {
        const node* n = f->ptr.get();
        if (!n) dontknow();
        if constexpr (share) {
            if (shared || f->use_count() > 1) {
                const auto [at, fresh] =
                    seen.try_emplace(reinterpret_cast<std::uintptr_t>(n) | positive, to);
                if (!fresh) {
                    std::construct_at(to, *at->second);
                    if (!advance()) return result;
                    continue;
                }
                shared = false;
            }
        }
        prefetchbelow(n);
        switch (kindindex(*n)) {
        case variable_index:
            if (positive)
                std::construct_at(to, *f);
            else
                place(new node(std::in_place_type<unary>, op_not, *f));
            break;
        case nullary_index: {
            logop op = std::get_if<nullary>(&n->kind)->op;
            place(new node(std::in_place_type<nullary>,
                           positive ? op : (op == op_true ? op_false : op_true)));
            break;
        }
        case unary_index:
            f = &std::get_if<unary>(&n->kind)->sub;
            positive = !positive;
            continue;
        case binary_index: {
            const binary& b = *std::get_if<binary>(&n->kind);
            switch (b.op) {
            case op_and:
            case op_or: {
                binary& made = makebinary(positive == (b.op == op_and) ? op_and : op_or);
                todo.push({&b.right, &made.right, positive, false});
                to = &made.left;
                break;
            }
            case op_imp: {
                binary& made = makebinary(positive ? op_or : op_and);
                todo.push({&b.right, &made.right, positive, false});
                to = &made.left;
                positive = !positive;
                break;
            }
            case op_equiv: {
                // Both halves take the operands with the same polarities; only the
                // connectives depend on the polarity of the equivalence.
                logop inner = positive ? op_or : op_and;
                binary& outer = makebinary(positive ? op_and : op_or);
                to = &outer.right;
                binary& second = makebinary(inner);
                to = &outer.left;
                binary& first = makebinary(inner);
                todo.push({&b.right, &second.right, false, true});
                todo.push({&b.left, &second.left, true, true});
                todo.push({&b.right, &first.right, true, true});
                to = &first.left;
                positive = false;
                shared = true;
                break;
            }
            default: dontknow();
            }
            f = &b.left;
            continue;
        }
        case modal_index: {
            const modal& m = *std::get_if<modal>(&n->kind);
            node* made = new node(std::in_place_type<modal>, positive ? m.op : dual(m.op), m.ag,
                                  std::move(none));
            place(made);
            to = &std::get_if<modal>(&made->kind)->sub;
            f = &m.sub;
            continue;
        }
        }
        // A leaf is done: on to the next right operand.
        if (!advance()) return result;
    }
}

form form::nnf(int polarity) const {
    return normalform<false>(*this, polarity);
}

form form::sharednnf(int polarity) const {
    return normalform<true>(*this, polarity);
}

} // namespace modal
