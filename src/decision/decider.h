#ifndef MODALREPL_DECIDER_H
#define MODALREPL_DECIDER_H

// Deciding formulas of the multi-agent modal logic K_n: one accessibility relation per agent,
// each arbitrary and independent of the others.
//
//     modal::decider d;                                  // no limits
//     modal::decision r = d.decide(f, modal::question::valid);
//     if (r.result == modal::answer::no) r.model->writejson(std::cout);  // a countermodel
//
// Every model that decide() hands out has been checked, by an evaluator of its own, to make
// the formula as read true (satisfiable) or false (not valid) at its root; a model that fails
// that check is reported as answer::error, never as an answer.

#include "../formulas/form.h"
#include "kripkemodel.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace modal {

enum class question { satisfiable, valid };

// yes and no answer the question; the others say why there is no answer.
enum class answer { yes, no, timeout, memoryout, stopped, error };

struct decision {
    answer result = answer::error;
    // A model of the formula for a satisfiable one, a countermodel for one that is not valid;
    // empty otherwise.
    std::optional<kripkemodel> model;
    // Why there is no answer, for timeout, memoryout, stopped and error.
    std::string reason;
    // What the search did.
    std::uint64_t worlds = 0, branches = 0, backjumps = 0, cachehits = 0;
};

struct decidersettings {
    // Wall-clock seconds for one decision; 0 for no limit.
    double seconds = 0;
    // Bytes that a decision may hold on the heap: the search's blocks and the formula's graph,
    // counted with malloc's overhead, then the model and the check's tables; the formula as
    // read and the caller's own are not counted. 0 for no limit.
    std::size_t memory = 0;
    // Set from another thread to stop a decision under way, which then answers stopped.
    const std::atomic<bool>* stop = nullptr;
    // The techniques, each of which may be turned off to see what it gains.
    bool simplify = true;    // flatten and fold conjunctions and disjunctions
    bool backjumping = true; // jump back over the choices that a conflict does not depend on
    bool satcache = true;    // reuse the world made for a set of formulas already satisfied
    bool unsatcache = true;  // remember the sets of formulas found unsatisfiable
    // Count, in a world whose search branches often: more disjoint clauses than the groups of
    // mutually exclusive formulas their members lie in cannot all be true (pigeonholes).
    bool cardinality = true;
};

// The techniques by the names that front ends turn them off with.
struct technique {
    const char* name;
    bool decidersettings::*on;
};
inline constexpr technique techniques[] = {{"simplify", &decidersettings::simplify},
                                           {"backjumping", &decidersettings::backjumping},
                                           {"satcache", &decidersettings::satcache},
                                           {"unsatcache", &decidersettings::unsatcache},
                                           {"cardinality", &decidersettings::cardinality}};

class decider {
  public:
    decidersettings settings;

    decider() = default;
    explicit decider(const decidersettings& s) : settings(s) {}

    // Answers `q` for `f`, a formula whose meta-variables are expanded.
    decision decide(const form& f, question q = question::satisfiable) const;
};

} // namespace modal

#endif
