#ifndef MODALREPL_TESTS_RANDOMFORMULA_H
#define MODALREPL_TESTS_RANDOMFORMULA_H

// Random formulas over every operator, with variables that look like keywords and agents named
// by identifiers and by numbers.

#include "formulas/form.h"

#include <random>
#include <string>

using namespace modal;

namespace {

form randomformula(std::mt19937& random, int depth) {
    static const char* const variables[] = {"p", "q", "r", "a", "x1", "True", "nnf", "RETURNED"};
    static const char* const agents[] = {"a", "b", "#1", "#3", "#12", "agent_2"};
    unsigned pick = depth <= 0 ? random() % 2 : random() % 10;
    switch (pick) {
    case 0: return form(std::string(variables[random() % 8]));
    case 1:
        return random() % 4 ? form(std::string(variables[random() % 8]))
                            : form(random() % 2 ? op_true : op_false);
    case 2:
    case 3: return form(op_not, randomformula(random, depth - 1));
    case 4:
    case 5:
        return form(random() % 2 ? op_box : op_dia, agent(agents[random() % 6]),
                    randomformula(random, depth - 1));
    default: {
        static const logop ops[] = {op_and, op_or, op_imp, op_equiv};
        return form(ops[random() % 4], randomformula(random, depth - 1),
                    randomformula(random, depth - 1));
    }
    }
}

} // namespace

#endif
