#include "form.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::string_view opnames[] = {"FALSE", "TRUE", "~", "&", "|", "->", "<->", "[]", "<>"};
constexpr std::string_view unknownop = "???";

std::string_view opname(logop op) {
    auto index = static_cast<std::uint32_t>(op);
    return index < std::size(opnames) ? opnames[index] : unknownop;
}

#if defined(__SANITIZE_ADDRESS__)
#define MODAL_NODE_POOL 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define MODAL_NODE_POOL 0
#endif
#endif
#ifndef MODAL_NODE_POOL
#define MODAL_NODE_POOL 1
#endif

// A single-threaded free list of node-sized blocks, carved from chunks that grow
// geometrically. Chunks are kept for the life of the process: nodes held by static objects
// may be released after any destructor of ours has run. Under AddressSanitizer nodes come
// from the global heap instead, so that misuse of a node is still caught.
class nodepool {
    union block {
        block* next;
        alignas(node) unsigned char bytes[sizeof(node)];
    };
    static constexpr std::size_t firstchunk = 256, lastchunk = 1 << 16;

    block* free = nullptr;
    block* chunks = nullptr; // each chunk's first block links to the chunk before it
    std::size_t chunksize = firstchunk;

    void refill() {
        auto* chunk = static_cast<block*>(::operator new(chunksize * sizeof(block)));
        chunk->next = chunks;
        chunks = chunk;
        for (std::size_t i = chunksize - 1; i > 0; --i) {
            chunk[i].next = free;
            free = &chunk[i];
        }
        if (chunksize < lastchunk) chunksize *= 2;
    }

  public:
    void* get() {
        if (!free) refill();
        block* b = free;
        free = b->next;
        return b;
    }
    void put(void* p) noexcept {
        auto* b = static_cast<block*>(p);
        b->next = free;
        free = b;
    }
};

constinit nodepool pool;

[[noreturn]] void dontknow() {
    throw std::logic_error("dont know");
}

} // namespace

void* node::operator new(std::size_t size) {
    if (!MODAL_NODE_POOL || size != sizeof(node)) return ::operator new(size);
    return pool.get();
}

