/*
 * Builds a binary tree over the input literals and gives its nodes outputs and clauses only as far
 * as a requested bound. The constructor lays out the nodes without touching a solver; extendTo
 * then walks down from the root, extending children before their parent. extensionClauses follows
 * the same walk and pair ranges without changing anything, so its count holds only while the two
 * agree.
 */
#include "satsearch/Totalizer.hpp"

#include <algorithm>
#include <cassert>

Totalizer::Totalizer(std::span<const Glucose::Literal> inputs) {
    assert(!inputs.empty());
    // A tree over n leaves has 2n - 1 nodes, so building never reallocates.
    nodes_.reserve(2 * inputs.size());
    root_ = build(inputs);
}

int32_t Totalizer::build(std::span<const Glucose::Literal> inputs) {
    Node node;
    node.size = static_cast<uint32_t>(inputs.size());
    if (inputs.size() == 1) {
        node.outputs.push_back(inputs[0]);
    } else {
        // With two or more inputs both halves are non-empty, which ends the recursion: 5 splits
        // into 2 and 3.
        const size_t middle = inputs.size() / 2;
        node.left = build(inputs.first(middle));
        node.right = build(inputs.subspan(middle));
    }
    nodes_.push_back(std::move(node));
    return static_cast<int32_t>(nodes_.size() - 1);
}

uint64_t Totalizer::extensionClauses(int32_t index, uint32_t bound) const {
    const Node& node = nodes_[static_cast<size_t>(index)];
    const auto target = std::min(bound, node.size);
    const auto built = static_cast<uint32_t>(node.outputs.size());
    if (node.left < 0 || target <= built) return 0;
    // Predicts how many outputs the child will have once extended to target.
    const uint32_t leftBound = std::min(target, nodes_[static_cast<size_t>(node.left)].size);
    const uint32_t rightBound = std::min(target, nodes_[static_cast<size_t>(node.right)].size);
    uint64_t clauses = extensionClauses(node.left, target) + extensionClauses(node.right, target);
    // Pairs (i, k) with built < i + k <= target.
    for (uint32_t i = 0; i <= leftBound; ++i) {
        // Example: two children of size 2, built 1, target 3: i = 0, 1, 2 give k ranges 2..2, 1..2
        // and 0..1, so 5 clauses.
        const uint32_t low = built + 1 > i ? built + 1 - i : 0;
        const uint32_t high = std::min(rightBound, target - i);
        if (low <= high) clauses += high - low + 1;
    }
    return clauses;
}

void Totalizer::extendTo(uint32_t bound, Glucose::Solver& solver) {
    assert(solver.decisionLevel() == 0);
    extend(root_, bound, solver);
}

void Totalizer::extend(int32_t index, uint32_t bound, Glucose::Solver& solver) {
    Node* node = &nodes_[static_cast<size_t>(index)];
    const auto target = std::min(bound, node->size);
    const auto built = static_cast<uint32_t>(node->outputs.size());
    if (node->left < 0 || target <= built) return;
    const int32_t left = node->left;
    const int32_t right = node->right;
    extend(left, target, solver);
    extend(right, target, solver);
    node = &nodes_[static_cast<size_t>(index)];
    const std::vector<Glucose::Literal>& leftOutputs = nodes_[static_cast<size_t>(left)].outputs;
    const std::vector<Glucose::Literal>& rightOutputs = nodes_[static_cast<size_t>(right)].outputs;
    // Created before the loop, since its clauses index outputs up to target - 1.
    for (uint32_t j = built; j < target; ++j) node->outputs.push_back(Glucose::makeLiteral(solver.createVariable()));
    const auto leftBound = static_cast<uint32_t>(leftOutputs.size());
    const auto rightBound = static_cast<uint32_t>(rightOutputs.size());
    for (uint32_t i = 0; i <= leftBound; ++i) {
        // Keeps i + k at built + 1 or more, so the pair (0, 0) never occurs and i + k - 1 cannot
        // wrap.
        const uint32_t low = built + 1 > i ? built + 1 - i : 0;
        const uint32_t high = std::min(rightBound, target - i);
        for (uint32_t k = low; k <= high; ++k) {
            clause_.clear();
            if (i > 0) clause_.push(Glucose::negate(leftOutputs[i - 1]));
            if (k > 0) clause_.push(Glucose::negate(rightOutputs[k - 1]));
            clause_.push(node->outputs[i + k - 1]);
            solver.insertClause(clause_);
        }
    }
}
