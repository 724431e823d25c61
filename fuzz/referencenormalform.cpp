/*
 * Writes the negation normal form of a formula directly as text, without building a second
 * formula. A polarity flag goes down with every subformula: a negation flips it and writes
 * nothing, and everything else is written as itself or as its dual according to it. The pending
 * pieces point into `root`, which must stay unchanged during the call.
 */
#include "referencenormalform.h"

#include <initializer_list>
#include <iterator>
#include <string_view>
#include <vector>

using namespace modal;

namespace fuzz {

// A work list of text pieces and formulas still to normalise, so that deep formulas cost no
// call stack.
std::string referencenormalform(const form& root, bool positive) {
    struct piece {
        const form* f; // null: `text` is written as it is
        bool positive;
        std::string_view text;
    };
    std::string out;
    std::vector<piece> todo{{&root, positive, {}}};
    // The list is taken from its back, so the pieces go in reversed and come out in the order they
    // are listed.
    auto later = [&todo](std::initializer_list<piece> pieces) {
        todo.insert(todo.end(), std::rbegin(pieces), std::rend(pieces));
    };
    while (!todo.empty()) {
        piece p = todo.back();
        todo.pop_back();
        if (!p.f) {
            out += p.text;
            continue;
        }
        const bool pos = p.positive;
        if (auto* v = p.f->get<variable>()) {
            if (!pos) out += "~( ";
            out += v->name;
            if (!pos) out += " )";
        } else if (auto* c = p.f->get<nullary>()) {
            // A constant keeps its name when positive and swaps it otherwise: for FALSE under one
            // negation, false == false holds and TRUE is written.
            out += (c->op == op_true) == pos ? "TRUE" : "FALSE";
        } else if (auto* u = p.f->get<unary>()) {
            todo.push_back({&u->sub, !pos, {}});
        } else if (auto* b = p.f->get<binary>()) {
            const form *a = &b->left, *c2 = &b->right;
            switch (b->op) {
            case op_and:
            case op_or:
                later({{nullptr, pos, (b->op == op_and) == pos ? "&( " : "|( "},
                       {a, pos, {}},
                       {nullptr, pos, ", "},
                       {c2, pos, {}},
                       {nullptr, pos, " )"}});
                break;
            // a -> b is written as ~a | b, and its negation as a & ~b, so only the left side
            // changes polarity.
            case op_imp:
                later({{nullptr, pos, pos ? "|( " : "&( "},
                       {a, !pos, {}},
                       {nullptr, pos, ", "},
                       {c2, pos, {}},
                       {nullptr, pos, " )"}});
                break;
            default: {
                // Equivalence becomes (~a | b) & (a | ~b), and its negation (~a & b) | (a & ~b).
                // Both sides are written twice, so nested equivalences double the text at each
                // level.
                std::string_view outer = pos ? "&( " : "|( ", inner = pos ? "|( " : "&( ";
                later({{nullptr, pos, outer},
                       {nullptr, pos, inner},
                       {a, false, {}},
                       {nullptr, pos, ", "},
                       {c2, true, {}},
                       {nullptr, pos, " ), "},
                       {nullptr, pos, inner},
                       {a, true, {}},
                       {nullptr, pos, ", "},
                       {c2, false, {}},
                       {nullptr, pos, " ) )"}});
                break;
            }
            }
        } else if (auto* m = p.f->get<::modal::modal>()) {
            const bool box = (m->op == op_box) == pos;
            out += box ? "[ " : "< ";
            out += m->ag.getstring();
            later(
                {{nullptr, pos, box ? " ]( " : " >( "}, {&m->sub, pos, {}}, {nullptr, pos, " )"}});
        }
    }
    return out;
}

} // namespace fuzz
