#ifndef MODALREPL_KSOLVER_H
#define MODALREPL_KSOLVER_H

#include "countingallocator.h"
#include "decider.h"
#include "formulagraph.h"
#include "kripkemodel.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace modal {

// The search for a model of a node of a formulagraph. Each world is a set of formulas, its
// label, made true by a propositional search with unit propagation, semantic branching and
// backjumping, and a counting argument over its clauses where they are hard; when the search in a
// world has made every disjunction true, each diamond gets a successor world labelled with its
// operand and the operands of the boxes of its agent. The worlds under way are frames on a stack of
// the search's own, so that the depth of a formula costs no call frames.
class ksolver {
  public:
    enum class outcome { satisfiable, unsatisfiable, timeout, memoryout, stopped };

    ksolver(formulagraph& g, const decidersettings& s);

    outcome solve(std::uint32_t root);
    // The model found by a solve() that answered satisfiable; memoryout if it would take the
    // memory that the search may hold past its limit (with what checking it takes).
    outcome model(kripkemodel& m) const;

    std::uint64_t worldsmade = 0, branches = 0, backjumps = 0, cachehits = 0;

  private:
    // Every block of the search's containers is counted here, for the memory limit: declared
    // before them, so that it is there before they are and after they are gone.
    std::size_t bytes = 0;
    countingallocator<char> counting{&bytes};

    using labelvector = countedvector<std::uint32_t>;
    using edgevector = countedvector<std::pair<std::uint32_t, std::uint32_t>>;

    // A formula true in a world, and the choices and label members it depends on: the
    // elements arena[depbegin, depend) of its frame, label indices below the label's size,
    // choice levels above.
    struct entry {
        std::uint32_t node, depbegin, depend;
    };
    struct choice {
        std::uint32_t trailsize, arenasize, ors, node;
    };
    struct successor {
        std::uint32_t agent;
        labelvector label;
        // For each member of the label, the trail index of the box or diamond that gave it.
        labelvector sources;
    };
    struct frame {
        explicit frame(const countingallocator<char>& a)
            : label(a), trail(a), arena(a), choices(a), ors(a), successors(a), edges(a) {}
        std::uint64_t serial = 0;
        labelvector label;
        countedvector<entry> trail;
        countedvector<std::int32_t> arena;
        countedvector<choice> choices;
        // Trail indices of the disjunctions.
        labelvector ors;
        std::size_t head = 0;
        // Branches made in this world, and whether its clauses have been counted.
        std::uint32_t branched = 0;
        bool counted = false;
        bool conflicted = false;
        bool modal = false;
        countedvector<successor> successors;
        std::size_t next = 0;
        edgevector edges;
    };
    struct world {
        explicit world(const countingallocator<char>& a) : atoms(a), edges(a) {}
        labelvector atoms;
        edgevector edges;
    };
    struct labelhash {
        std::size_t operator()(const labelvector& v) const;
    };
    template <class V>
    using labelmap = std::unordered_map<labelvector, V, labelhash, std::equal_to<labelvector>,
                                        countingallocator<std::pair<const labelvector, V>>>;
    enum class step { child, satisfied, refuted };
    struct halt {
        outcome why;
    };

    formulagraph& graph;
    const decidersettings& settings;
    std::chrono::steady_clock::time_point deadline;
    std::deque<frame, countingallocator<frame>> frames;
    std::uint64_t serials = 0;
    // stamp[x] is the serial of the frame in which x is true, if it is the frame at work;
    // where[x] then is its index in that frame's trail.
    countedvector<std::uint64_t> stamp;
    labelvector where;
    countedvector<std::int32_t> conflict;
    // For depsof: marked[v] == marking when v is in the set being made.
    labelvector marked;
    std::uint32_t marking = 0;
    countedvector<world> worlds;
    std::uint32_t rootworld = 0;
    labelmap<std::uint32_t> satisfied;
    labelmap<labelvector> refuted;
    std::uint64_t ticks = 0;

    void tick();
    void pushframe(labelvector&& label);
    void restore(frame& f);
    bool truein(const frame& f, std::uint32_t x) const { return stamp[x] == f.serial; }
    // Moves `conflict`, sorted and without repeats, to the end of f's arena; returns where it
    // begins.
    std::uint32_t depsof(frame& f);
    void take(const frame& f, std::uint32_t begin, std::uint32_t end);
    void take(const frame& f, const entry& e) { take(f, e.depbegin, e.depend); }
    bool assign(frame& f, std::uint32_t x, std::uint32_t depbegin, std::uint32_t depend);
    bool checkor(frame& f, std::uint32_t o);
    bool propagate(frame& f);
    bool resolve(frame& f);
    void undo(frame& f, std::uint32_t trailsize);
    std::uint32_t openor(const frame& f) const;
    void branch(frame& f, std::uint32_t o);
    // Cardinality reasoning on what holds before f's first choice; false, with the conflict
    // set, when it shows that to be contradictory.
    bool count(frame& f);
    void buildsuccessors(frame& f);
    step advance(frame& f);
    std::uint32_t makeworld(const frame& f);
};

} // namespace modal

#endif
