#ifndef MODALREPL_TESTS_RANDOMFORMULA_H
#define MODALREPL_TESTS_RANDOMFORMULA_H

// Random formulas over every operator, with variables that look like keywords and agents named
// by identifiers and by numbers.

#include "formulas/form.h"

#include <random>
#include <string>

namespace {

modal::form randomformula(std::mt19937& random, int depth) {
    static const char* const variables[] = {"p", "q", "r", "a", "x1", "True", "nnf", "RETURNED"};
    static const char* const agents[] = {"a", "b", "#1", "#3", "#12", "agent_2"};
    unsigned pick = depth <= 0 ? random() % 2 : random() % 10;
    switch (pick) {
    case 0: return modal::form(std::string(variables[random() % 8]));
    case 1:
        return random() % 4 ? modal::form(std::string(variables[random() % 8]))
                            : modal::form(random() % 2 ? modal::op_true : modal::op_false);
    case 2:
    case 3: return modal::form(modal::op_not, randomformula(random, depth - 1));
    case 4:
    case 5:
        return modal::form(random() % 2 ? modal::op_box : modal::op_dia,
                           modal::agent(agents[random() % 6]), randomformula(random, depth - 1));
    default: {
        static const modal::logop ops[] = {modal::op_and, modal::op_or, modal::op_imp,
                                           modal::op_equiv};
        return modal::form(ops[random() % 4], randomformula(random, depth - 1),
                           randomformula(random, depth - 1));
    }
    }
}

} // namespace

#endif
