#ifndef MODALREPL_PLAYGROUND_FORMTREE_H
#define MODALREPL_PLAYGROUND_FORMTREE_H

#include "formulas/form.h"

#include <cstdint>
#include <string>

// A formula's nodes for the page to draw: a JSON array in prefix order, one array per node,
// [kind, label] or, for a modality, [kind, label, agent]. The kind tells how many operands
// follow: "v" a variable and "c" a constant have none, "u" (~) and "m" ([] and <>) one,
// "b" (&, |, ->, <->) two.
namespace formtree {

// The number of nodes counted as a tree, shared operands as often as they occur, but no
// further than `limit` + 1: a formula built by doubling a meta-variable is far larger as a
// tree than in memory.
std::uint64_t countnodes(const modal::form& f, std::uint64_t limit);

// The number of nodes of f.nnf(1), counted without building it and no further than `limit`
// + 1: an equivalence doubles its operands in the normal form, so that a few hundred bytes
// of nested <-> have a normal form larger than any memory. A formula that takes more than a
// few times `limit` steps to count (long chains of ~ cost steps but no nodes) counts as too
// large as well.
std::uint64_t countnnfnodes(const modal::form& f, std::uint64_t limit);

void appendnodes(std::string& out, const modal::form& f);

} // namespace formtree

#endif
