#include "form.h"

#include "formwalk.h"
#include "textout.h"

#include <cstddef>
#include <memory>
#include <new>
#include <ostream>
#include <string_view>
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
        t.name[i] = makepiece(s);
        t.head[i] = makepiece(s, "( ");
        t.before[i] = makepiece(std::string_view(before, sizeof before));
        t.after[i] = makepiece(std::string_view(after, sizeof after));
    }
    return t;
}

constexpr piecetable pieces = makepieces();

std::size_t pieceindex(logop op) {
    auto index = static_cast<std::uint32_t>(op);
    return index < std::size(opnames) ? index : std::size(opnames);
}

// The prefix form: each connective with its operands in parentheses after it. It writes into
// a textout of its own, borrowed for the walk, whose cursor can stay in a register.
struct prefixprinter : nocontext<prefixprinter> {
    static constexpr bool onemark = true;
    textout out;

    explicit prefixprinter(textout& to) : out(to.borrow()) {}
    std::size_t open(const variable& v, context&) {
        out.put(v.name);
        return 0;
    }
    std::size_t open(const nullary& c, context&) {
        out.put(pieces.name[pieceindex(c.op)]);
        return 0;
    }
    std::size_t open(const unary& u, context&) {
        out.put(pieces.head[pieceindex(u.op)]);
        return 1;
    }
    std::size_t open(const binary& b, context&) {
        out.put(pieces.head[pieceindex(b.op)]);
        return 1;
    }
    std::size_t open(const modal& m, context&) {
        std::size_t i = pieceindex(m.op);
        out.put(pieces.before[i]);
        out.put(m.ag.getstring());
        out.put(pieces.after[i]);
        return 1;
    }
    // Asks for the room of its two characters only, as the closing marks do: where a long
    // formula fills the buffer, and so how its text is split among a stream's writes, depends
    // only on the text.
    void between(const binary&, const context&) { out.put(std::string_view(", ")); }
    void close(std::size_t marks) { out.repeat(" )", marks); }
};

} // namespace

namespace {

// Not inlined into the calls below: each walk is then one copy, the one that the profile of a
// training run covers, whichever of the calls the run makes.
template <bool release> [[gnu::noinline]] void writeprefix(form& f, textout& out) {
    prefixprinter p(out);
    // What was written before a fault is the caller's to hand on.
    try {
        formwalk::inlinewalk<release>(f, p);
    } catch (...) {
        out.takeback(p.out);
        throw;
    }
    out.takeback(p.out);
}

} // namespace

void form::writeprefix(textout& out, bool release) {
    if (release)
        ::modal::writeprefix<true>(*this, out);
    else
        ::modal::writeprefix<false>(*this, out);
}

void form::appendprefix(std::string& out) const {
    textout::print(out, [this](textout& t) { const_cast<form&>(*this).writeprefix(t, false); });
}

void form::printprefix(std::ostream& out) const {
    textout::print(out, [this](textout& t) { const_cast<form&>(*this).writeprefix(t, false); });
}

void form::printprefixandrelease(std::ostream& out) && {
    textout::print(out, [this](textout& t) { writeprefix(t, true); });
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
