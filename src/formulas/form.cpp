#include "form.h"

#include "formwalk.h"
#include "textout.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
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

} // namespace

constinit detail::nodepooltype detail::nodepool;

void* node::operator new(std::size_t size) {
    if (size != sizeof(node)) return ::operator new(size);
    return detail::nodepool.get();
}

void node::operator delete(void* p, std::size_t size) noexcept {
    // Deleting a null pointer may still call this (clang does at -Oz); the pool must not count
    // it as a block returned.
    if (!p) return;
    if (size != sizeof(node))
        ::operator delete(p);
    else
        detail::nodepool.put(p);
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

} // namespace

// The node that `p` alone holds, which the caller now owns; null if the handle is shared or
// empty, in which case it is let go.
node* form::take(form& p) noexcept {
    if (p.ptr.unique()) return p.ptr.relinquish();
    if (!p.ptr.empty()) util::shared_ptr<node> shared(std::move(p.ptr));
    return nullptr;
}

// Takes the tree apart from the top down without recursion and without allocating, since a
// destructor that ran out of memory would end the program: a binary node with two operands
// still to go keeps its own block as the entry of a stack that waits for its right operand.
// This is not the printers' walk, which must keep every node until its text is written and
// so needs a stack beside the tree. Each node is read once; nodes shared with other handles
// only lose a count. No node is destroyed: its operands are empty once they are taken, so only
// a variable's name needs its destructor.
void form::release(form& last) noexcept {
    detail::nodepooltype::batch freed(detail::nodepool);
    waiting* stack = nullptr;
    node* n = last.ptr.relinquish();
    for (;;) {
        formwalk::prefetchbelow(n);
        node* next = nullptr;
        switch (formwalk::kindof(*n)) {
        case formwalk::variable_index: std::destroy_at(&formwalk::as<variable>(*n).name); break;
        case formwalk::nullary_index: break;
        case formwalk::unary_index: next = take(formwalk::as<unary>(*n).sub); break;
        case formwalk::modal_index: next = take(formwalk::as<modal>(*n).sub); break;
        case formwalk::binary_index: {
            binary& b = formwalk::as<binary>(*n);
            formwalk::prefetch(b.right.ptr.get());
            next = take(b.left);
            node* right = take(b.right);
            if (!next) {
                next = right;
            } else if (right) {
                stack = ::new (static_cast<void*>(n)) waiting{stack, right};
                n = next;
                continue;
            }
            break;
        }
        }
        freed.put(n);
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

// Text still owed once the subtree being printed is complete: a number of closing
// parentheses, then, if there is one, ", " and a right operand.
struct pending {
    std::size_t closes;
    const form* right;
};

} // namespace

namespace {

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
        textout::copyshort(cur, s.data(), s.size());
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
    if (!n) formwalk::dontknow();
    switch (formwalk::kindof(*n)) {
    case formwalk::variable_index: put(std::get_if<variable>(&n->kind)->name); return;
    case formwalk::nullary_index:
        put(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]);
        return;
    case formwalk::unary_index: {
        auto& u = *std::get_if<unary>(&n->kind);
        put(pieces.head[pieceindex(u.op)]);
        next(u.sub);
        break;
    }
    case formwalk::binary_index: {
        auto& b = *std::get_if<binary>(&n->kind);
        formwalk::prefetch(b.right.ptr.get());
        put(pieces.head[pieceindex(b.op)]);
        next(b.left);
        put(comma);
        next(b.right);
        break;
    }
    case formwalk::modal_index: {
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

// The operand that follows a node of a chain: the only one of a unary or modal node, the
// right one of a binary node.
inline form& chainnext(node& n) {
    switch (formwalk::kindof(n)) {
    case formwalk::unary_index: return std::get_if<unary>(&n.kind)->sub;
    case formwalk::modal_index: return std::get_if<modal>(&n.kind)->sub;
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
    detail::nodepooltype::batch freed(detail::nodepool);
    workstack<openleft, 64> stack;
    openleft* sp = stack.bottom();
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
        textout::copyshort(out, s.data(), size);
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
            formwalk::prefetchbelow(n);
            switch (formwalk::kindof(*n)) {
            case formwalk::variable_index: {
                std::string& s = std::get_if<variable>(&n->kind)->name;
                name(s);
                f->ptr.relinquish();
                std::destroy_at(&s);
                freed.put(n);
                break;
            }
            case formwalk::nullary_index:
                piece(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]);
                f->ptr.relinquish();
                freed.put(n);
                break;
            case formwalk::unary_index: {
                auto& u = *std::get_if<unary>(&n->kind);
                piece(pieces.head[pieceindex(u.op)]);
                ++chain;
                f = &u.sub;
                continue;
            }
            case formwalk::binary_index: {
                auto& bin = *std::get_if<binary>(&n->kind);
                formwalk::prefetch(bin.right.ptr.get());
                piece(pieces.head[pieceindex(bin.op)]);
                sp = stack.push(sp, {b, chain});
                b = n;
                chain = 0;
                f = &bin.left;
                continue;
            }
            case formwalk::modal_index: {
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
        if (!n) formwalk::dontknow();
        switch (formwalk::kindof(*n)) {
        case formwalk::variable_index: put(std::get_if<variable>(&n->kind)->name); break;
        case formwalk::nullary_index:
            put(pieces.name[pieceindex(std::get_if<nullary>(&n->kind)->op)]);
            break;
        case formwalk::unary_index: {
            const unary& u = *std::get_if<unary>(&n->kind);
            put(pieces.head[pieceindex(u.op)]);
            close();
            f = &u.sub;
            continue;
        }
        case formwalk::binary_index: {
            const binary& b = *std::get_if<binary>(&n->kind);
            put(pieces.head[pieceindex(b.op)]);
            close();
            stack.push({0, &b.right});
            f = &b.left;
            continue;
        }
        case formwalk::modal_index: {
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

void form::writeprefix(textout& out, bool release) {
    out.handover([this, release](std::string* text, std::ostream* stream) {
        if (text)
            appendprefix(*text);
        else if (release)
            std::move(*this).printprefixandrelease(*stream);
        else
            printprefix(*stream);
        if (release) form gone(std::move(*this));
    });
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
        if (!n) formwalk::dontknow();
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
        formwalk::prefetchbelow(n);
        switch (formwalk::kindof(*n)) {
        case formwalk::variable_index:
            if (positive)
                std::construct_at(to, *f);
            else
                place(new node(std::in_place_type<unary>, op_not, *f));
            break;
        case formwalk::nullary_index: {
            logop op = std::get_if<nullary>(&n->kind)->op;
            place(new node(std::in_place_type<nullary>,
                           positive ? op : (op == op_true ? op_false : op_true)));
            break;
        }
        case formwalk::unary_index:
            f = &std::get_if<unary>(&n->kind)->sub;
            positive = !positive;
            continue;
        case formwalk::binary_index: {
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
            default: formwalk::dontknow();
            }
            f = &b.left;
            continue;
        }
        case formwalk::modal_index: {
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
