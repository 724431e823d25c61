#ifndef MODALREPL_FORMULAGRAPH_H
#define MODALREPL_FORMULAGRAPH_H

#include "../formulas/agent.h"
#include "../formulas/form.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

namespace modal {

// A formula in negation normal form as a graph of shared nodes: equal subformulas are one
// node, and every node knows the node of its negation, so that "x is false" is "the
// negation of x is true". Conjunctions and disjunctions have any number of operands, kept
// sorted and without repeats.
class formulagraph {
  public:
    enum kind : std::uint8_t { k_true, k_false, k_atom, k_natom, k_and, k_or, k_box, k_dia };

    struct vertex {
        kind k;
        // The agent of a box or a diamond, the atom of a literal; else 0.
        std::uint32_t index;
        std::uint32_t negation;
        // The operands: kids[begin, end).
        std::uint32_t begin, end;
    };

    static constexpr std::uint32_t truenode = 0, falsenode = 1;

    // With `simplify`, conjunctions and disjunctions absorb their own kind of operand and
    // fold a pair of complementary operands; without it they are kept as the formula has
    // them, apart from sharing.
    explicit formulagraph(bool simplify = true);

    // The node of `f`, whose meta-variables are expanded; made without recursion.
    std::uint32_t add(const form& f);

    const vertex& at(std::uint32_t id) const { return vertices[id]; }
    std::uint32_t negation(std::uint32_t id) const { return vertices[id].negation; }
    const std::uint32_t* begin(std::uint32_t id) const { return kids.data() + vertices[id].begin; }
    const std::uint32_t* end(std::uint32_t id) const { return kids.data() + vertices[id].end; }
    // The one operand of a box or a diamond.
    std::uint32_t sub(std::uint32_t id) const { return kids[vertices[id].begin]; }
    std::size_t size() const { return vertices.size(); }

    const std::string& atomname(std::uint32_t atom) const { return atoms[atom]; }
    const agent& agentof(std::uint32_t index) const { return agents[index]; }
    std::size_t agentcount() const { return agents.size(); }

    // Makes the lists of disjunctionsof() for the disjunctions that `root` reaches, the only
    // ones that a search from it makes true; after the last add().
    void watchfrom(std::uint32_t root);
    // The disjunctions reached from the root of watchfrom() that have `id` as an operand.
    const std::vector<std::uint32_t>& disjunctionsof(std::uint32_t id) const {
        return occurrences[id];
    }
    // Bytes held, as of the last watchfrom(): the blocks of its containers, the nodes of its
    // hash tables and what their keys hold, each with the C library's overhead.
    std::size_t footprint() const { return held; }

  private:
    bool simplify;
    std::vector<vertex> vertices;
    std::vector<std::uint32_t> kids;
    std::vector<std::string> atoms;
    std::unordered_map<std::string, std::uint32_t> atomindex;
    std::vector<agent> agents;
    std::unordered_map<std::string, std::uint32_t> agentindex;
    std::unordered_map<std::string, std::uint32_t> shared;
    std::vector<std::vector<std::uint32_t>> occurrences;
    std::vector<std::uint32_t> scratch;
    std::size_t held = 0;

    std::size_t measure() const;
    std::uint32_t atom(const std::string& name);
    std::uint32_t agentnumber(const agent& a);
    std::uint32_t junction(kind k, std::vector<std::uint32_t>& operands);
    std::uint32_t modality(kind k, std::uint32_t agentnum, std::uint32_t operand);
    // The node with this kind, index and operands, and its dual, made if they are new.
    std::uint32_t make(kind k, std::uint32_t index, const std::uint32_t* first,
                       const std::uint32_t* last, kind dual);
};

} // namespace modal

#endif
