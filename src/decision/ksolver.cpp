/*
 * Decides satisfiability in multi-agent K by building worlds depth first on an explicit stack of
 * frames, one for each world in progress. solve() lets advance() work on the top frame until that
 * world is satisfied, refuted or needs a successor, which gets a frame of its own. Inside a frame
 * propagate() draws consequences, branch() guesses and resolve() takes guesses back. Every true
 * node has a slice of the frame's arena naming what it rests on: numbers below the label's size
 * are label indices, the rest are choices. The tables `stamp` and `where` are shared by all
 * frames, so they follow the top one.
 */
#include "ksolver.h"

#include <algorithm>
#include <map>
#include <new>
#include <stdexcept>

namespace modal {

namespace {

// Marks "no node", "no group", "no clause" and "no world number" alike, so real numbers have to
// stay below it.
constexpr std::uint32_t none = 0xffffffffu;
// What the memory limit counts, for the model and its check, for each block that the allocator
// hands out besides its contents.
constexpr std::size_t blockoverhead = countingallocator<char>::overhead;
// A world's clauses are counted once its search has branched this often: most worlds never
// do, and one that does pays for the count once.
constexpr std::uint32_t countafter = 64;

} // namespace

// The result depends on the order of the nodes. Labels from buildsuccessors() are sorted, so the
// same set of formulas hashes alike whichever boxes and diamonds it came from.
std::size_t ksolver::labelhash::operator()(const labelvector& v) const {
    std::size_t h = v.size();
    for (std::uint32_t x : v)
        h = (h ^ x) * 0x100000001b3ull + 0x9e3779b97f4a7c15ull;
    return h;
}

ksolver::ksolver(formulagraph& g, const decidersettings& s)
    : graph(g), settings(s), frames(counting), stamp(counting), where(counting), conflict(counting),
      marked(counting), worlds(counting),
      satisfied(0, labelhash(), std::equal_to<labelvector>(), counting),
      refuted(0, labelhash(), std::equal_to<labelvector>(), counting) {}

// The limits are looked at on one call in 512, since reading the clock each time would cost more
// than the work between calls. A limit of 0 means none. The exception unwinds to solve(), which
// turns it into an outcome; count() and the other callers need no cleanup of their own.
void ksolver::tick() {
    if (++ticks % 512) return;
    if (settings.stop && settings.stop->load(std::memory_order_relaxed))
        throw halt{outcome::stopped};
    if (settings.seconds > 0 && std::chrono::steady_clock::now() > deadline)
        throw halt{outcome::timeout};
    if (settings.memory > 0 && bytes + graph.footprint() > settings.memory)
        throw halt{outcome::memoryout};
}

// Label member i rests on itself alone, so its slice of the arena is the single number i. When two
// members clash, `conflict` is already set and the flag makes advance() go straight to resolve().
void ksolver::pushframe(labelvector&& label) {
    tick();
    frame& f = frames.emplace_back(counting);
    f.serial = ++serials;
    f.label = std::move(label);
    for (std::uint32_t i = 0; i < f.label.size(); ++i) {
        f.arena.push_back(static_cast<std::int32_t>(i));
        const auto at = static_cast<std::uint32_t>(f.arena.size());
        if (!assign(f, f.label[i], at - 1, at)) {
            f.conflicted = true;
            return;
        }
    }
}

// Needed when a child has been popped: nodes that the child also made true carry its serial and
// its trail positions, and would no longer count as true in `f`.
void ksolver::restore(frame& f) {
    for (std::uint32_t i = 0; i < f.trail.size(); ++i) {
        stamp[f.trail[i].node] = f.serial;
        where[f.trail[i].node] = i;
    }
}

void ksolver::take(const frame& f, std::uint32_t begin, std::uint32_t end) {
    conflict.insert(conflict.end(), f.arena.begin() + begin, f.arena.begin() + end);
}

// Turns `conflict` into a sorted slice without repeats at the end of the arena and returns where
// it begins; the end is the arena's new size. `conflict` itself is reordered and shortened on the
// way.
std::uint32_t ksolver::depsof(frame& f) {
    // The members are few and repeat often: they are taken once each, then sorted.
    if (++marking == 0) {
        // The mark has wrapped round to 0, which old and fresh entries also hold, so all are
        // cleared and marking restarts at 1.
        std::fill(marked.begin(), marked.end(), 0);
        marking = 1;
    }
    std::size_t kept = 0;
    for (std::int32_t v : conflict) {
        const auto u = static_cast<std::size_t>(v);
        if (u >= marked.size()) marked.resize(2 * u + 64, 0);
        if (marked[u] == marking) continue;
        marked[u] = marking;
        conflict[kept++] = v;
    }
    conflict.resize(kept);
    std::sort(conflict.begin(), conflict.end());
    const auto begin = static_cast<std::uint32_t>(f.arena.size());
    f.arena.insert(f.arena.end(), conflict.begin(), conflict.end());
    return begin;
}

// Makes `x` true for the reason arena[depbegin, depend), which must already be in place. A node
// that is true already keeps its first reason. On a clash nothing is added to the trail, and
// `conflict` gets this reason together with that of the negation.
bool ksolver::assign(frame& f, std::uint32_t x, std::uint32_t depbegin, std::uint32_t depend) {
    if (x == formulagraph::truenode || truein(f, x)) return true;
    const std::uint32_t nx = graph.negation(x);
    if (x == formulagraph::falsenode || truein(f, nx)) {
        conflict.clear();
        take(f, depbegin, depend);
        // The false node clashes by itself, so there is no opposing trail entry to blame.
        if (x != formulagraph::falsenode) take(f, f.trail[where[nx]]);
        return false;
    }
    stamp[x] = f.serial;
    where[x] = static_cast<std::uint32_t>(f.trail.size());
    f.trail.push_back({x, depbegin, depend});
    return true;
}

// A disjunction true in f: false when all its operands are false (the conflict is set), one
// made true when all others are false.
bool ksolver::checkor(frame& f, std::uint32_t o) {
    std::uint32_t open = none;
    for (const std::uint32_t* k = graph.begin(o); k != graph.end(o); ++k) {
        if (truein(f, *k)) return true;
        if (!truein(f, graph.negation(*k))) {
            // A second open operand means that nothing follows yet. The disjunction is looked at
            // again when one of its operands becomes false.
            if (open != none) return true;
            open = *k;
        }
    }
    // Here `conflict` also serves to gather a reason. With a | b | c true and a and b false, it
    // collects what the disjunction, ~a and ~b rest on; that is the conflict if c is false too,
    // else the reason for c.
    conflict.clear();
    take(f, f.trail[where[o]]);
    for (const std::uint32_t* k = graph.begin(o); k != graph.end(o); ++k)
        if (*k != open) take(f, f.trail[where[graph.negation(*k)]]);
    if (open == none) return false;
    const std::uint32_t begin = depsof(f);
    return assign(f, open, begin, static_cast<std::uint32_t>(f.arena.size()));
}

// Works through the trail as a queue, `head` being the first entry not yet handled. Assignments
// append to the same trail, so the loop ends when no new consequence is left or a clash has set
// `conflict`.
bool ksolver::propagate(frame& f) {
    while (f.head < f.trail.size()) {
        // A copy, because assign() may grow the trail and move its entries while this one is still
        // in use.
        const entry e = f.trail[f.head++];
        const formulagraph::vertex& v = graph.at(e.node);
        if (v.k == formulagraph::k_and) {
            for (const std::uint32_t* k = graph.begin(e.node); k != graph.end(e.node); ++k)
                if (!assign(f, *k, e.depbegin, e.depend)) return false;
        } else if (v.k == formulagraph::k_or) {
            // Trail positions are appended in rising order, which count() relies on to stop early.
            f.ors.push_back(static_cast<std::uint32_t>(f.head - 1));
            if (!checkor(f, e.node)) return false;
        }
        // A node that becomes true makes its negation false, which matters only to disjunctions
        // containing that negation. Those still waiting in the queue are skipped, as they get
        // their own check when their turn comes.
        for (std::uint32_t o : graph.disjunctionsof(graph.negation(e.node)))
            if (truein(f, o) && where[o] < f.head && !checkor(f, o)) return false;
    }
    return true;
}

// Choices are made only once propagation has finished, so all entries below `trailsize` have been
// handled and `head` can be set right there.
void ksolver::undo(frame& f, std::uint32_t trailsize) {
    // Serials are counted up before use, so 0 belongs to no frame. The old value in `where` may
    // stay, since it is read only for nodes found true.
    for (std::size_t i = f.trail.size(); i-- > trailsize;)
        stamp[f.trail[i].node] = 0;
    f.trail.resize(trailsize);
    f.head = trailsize;
}

// After a conflict: back to the latest choice that it depends on, which is then taken back
// and its negation holds, on what else the conflict depends on. False when it depends on no
// choice: the label is unsatisfiable, and `conflict` holds the label indices it rests on.
bool ksolver::resolve(frame& f) {
    tick();
    const auto labelsize = static_cast<std::int32_t>(f.label.size());
    if (!settings.backjumping) {
        // Chronological backtracking: the conflict is taken to rest on everything.
        conflict.clear();
        for (std::int32_t i = 0; i < labelsize + static_cast<std::int32_t>(f.choices.size()); ++i)
            conflict.push_back(i);
    }
    std::sort(conflict.begin(), conflict.end());
    conflict.erase(std::unique(conflict.begin(), conflict.end()), conflict.end());
    // The successors were built from a trail that is about to shrink, so the edges and the
    // progress among them are void.
    f.modal = false;
    f.successors.clear();
    f.next = 0;
    f.edges.clear();
    // Choices are numbered after the label, so the largest member is the latest choice. With 3
    // label members and choices 3, 4 and 5, the conflict {1, 4} gives level 1: choice 5 is skipped
    // as irrelevant, and the negation of choice 4 then rests on {1}.
    if (conflict.empty() || conflict.back() < labelsize) return false;
    const std::size_t level = static_cast<std::size_t>(conflict.back() - labelsize);
    if (level + 1 < f.choices.size()) ++backjumps;
    // Copied before the list of choices is cut, as its sizes and its node are still needed.
    const choice c = f.choices[level];
    undo(f, c.trailsize);
    // Cutting the arena is harmless to `conflict`, which has its own storage, but it has to come
    // before depsof() appends the new reason.
    f.arena.resize(c.arenasize);
    f.ors.resize(c.ors);
    f.choices.resize(level);
    conflict.pop_back();
    const std::uint32_t begin = depsof(f);
    if (!assign(f, graph.negation(c.node), begin, static_cast<std::uint32_t>(f.arena.size())))
        throw std::logic_error("ksolver: a retracted choice is still decided");
    return true;
}

// The first disjunction on the trail without a true operand, or `none`. After a full propagate()
// such a disjunction has at least two open operands, so branching on it is a real choice.
std::uint32_t ksolver::openor(const frame& f) const {
    for (std::uint32_t i : f.ors) {
        const std::uint32_t o = f.trail[i].node;
        bool made = false;
        for (const std::uint32_t* k = graph.begin(o); k != graph.end(o) && !made; ++k)
            made = truein(f, *k);
        if (!made) return o;
    }
    return none;
}

// Guesses the first operand that is not false. If that fails, resolve() makes its negation true,
// and propagation or a later branch moves on to the other operands.
void ksolver::branch(frame& f, std::uint32_t o) {
    tick();
    ++branches;
    std::uint32_t pick = none;
    for (const std::uint32_t* k = graph.begin(o); k != graph.end(o); ++k)
        if (!truein(f, graph.negation(*k))) {
            pick = *k;
            break;
        }
    // The sizes are recorded before the choice adds its own number to the arena and its node to
    // the trail, so that going back removes both.
    f.choices.push_back({static_cast<std::uint32_t>(f.trail.size()),
                         static_cast<std::uint32_t>(f.arena.size()),
                         static_cast<std::uint32_t>(f.ors.size()), pick});
    // A choice rests on itself: with a label of 3, the first choice gets the number 3 and the
    // second 4.
    f.arena.push_back(static_cast<std::int32_t>(f.label.size() + f.choices.size() - 1));
    const auto at = static_cast<std::uint32_t>(f.arena.size());
    if (!assign(f, pick, at - 1, at)) throw std::logic_error("ksolver: a choice is decided");
}

// Each clause (an open disjunction) has a true member, and a binary clause a | b says that ~a
// and ~b are not both true. The members of clauses without a member in common are put into
// groups of formulas any two of which are exclusive, so that each group has at most one true
// member: the clauses then need distinct groups, a matching of clauses to groups. Where there
// is none, a set R of clauses whose members lie in fewer than |R| groups is the conflict, a
// pigeonhole argument that resolution alone makes exponentially long.
bool ksolver::count(frame& f) {
    // Only what was true before the first choice is used, so a conflict found here rests on label
    // members alone and refutes the whole world.
    const auto level0 =
        static_cast<std::uint32_t>(f.choices.empty() ? f.trail.size() : f.choices[0].trailsize);
    auto holds = [&](std::uint32_t x) { return truein(f, x) && where[x] < level0; };
    struct clause {
        std::uint32_t at, begin, end;
    };
    std::vector<clause> clauses;
    std::vector<std::uint32_t> members;
    for (std::uint32_t i : f.ors) {
        // The positions in `ors` rise, so all later ones also depend on choices.
        if (i >= level0) break;
        const std::uint32_t o = f.trail[i].node;
        const auto begin = static_cast<std::uint32_t>(members.size());
        bool made = false;
        for (const std::uint32_t* k = graph.begin(o); k != graph.end(o) && !made; ++k) {
            made = holds(*k);
            // Operands already false are left out, so a longer disjunction can count as binary
            // here. because() later adds the reasons for their being false.
            if (!holds(graph.negation(*k))) members.push_back(*k);
        }
        if (made || members.size() - begin < 2) {
            members.resize(begin);
            continue;
        }
        clauses.push_back({i, begin, static_cast<std::uint32_t>(members.size())});
    }
    // The smaller node goes into the high half, so a pair has one key in either order: 7 and 3
    // give the same key as 3 and 7.
    auto key = [](std::uint32_t a, std::uint32_t b) {
        return a < b ? (std::uint64_t{a} << 32) | b : (std::uint64_t{b} << 32) | a;
    };
    // The exclusive pairs, each to the clause that says so.
    std::unordered_map<std::uint64_t, std::uint32_t> exclusive;
    for (std::uint32_t c = 0; c < clauses.size(); ++c)
        if (clauses[c].end - clauses[c].begin == 2)
            exclusive.emplace(key(graph.negation(members[clauses[c].begin]),
                                  graph.negation(members[clauses[c].begin + 1])),
                              c);
    if (exclusive.empty()) return true;
    // Clauses without a member in common, the longest first; their members numbered.
    std::vector<std::uint32_t> order(clauses.size());
    for (std::uint32_t c = 0; c < order.size(); ++c)
        order[c] = c;
    std::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return clauses[a].end - clauses[a].begin > clauses[b].end - clauses[b].begin;
    });
    std::unordered_map<std::uint32_t, std::uint32_t> local;
    std::vector<std::uint32_t> literals, chosen;
    // Taking a clause only if it shares no member with those taken means that one true member can
    // never serve two clauses, which the counting argument needs.
    for (std::uint32_t c : order) {
        const clause& cl = clauses[c];
        bool apart = true;
        for (std::uint32_t m = cl.begin; m < cl.end && apart; ++m)
            apart = !local.count(members[m]);
        if (!apart) continue;
        for (std::uint32_t m = cl.begin; m < cl.end; ++m) {
            local.emplace(members[m], static_cast<std::uint32_t>(literals.size()));
            literals.push_back(members[m]);
        }
        chosen.push_back(c);
    }
    if (chosen.size() < 2) return true;
    const auto n = static_cast<std::uint32_t>(literals.size());
    std::vector<std::vector<std::uint32_t>> near(n);
    // An exclusive pair is of use only if both formulas are members of chosen clauses; the others
    // are passed over.
    for (const auto& [pair, c] : exclusive) {
        auto a = local.find(static_cast<std::uint32_t>(pair >> 32));
        auto b = local.find(static_cast<std::uint32_t>(pair));
        if (a == local.end() || b == local.end() || a->second == b->second) continue;
        near[a->second].push_back(b->second);
        near[b->second].push_back(a->second);
    }
    // A formula and its negation are exclusive without any clause saying so. The test for a larger
    // number adds each such pair once.
    for (std::uint32_t l = 0; l < n; ++l) {
        auto opposite = local.find(graph.negation(literals[l]));
        if (opposite != local.end() && opposite->second > l) {
            near[l].push_back(opposite->second);
            near[opposite->second].push_back(l);
        }
    }
    for (auto& v : near)
        std::sort(v.begin(), v.end());
    // Groups made greedily, the members with most exclusive partners first.
    std::vector<std::uint32_t> group(n, none), bydegree(n);
    for (std::uint32_t l = 0; l < n; ++l)
        bydegree[l] = l;
    auto morenear = [&](std::uint32_t a, std::uint32_t b) {
        return near[a].size() > near[b].size();
    };
    std::stable_sort(bydegree.begin(), bydegree.end(), morenear);
    std::vector<std::vector<std::uint32_t>> groups;
    std::vector<std::uint32_t> candidates;
    for (std::uint32_t v : bydegree) {
        if (group[v] != none) continue;
        const auto g = static_cast<std::uint32_t>(groups.size());
        groups.push_back({v});
        group[v] = g;
        candidates.clear();
        for (std::uint32_t u : near[v])
            if (group[u] == none) candidates.push_back(u);
        std::stable_sort(candidates.begin(), candidates.end(), morenear);
        // A candidate joins only if it is exclusive with every member so far, found by binary
        // search in its sorted partners. Being exclusive with `v` alone is not enough.
        for (std::uint32_t u : candidates) {
            bool all = true;
            for (std::uint32_t w : groups[g])
                all = all && std::binary_search(near[u].begin(), near[u].end(), w);
            if (!all) continue;
            groups[g].push_back(u);
            group[u] = g;
        }
    }
    // Every group then has a single member, and clauses without common members trivially get
    // distinct groups.
    if (groups.size() >= literals.size()) return true;
    // The groups of each chosen clause, and a matching grown by augmenting paths.
    std::vector<std::vector<std::uint32_t>> reach(chosen.size());
    for (std::uint32_t c = 0; c < chosen.size(); ++c) {
        const clause& cl = clauses[chosen[c]];
        for (std::uint32_t m = cl.begin; m < cl.end; ++m)
            reach[c].push_back(group[local.at(members[m])]);
        std::sort(reach[c].begin(), reach[c].end());
        reach[c].erase(std::unique(reach[c].begin(), reach[c].end()), reach[c].end());
    }
    // `holder` and `held` are the matching seen from either side. `via` tells from which clause a
    // group was reached, and `seen` holds the number of the last round that reached it, so it
    // needs no clearing between rounds.
    std::vector<std::uint32_t> holder(groups.size(), none), held(chosen.size(), none);
    std::vector<std::uint32_t> via(groups.size()), seen(groups.size(), none), queue;
    for (std::uint32_t s = 0; s < chosen.size(); ++s) {
        tick();
        queue.assign(1, s);
        std::uint32_t free = none;
        // Breadth first from clause `s`: a group that is taken leads on to the clause holding it,
        // which might move elsewhere.
        for (std::size_t q = 0; q < queue.size() && free == none; ++q)
            for (std::uint32_t g : reach[queue[q]]) {
                if (seen[g] == s) continue;
                seen[g] = s;
                via[g] = queue[q];
                if (holder[g] == none) {
                    free = g;
                    break;
                }
                queue.push_back(holder[g]);
            }
        if (free != none) {
            // Walks back from the free group: each clause on the path takes the group it led to
            // and gives up its former one to the clause before it, until `s` has a group as well.
            for (std::uint32_t g = free;;) {
                const std::uint32_t c = via[g], before = held[c];
                held[c] = g;
                holder[g] = c;
                if (c == s) break;
                g = before;
            }
            continue;
        }
        // The clauses reached, and the groups their members lie in, one fewer.
        conflict.clear();
        auto because = [&](std::uint32_t c) {
            take(f, f.trail[clauses[c].at]);
            const std::uint32_t o = f.trail[clauses[c].at].node;
            for (const std::uint32_t* k = graph.begin(o); k != graph.end(o); ++k)
                if (holds(graph.negation(*k))) take(f, f.trail[where[graph.negation(*k)]]);
        };
        // Each group reached added its holder to the queue, so the clauses there are one more than
        // the groups. If three clauses lie in groups 0 and 1 only, the third round queues all
        // three and finds no free group.
        for (std::uint32_t c : queue)
            because(chosen[c]);
        // That a group has at most one true member rests on the binary clauses behind its pairs,
        // so their reasons belong to the conflict. Complementary pairs need none.
        for (std::uint32_t g = 0; g < groups.size(); ++g) {
            if (seen[g] != s) continue;
            for (std::size_t i = 0; i < groups[g].size(); ++i)
                for (std::size_t j = i + 1; j < groups[g].size(); ++j) {
                    const std::uint32_t a = literals[groups[g][i]], b = literals[groups[g][j]];
                    if (b != graph.negation(a)) because(exclusive.at(key(a, b)));
                }
        }
        // With the choices gone, resolve() sees a conflict of the label alone and reports the
        // world refuted. This holds without backjumping too, where it would otherwise blame the
        // latest choice.
        if (!f.choices.empty()) {
            const choice c = f.choices[0];
            undo(f, c.trailsize);
            f.arena.resize(c.arenasize);
            f.ors.resize(c.ors);
            f.choices.clear();
        }
        return false;
    }
    return true;
}

