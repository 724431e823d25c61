#ifndef MODALREPL_FORM_H
#define MODALREPL_FORM_H

#include "agent.h"
#include "shared_ptr.h"

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <variant>

namespace modal {

enum logop : std::int32_t {
    op_false = 0,
    op_true = 1,
    op_not = 2,
    op_and = 3,
    op_or = 4,
    op_imp = 5,
    op_equiv = 6,
    op_box = 7,
    op_dia = 8
};

const char* getcstring(logop op);
std::ostream& operator<<(std::ostream& out, logop op);

struct node;
class textout;

// A formula: a handle to an immutable node, shared by reference counting.
class form {
    util::shared_ptr<node> ptr;

    // Destroys the tree of `last`, its only handle, without recursion and without allocating;
    // `last` is left empty.
    static void release(form& last) noexcept;
    static node* take(form& p) noexcept;

    // The walks take nodes apart.
    friend class formwalk;

    // nnf, and sharednnf with `share`.
    template <bool share> static form normalform(const form& top, int polarity);

  public:
    form(const std::string& name);
    form(std::string&& name);
    form(logop op);
    form(logop op, const form& a);
    form(logop op, form&& a);
    form(logop op, const form& a, const form& b);
    form(logop op, form&& a, form&& b);
    form(logop op, agent ag, const form& a);
    form(logop op, agent ag, form&& a);

    form(const form&) = default;
    form(form&&) noexcept = default;
    form& operator=(const form&) = default;
    form& operator=(form&&) noexcept = default;
    // Releases a deep tree without one call frame per level. Most handles that go are shared
    // or empty and only lower a count, so that much is done in place.
    ~form() {
        if (ptr.unique()) release(*this);
    }

    // Null if the node is of another kind, or if there is no node.
    template <typename T> const T* get() const;

    void printprefix(std::ostream& out) const;
    // Writes what printprefix writes and gives up this handle, which is left without a node
    // as after a move: the nodes that it alone held are freed as they are printed, so that
    // each is read once instead of once for printing and once for releasing.
    void printprefixandrelease(std::ostream& out) &&;
    // The same text as printprefix, appended to a string.
    void appendprefix(std::string& out) const;
    // The same text, into `out`; with `release`, as printprefixandrelease.
    void writeprefix(textout& out, bool release);

    form nnf(int polarity) const;
    // The formula of nnf, with the normal form of each operand of an equivalence and of each
    // node that the input shares made once for each polarity and shared: at most two nodes
    // for each node of the input, where nnf's tree doubles with every equivalence nested in
    // another. For a program that only writes the normal form out.
    form sharednnf(int polarity) const;

    // Whether both handles hold the same node, or neither holds one.
    bool samenode(const form& other) const { return ptr.get() == other.ptr.get(); }

    // Number of handles that share this node (0 without a node); for tests.
    std::uint64_t use_count() const { return ptr.use_count(); }
};

struct variable {
    std::string name;
    explicit variable(const std::string& n) : name(n) {}
    explicit variable(std::string&& n) : name(std::move(n)) {}
};

struct nullary {
    logop op;
    explicit nullary(logop o) : op(o) {}
};

struct unary {
    logop op;
    form sub;
    unary(logop o, const form& s) : op(o), sub(s) {}
    unary(logop o, form&& s) : op(o), sub(std::move(s)) {}
};

struct binary {
    logop op;
    form left;
    form right;
    binary(logop o, const form& l, const form& r) : op(o), left(l), right(r) {}
    binary(logop o, form&& l, form&& r) : op(o), left(std::move(l)), right(std::move(r)) {}
};

struct modal {
    logop op;
    agent ag;
    form sub;
    modal(logop o, agent a, const form& s) : op(o), ag(a), sub(s) {}
    modal(logop o, agent a, form&& s) : op(o), ag(a), sub(std::move(s)) {}
};

struct node {
    std::variant<variable, nullary, unary, binary, modal> kind;

    template <typename... Args> explicit node(Args&&... args) : kind(std::forward<Args>(args)...) {}

    // Nodes are made and dropped by the million; they come from a free list of blocks.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size) noexcept;
};

template <typename T> const T* form::get() const {
    node* n = ptr.get();
    return n ? std::get_if<T>(&n->kind) : nullptr;
}

} // namespace modal

#endif