void node::operator delete(void* p, std::size_t size) noexcept {
    if (!MODAL_NODE_POOL || size != sizeof(node))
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

form::~form() {
    // Most handles that go are shared or empty; they only lower a count.
    if (ptr.unique()) dismantle(std::move(ptr));
}

// The last owner takes the tree apart without recursion and without allocating: a unary or
// modal node hands its operand on and dies childless; a binary node whose left operand is
// itself an owned binary is rotated (L(LL, LR) under X(L, R) becomes L(LL, X(LR, R))), so the
// loop only ever walks down one path. Nodes still shared with other handles are merely
// released, which lowers their count and stops there. Every node is deleted once all the
// operands it still holds are shared, empty or leaves, so the nested ~form calls that its
// deletion makes return at once.
void form::dismantle(util::shared_ptr<node> cur) noexcept {
    for (;;) {
        util::shared_ptr<node>* next;
        node& x = *cur;
        if (auto* b = std::get_if<binary>(&x.kind)) {
            util::shared_ptr<node>& left = b->left.ptr;
            if (left.unique()) {
                node& l = *left;
                if (auto* lb = std::get_if<binary>(&l.kind)) {
                    util::shared_ptr<node> top(std::move(left));
                    left = std::move(lb->right.ptr);
                    lb->right.ptr = std::move(cur);
                    cur = std::move(top);
                    continue;
                }
                form* sub = nullptr;
                if (auto* lu = std::get_if<unary>(&l.kind)) sub = &lu->sub;
                if (auto* lm = std::get_if<modal>(&l.kind)) sub = &lm->sub;
                if (sub) {
                    // Splice the left operand out: X takes over its operand.
                    util::shared_ptr<node> dead(std::move(left));
                    left = std::move(sub->ptr);
                    continue;
                }
            }
            next = &b->right.ptr;
        } else if (auto* u = std::get_if<unary>(&x.kind)) {
            next = &u->sub.ptr;
        } else if (auto* m = std::get_if<modal>(&x.kind)) {
            next = &m->sub.ptr;
        } else {
            return;
        }
        if (!next->unique()) return;
        util::shared_ptr<node> dead(std::move(*next));
        std::swap(cur, dead);
    }
}

namespace {

// A stack that lives inside the caller's frame until it outgrows it: small formulas, by far
// the most common, are then walked without touching the heap. For trivially copyable records.
template <typename T, std::size_t N> class workstack {
    T local[N];
    std::vector<T> heap;
    T* base = local;
    std::size_t count = 0, capacity = N;

    void grow() {
        std::vector<T> bigger(capacity * 2);
        std::copy(base, base + count, bigger.begin());
        heap.swap(bigger);
        base = heap.data();
        capacity = heap.size();
    }

  public:
    bool empty() const { return count == 0; }
    T& back() { return base[count - 1]; }
    void pop() { --count; }
    void push(const T& v) {
        if (count == capacity) grow();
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

// Collects the text in a buffer in the caller's frame and hands it on in large pieces, to the
// string or straight to the stream, so that each piece costs a bounds check and a copy.
class form::writer {
    std::string* text;
    std::ostream* stream;
    std::size_t used = 0;
    char buffer[1024];

  public:
    writer(std::string* t, std::ostream* s) : text(t), stream(s) {}

    void flush() {
        if (text)
            text->append(buffer, used);
        else
            stream->write(buffer, static_cast<std::streamsize>(used));
        used = 0;
    }
    void put(std::string_view s) {
        if (s.size() > sizeof buffer - used) {
            flush();
            if (s.size() > sizeof buffer) {
                if (text)
                    text->append(s);
                else
                    stream->write(s.data(), static_cast<std::streamsize>(s.size()));
                return;
            }
        }
        std::memcpy(buffer + used, s.data(), s.size());
        used += s.size();
    }
    void put(char c) {
        if (used == sizeof buffer) flush();
        buffer[used++] = c;
    }
};

// Walks the tree depth first with an explicit stack. Closing parentheses are counted into the
// top entry rather than pushed, so a chain of unary, modal or right-nested binary nodes needs
// one stack entry however deep it is.
void form::prefixinto(writer& out) const {
    workstack<pending, 32> stack;
    auto close = [&stack] {
        if (stack.empty())
            stack.push({1, nullptr});
        else
            ++stack.back().closes;
    };
    const form* f = this;
    for (;;) {
        const node* n = f->ptr.get();
        if (!n) dontknow();
        switch (n->kind.index()) { // the alternatives in their order, variable first
        case 0: out.put(std::get<variable>(n->kind).name); break;
        case 1: out.put(opname(std::get<nullary>(n->kind).op)); break;
        case 2: {
            const unary& u = std::get<unary>(n->kind);
            out.put(opname(u.op));
            out.put("( ");
            close();
            f = &u.sub;
            continue;
        }
        case 3: {
            const binary& b = std::get<binary>(n->kind);
            out.put(opname(b.op));
            out.put("( ");
            close();
            stack.push({0, &b.right});
            f = &b.left;
            continue;
        }
        default: {
            const modal& m = std::get<modal>(n->kind);
            const char* op = getcstring(m.op);
            const char head[] = {op[0], ' '};
            const char tail[] = {' ', op[1], '(', ' '};
            out.put(std::string_view(head, sizeof head));
            out.put(m.ag.getstring());
            out.put(std::string_view(tail, sizeof tail));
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
                out.put(" )");
            if (p.right) {
                out.put(", ");
                f = p.right;
                break;
            }
        }
    }
}

// Whatever was produced before a fault is still handed on, as a printer writing as it goes
// would have done.
void form::appendprefix(std::string& out) const {
    writer w(&out, nullptr);
    try {
        prefixinto(w);
    } catch (...) {
        w.flush();
        throw;
    }
    w.flush();
}

void form::printprefix(std::ostream& out) const {
    writer w(nullptr, &out);
    try {
        prefixinto(w);
    } catch (...) {
        w.flush();
        throw;
    }
    w.flush();
}

namespace {

// One entry of the normal form's work stack: normalise a formula under a polarity, or combine
// the top results into a new binary or modal node.
struct nnfstep {
    enum kind : unsigned char { normalise, makebinary, makemodal };
    kind what;
    bool positive;
    logop op;
    const void* source; // the form to normalise, or the modal node whose agent is kept
};

logop dual(logop op) {
    return op == op_box ? op_dia : op_box;
}

} // namespace

// Operands are normalised left before right; results wait on a stack until the step that
// combines them comes up. A negation only flips the polarity of the loop, so chains of
// negations cost no stack at all.
form form::nnf(int polarity) const {
    std::vector<form> done;
    done.reserve(16);
    workstack<nnfstep, 32> todo;
    auto normalise = [&todo](const form& f, bool positive) {
        todo.push({nnfstep::normalise, positive, op_false, &f});
    };
    auto make = [&todo](nnfstep::kind what, logop op, const void* source = nullptr) {
        todo.push({what, false, op, source});
    };
    const form* f = this;
    bool positive = polarity > 0;
    for (;;) {
        const node* n = f->ptr.get();
        if (!n) dontknow();
        if (std::holds_alternative<variable>(n->kind)) {
            if (positive)
                done.push_back(*f);
            else
                done.emplace_back(op_not, *f);
        } else if (auto* c = std::get_if<nullary>(&n->kind)) {
            done.emplace_back(positive ? c->op : (c->op == op_true ? op_false : op_true));
        } else if (auto* u = std::get_if<unary>(&n->kind)) {
            f = &u->sub;
            positive = !positive;
            continue;
        } else if (auto* b = std::get_if<binary>(&n->kind)) {
            switch (b->op) {
            case op_and:
            case op_or: {
                bool keep = positive == (b->op == op_and);
                make(nnfstep::makebinary, keep ? op_and : op_or);
                normalise(b->right, positive);
                break;
            }
            case op_imp:
                make(nnfstep::makebinary, positive ? op_or : op_and);
                normalise(b->right, positive);
                positive = !positive;
                break;
            case op_equiv: {
                // Both halves take the operands with the same polarities; only the
                // connectives depend on the polarity of the equivalence.
                logop inner = positive ? op_or : op_and;
                make(nnfstep::makebinary, positive ? op_and : op_or);
                make(nnfstep::makebinary, inner);
                normalise(b->right, false);
                normalise(b->left, true);
                make(nnfstep::makebinary, inner);
                normalise(b->right, true);
                positive = false;
                break;
            }
            default: dontknow();
            }
            f = &b->left;
            continue;
        } else {
            const modal& m = std::get<modal>(n->kind);
            make(nnfstep::makemodal, positive ? m.op : dual(m.op), &m);
            f = &m.sub;
            continue;
        }
        // A leaf is done: combine results until the next formula to normalise comes up.
        for (;;) {
            if (todo.empty()) return std::move(done.back());
            nnfstep step = todo.back();
            todo.pop();
            if (step.what == nnfstep::normalise) {
                f = static_cast<const form*>(step.source);
                positive = step.positive;
                break;
            }
            if (step.what == nnfstep::makebinary) {
                // The new node takes over the handles of its operands' results.
                form& left = done[done.size() - 2];
                node* made = new node(std::in_place_type<binary>, step.op, std::move(left),
                                      std::move(done.back()));
                left.ptr = util::shared_ptr<node>(made);
                done.pop_back();
            } else {
                const agent& ag = static_cast<const modal*>(step.source)->ag;
                form& sub = done.back();
                node* made = new node(std::in_place_type<modal>, step.op, ag, std::move(sub));
                sub.ptr = util::shared_ptr<node>(made);
            }
        }
    }
}