// Each true diamond asks for a successor holding its operand and the operands of all true boxes of
// the same agent. Without a diamond there are no successors, and the boxes hold trivially.
void ksolver::buildsuccessors(frame& f) {
    // The boxes of each agent, in trail order.
    std::map<std::uint32_t, std::vector<std::uint32_t>> boxes;
    for (std::uint32_t i = 0; i < f.trail.size(); ++i) {
        const formulagraph::vertex& v = graph.at(f.trail[i].node);
        if (v.k == formulagraph::k_box) boxes[v.index].push_back(i);
    }
    f.successors.clear();
    for (std::uint32_t i = 0; i < f.trail.size(); ++i) {
        const std::uint32_t d = f.trail[i].node;
        const formulagraph::vertex& v = graph.at(d);
        if (v.k != formulagraph::k_dia) continue;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> members{{graph.sub(d), i}};
        for (std::uint32_t b : boxes[v.index])
            members.push_back({graph.sub(f.trail[b].node), b});
        // Sorting gives equal sets equal labels, for the caches and the binary searches. The sort
        // is stable, so a formula that comes from both the diamond and a box keeps the diamond as
        // its source.
        std::stable_sort(members.begin(), members.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        successor s{v.index, labelvector(counting), labelvector(counting)};
        // `sources` runs parallel to `label`. A diamond on 9 at trail position 4 and boxes on 5 at
        // 2 and on 9 at 6 give the label {5, 9} with the sources {2, 4}.
        for (const auto& [node, source] : members)
            if (s.label.empty() || s.label.back() != node) {
                s.label.push_back(node);
                s.sources.push_back(source);
            }
        bool repeated = false;
        for (const successor& t : f.successors)
            repeated = repeated || (t.agent == s.agent && t.label == s.label);
        if (!repeated) f.successors.push_back(std::move(s));
    }
    f.modal = true;
    f.next = 0;
    f.edges.clear();
}

// Runs until the world is settled or a successor has to be searched. `modal` tells whether the
// trail is complete and its successors built, so a call after a satisfied child carries on with
// the next one.
ksolver::step ksolver::advance(frame& f) {
    for (;;) {
        if (!f.modal) {
            // A conflict handed over by pushframe() or solve() is already in `conflict`;
            // propagating first could overwrite it.
            const bool consistent = !f.conflicted && propagate(f);
            f.conflicted = false;
            if (!consistent) {
                if (!resolve(f)) return step::refuted;
                continue;
            }
            const std::uint32_t o = openor(f);
            if (o != none) {
                if (settings.cardinality && !f.counted && ++f.branched >= countafter) {
                    f.counted = true;
                    if (!count(f)) {
                        if (!resolve(f)) return step::refuted;
                        continue;
                    }
                }
                branch(f, o);
                continue;
            }
            buildsuccessors(f);
        }
        bool conflicted = false;
        while (f.next < f.successors.size() && !conflicted) {
            const successor& s = f.successors[f.next];
            if (settings.unsatcache) {
                auto it = refuted.find(s.label);
                if (it != refuted.end()) {
                    ++cachehits;
                    conflict.clear();
                    // The cached core consists of nodes from this same label. Each is traced
                    // through its source to the box or diamond that put it there, and the conflict
                    // is what those rest on.
                    for (std::uint32_t m : it->second) {
                        const auto at = std::lower_bound(s.label.begin(), s.label.end(), m);
                        take(f, f.trail[s.sources[static_cast<std::size_t>(at - s.label.begin())]]);
                    }
                    conflicted = true;
                    break;
                }
            }
            if (settings.satcache) {
                auto it = satisfied.find(s.label);
                if (it != satisfied.end()) {
                    ++cachehits;
                    // The known world is shared: its label is all that it had to satisfy, so it
                    // can serve any parent and any agent.
                    f.edges.push_back({s.agent, it->second});
                    ++f.next;
                    continue;
                }
            }
            return step::child;
        }
        if (!conflicted) return step::satisfied;
        if (!resolve(f)) return step::refuted;
    }
}

// Records the true atoms and the edges of a finished frame. Atoms left undecided are not recorded
// and so count as false. Successors are finished before their parent, so edges lead to worlds that
// already exist.
std::uint32_t ksolver::makeworld(const frame& f) {
    world& w = worlds.emplace_back(counting);
    for (const entry& e : f.trail)
        if (graph.at(e.node).k == formulagraph::k_atom) w.atoms.push_back(graph.at(e.node).index);
    w.atoms.shrink_to_fit();
    w.edges.assign(f.edges.begin(), f.edges.end());
    ++worldsmade;
    return static_cast<std::uint32_t>(worlds.size() - 1);
}

ksolver::outcome ksolver::solve(std::uint32_t root) {
    deadline = std::chrono::steady_clock::now() +
               std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                   std::chrono::duration<double>(settings.seconds > 0 ? settings.seconds : 0));
    // Comes before the first tick(), which reads the graph's footprint, and before propagation,
    // which needs the lists of disjunctions. The tables below are sized by the graph, so its nodes
    // must all be there by now.
    graph.watchfrom(root);
    stamp.assign(graph.size(), 0);
    where.assign(graph.size(), 0);
    try {
        pushframe(labelvector({root}, counting));
        for (;;) {
            frame& f = frames.back();
            const step s = advance(f);
            if (s == step::child) {
                // Copied and not moved out, since the parent searches this label again if the
                // child is refuted.
                labelvector label = f.successors[f.next].label;
                pushframe(std::move(label));
                continue;
            }
            std::uint32_t made = 0;
            labelvector core(counting);
            if (s == step::satisfied) {
                made = makeworld(f);
                if (settings.satcache) satisfied.emplace(f.label, made);
            } else {
                // Label indices mean nothing outside this frame, so they become nodes before it is
                // popped.
                for (std::int32_t i : conflict)
                    core.push_back(f.label[static_cast<std::size_t>(i)]);
                std::sort(core.begin(), core.end());
                if (settings.unsatcache) {
                    // The core is unsatisfiable by itself, so a later label equal to just the core
                    // is refuted from the cache as well.
                    refuted.emplace(f.label, core);
                    refuted.emplace(core, core);
                }
            }
            frames.pop_back();
            if (frames.empty()) {
                rootworld = made;
                return s == step::satisfied ? outcome::satisfiable : outcome::unsatisfiable;
            }
            frame& parent = frames.back();
            restore(parent);
            const successor& t = parent.successors[parent.next];
            if (s == step::satisfied) {
                parent.edges.push_back({t.agent, made});
                ++parent.next;
            } else {
                // The child's core is expressed in the parent's terms, by way of the boxes and
                // diamonds it came from. The parent then resolves this like any conflict of its
                // own, possibly jumping back over several choices.
                conflict.clear();
                for (std::uint32_t m : core) {
                    const auto at = std::lower_bound(t.label.begin(), t.label.end(), m);
                    take(parent,
                         parent.trail[t.sources[static_cast<std::size_t>(at - t.label.begin())]]);
                }
                parent.modal = false;
                parent.conflicted = true;
            }
        }
    } catch (const halt& h) {
        return h.why;
    } catch (const std::bad_alloc&) {
        return outcome::memoryout;
    }
}

