#pragma once
// Totalizer: an incremental encoding of "at least j of these literals are
// true" for the cores of the core-guided phase (Bailleux and Boufkhad's
// totalizer, extended on demand as in Martins, Joshi, Manquinho and Lynce,
// "Incremental Cardinality Constraints for MaxSAT", 2014).
//
// The inputs are the leaves of a balanced binary tree. A node over n inputs
// built to bound b has outputs o_1 .. o_min(b, n); output o_j is implied
// whenever at least j of its inputs are true, by the clauses
// (-l_i | -r_k | o_(i+k)) for the outputs l_i, r_k of its children (l_0 and
// r_0 left out) with 0 < i + k <= b. Only this upward direction is
// encoded: an output may be true without its count, so the clauses never
// constrain the inputs, and setting every output to its exact count
// satisfies them all. Assuming -o_j therefore allows fewer than j true
// inputs exactly.
//
// extendTo(b') raises the bound: the children are extended first, then the
// node gets its outputs above b and the clauses of the pairs with
// b < i + k <= b'. Pairs with i + k <= b had their clause already (a new
// child output has an index above b), so the encoding built in steps is
// clause for clause the one built at once.

#include <cstdint>
#include <span>
#include <vector>

#include "sat/Solver.hpp"

class Totalizer {
public:
    // A tree over `inputs` (at least one) with no output beyond the leaves;
    // nothing is added to a solver yet.
    explicit Totalizer(std::span<const Glucose::Literal> inputs);

    uint32_t inputCount() const { return nodes_.empty() ? 0 : nodes_[root_].size; }
    // The outputs that exist: o_1 .. o_bound().
    uint32_t bound() const { return static_cast<uint32_t>(nodes_[root_].outputs.size()); }
    // The clauses extendTo(bound) would add.
    uint64_t clausesToExtend(uint32_t bound) const { return extensionClauses(root_, bound); }
    // Makes the outputs up to min(bound, inputCount()) exist, adding their
    // variables and clauses to `solver` (at decision level 0).
    void extendTo(uint32_t bound, Glucose::Solver& solver);
    // "At least j inputs are true", 1 <= j <= bound().
    Glucose::Literal output(uint32_t j) const { return nodes_[root_].outputs[j - 1]; }

private:
    // A leaf (left < 0) holds its input as its only output.
    struct Node {
        int32_t left = -1;
        int32_t right = -1;
        uint32_t size = 1;
        std::vector<Glucose::Literal> outputs;
    };
    int32_t build(std::span<const Glucose::Literal> inputs);
    uint64_t extensionClauses(int32_t node, uint32_t bound) const;
    void extend(int32_t node, uint32_t bound, Glucose::Solver& solver);

    std::vector<Node> nodes_;
    int32_t root_ = 0;
    Glucose::SolverVector<Glucose::Literal> clause_;
};
