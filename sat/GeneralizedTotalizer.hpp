#pragma once
// Generalized totalizer: a CNF encoding of an upper bound on a weighted sum
// of literals, sum(w_i * [x_i]) <= B (Joshi, Martins and Manquinho,
// "Generalized Totalizer Encoding for Pseudo-Boolean Constraints", 2015).
//
// The inputs are the leaves of a balanced binary tree. Every node carries
// one output variable per sum its subtree can reach (value 0 needs none);
// sums above B count as B + 1 ("too much"), which keeps every node at B + 1
// outputs at most. For children with reachable sums a (in A or 0) and b (in
// B or 0) the node holds the clause (-a_out | -b_out | out(min(a + b, B + 1))).
// Only this upward direction is encoded: any assignment of the inputs whose
// sum exceeds some value forces at least one root output of a value above it,
// and setting every output true satisfies all clauses, so the clauses alone
// never constrain the inputs. The bound itself is a set of assumptions, the
// negations of the root outputs above it; a tighter bound later is just a
// smaller assumption set over the same clauses (the incremental use in a
// linear search that lowers the bound after every improvement). With all
// weights 1 this is the plain totalizer.
//
// Before anything is added, plan() computes the reachable sums of every
// node and the clause count, so a caller can refuse an encoding that would
// be too large (and coarsen the weights instead) without touching the
// solver.

#include <cstdint>
#include <span>
#include <vector>

#include "sat/Solver.hpp"

namespace Glucose {

struct WeightedLiteral {
    Literal literal;
    uint64_t weight;  // positive
};

class GeneralizedTotalizer {
public:
    // Plans the encoding of sum <= bound over `inputs` (weights of 0 are left
    // out). False when it would take more than clauseLimit clauses; the
    // partial plan is then discarded.
    bool plan(std::span<const WeightedLiteral> inputs, uint64_t bound, uint64_t clauseLimit);
    // Adds the planned output variables and clauses to the solver, which must
    // be at decision level 0.
    void encode(Solver& solver);
    // Appends to `assumptions` the negated root outputs above `bound`, which
    // must not exceed the bound planned for. Assuming them all restricts the
    // inputs to a sum of at most `bound`.
    void appendBoundAssumptions(uint64_t bound, SolverVector<Literal>& assumptions) const;

    uint64_t plannedBound() const { return bound_; }
    uint64_t clauseCount() const { return clauseCount_; }
    // The sums the root can reach (capped at bound + 1), ascending, without 0.
    std::span<const uint64_t> rootValues() const;

private:
    // Node k: its reachable sums values[valueStart[k] .. valueStart[k + 1]),
    // ascending and without 0, and their output literals at the same
    // positions of outputs. A leaf's only value is its weight, its output the
    // input literal. left/right are -1 for a leaf.
    struct Node {
        int32_t left = -1;
        int32_t right = -1;
    };
    int32_t planNode(size_t begin, size_t end);
    std::span<const uint64_t> valuesOf(int32_t node) const;

    uint64_t bound_ = 0;
    uint64_t clauseCount_ = 0;
    uint64_t clauseLimit_ = 0;
    bool overLimit_ = false;
    int32_t root_ = -1;
    std::vector<WeightedLiteral> leaves_;  // the inputs with positive weight, heaviest first
    std::vector<Node> nodes_;
    std::vector<uint64_t> values_;
    std::vector<size_t> valueStart_;  // per node, plus one end entry
    std::vector<Literal> outputs_;    // parallel to values_, filled by encode()
    std::vector<uint64_t> scratch_;
};

}  // namespace Glucose