// Numbers the worlds breadth first from the root, for use after solve() has found the formula
// satisfiable. Worlds made for choices later taken back are not reached and so left out. If world
// 5 is the root with edges to 2 and 4, these become 0, 1 and 2.
ksolver::outcome ksolver::model(kripkemodel& m) const {
    std::vector<std::uint32_t> number(worlds.size(), none);
    std::vector<std::uint32_t> order{rootworld};
    number[rootworld] = 0;
    for (std::size_t i = 0; i < order.size(); ++i)
        for (const auto& [agent, to] : worlds[order[i]].edges)
            if (number[to] == none) {
                number[to] = static_cast<std::uint32_t>(order.size());
                order.push_back(to);
            }
    if (settings.memory > 0) {
        // On top of what the search holds, for each world: the model's list of atom names and
        // its pairs (grown by doubling); the check counts its own tables.
        std::size_t need = bytes + graph.footprint() + order.size() * 8;
        for (std::uint32_t w : order)
            need += sizeof(std::vector<std::string>) + blockoverhead +
                    worlds[w].atoms.size() * sizeof(std::string) +
                    worlds[w].edges.size() * 2 * sizeof(std::pair<std::size_t, std::size_t>);
        // Returns before anything is written, so `m` is unchanged.
        if (need > settings.memory) return outcome::memoryout;
    }
    m.worlds = order.size();
    m.root = 0;
    // Atoms and edges are appended to what `m` holds, so it should come in empty.
    m.true_atoms.reserve(order.size());
    for (std::uint32_t w : order) {
        std::vector<std::string> atoms;
        atoms.reserve(worlds[w].atoms.size());
        for (std::uint32_t a : worlds[w].atoms)
            atoms.push_back(graph.atomname(a));
        std::sort(atoms.begin(), atoms.end());
        m.true_atoms.push_back(std::move(atoms));
        for (const auto& [agent, to] : worlds[w].edges)
            m.edges[graph.agentof(agent).getstring()].push_back({number[w], number[to]});
    }
    for (auto& [name, pairs] : m.edges) {
        // Sorting gives the order that the model promises and puts equal pairs side by side,
        // without which unique() would miss them.
        std::sort(pairs.begin(), pairs.end());
        pairs.erase(std::unique(pairs.begin(), pairs.end()), pairs.end());
    }
    return outcome::satisfiable;
}

} // namespace modal
