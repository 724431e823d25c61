/*
 * Decides a formula by building its graph, searching the graph for a model and testing any model
 * found against the formula itself. Validity is searched as satisfiability of the negation, so one
 * search outcome means yes to one question and no to the other. Graph and search are destroyed
 * before the test, which may spend only what the model leaves of the memory limit. Running out of
 * memory and internal failures come back as decisions with a reason.
 */
#include "decider.h"

#include "formulagraph.h"
#include "ksolver.h"
#include "modelchecker.h"

#include <new>
#include <stdexcept>

namespace modal {

namespace {

// The bytes of m's blocks, with what malloc keeps beside each.
std::size_t footprint(const kripkemodel& m) {
    constexpr std::size_t overhead = 16;
    std::size_t n = m.true_atoms.capacity() * sizeof(m.true_atoms[0]) + overhead;
    for (const auto& atoms : m.true_atoms) {
        n += atoms.capacity() * sizeof(std::string) + overhead;
        // A string of capacity 15 or less keeps its text inside itself, already counted with the
        // vector. One of capacity 30 adds 30 + 1 + 16 = 47 bytes.
        for (const std::string& a : atoms)
            if (a.capacity() > 15) n += a.capacity() + 1 + overhead;
    }
    for (const auto& [agent, pairs] : m.edges)
        n += 96 + pairs.capacity() * sizeof(pairs[0]) + overhead;
    return n;
}

} // namespace

decision decider::decide(const form& f, question q) const {
    decision d;
    try {
        kripkemodel m;
        ksolver::outcome o;
        {
            // The search's own memory is given back before the model is checked.
            formulagraph graph(settings.simplify);
            const std::uint32_t node = graph.add(f);
            // A formula is valid when its negation has no model.
            ksolver search(graph, settings);
            o = search.solve(q == question::valid ? graph.negation(node) : node);
            // model() returns an outcome of its own, which replaces satisfiable, so a failure
            // while the model is built reaches the switch below.
            if (o == ksolver::outcome::satisfiable) o = search.model(m);
            d.worlds = search.worldsmade;
            d.branches = search.branches;
            d.backjumps = search.backjumps;
            d.cachehits = search.cachehits;
        }
        switch (o) {
        case ksolver::outcome::satisfiable: {
            // The check evaluates f, never its negation. For p asked valid, the search finds a
            // model of not p; p is false at its root, which equals `wanted`, and the answer is no.
            const bool wanted = q == question::satisfiable;
            std::size_t budget = 0;
            if (settings.memory > 0) {
                // What the model holds is not the checker's to spend.
                const std::size_t held = footprint(m);
                // Equality must end here too: the difference would be 0, which is also the budget
                // passed for no limit. A larger `held` would wrap round in the unsigned
                // subtraction.
                if (held >= settings.memory) {
                    d.result = answer::memoryout;
                    d.reason = "memory limit reached";
                    return d;
                }
                budget = settings.memory - held;
            }
            if (modelchecker(m, budget).holds(f, m.root) != wanted) {
                d.result = answer::error;
                d.reason = wanted ? "internal error: the model found does not satisfy the formula"
                                  : "internal error: the countermodel found satisfies the formula";
                return d;
            }
            d.result = wanted ? answer::yes : answer::no;
            d.model = std::move(m);
            break;
        }
        case ksolver::outcome::unsatisfiable:
            d.result = q == question::satisfiable ? answer::no : answer::yes;
            break;
        case ksolver::outcome::timeout:
            d.result = answer::timeout;
            d.reason = "time limit reached";
            break;
        case ksolver::outcome::memoryout:
            d.result = answer::memoryout;
            d.reason = "memory limit reached";
            break;
        case ksolver::outcome::stopped:
            d.result = answer::stopped;
            d.reason = "stopped";
            break;
        }
    } catch (const modelchecker::overbudget&) {
        // The counts copied from the search are dropped too, so such a decision shows zeros even
        // when the search had finished.
        d = decision{};
        d.result = answer::memoryout;
        d.reason = "memory limit reached";
    } catch (const std::bad_alloc&) {
        // bad_alloc derives from std::exception, so this handler has to come before the general
        // one.
        d = decision{};
        d.result = answer::memoryout;
        d.reason = "out of memory";
    } catch (const std::exception& e) {
        d = decision{};
        d.result = answer::error;
        d.reason = std::string("internal error: ") + e.what();
    }
    return d;
}

} // namespace modal
