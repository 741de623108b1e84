/*
 * Builds a binary tree over weighted literals in which every node lists the distinct sums its
 * leaves can reach, and turns it into clauses that make the output literal of each reached sum
 * true. Planning works out the sums and counts the clauses without touching a solver, so an
 * encoding that is too large is turned down before any variable exists. Encoding must follow a
 * successful plan, because it walks the planned nodes and fills the outputs that the bound
 * assumptions then negate.
 */
#include "sat/GeneralizedTotalizer.hpp"

#include <algorithm>
#include <cassert>

namespace Glucose {

namespace {

// a + b, or cap when the sum reaches it (both are at most cap, so the
// comparison cannot wrap).
uint64_t cappedSum(uint64_t a, uint64_t b, uint64_t cap) { return a >= cap - b ? cap : a + b; }

}  // namespace

bool GeneralizedTotalizer::plan(std::span<const WeightedLiteral> inputs, uint64_t bound,
                                uint64_t clauseLimit) {
    bound_ = bound;
    clauseCount_ = 0;
    clauseLimit_ = clauseLimit;
    overLimit_ = false;
    root_ = -1;
    leaves_.clear();
    nodes_.clear();
    values_.clear();
    valueStart_.assign(1, 0);
    outputs_.clear();
    // Zero weights cannot change a sum. If nothing is left, the root stays -1 and the plan
    // succeeds with no clauses.
    for (const WeightedLiteral input : inputs)
        if (input.weight > 0) leaves_.push_back(input);
    // Equal weights side by side keep the sets of reachable sums small.
    std::stable_sort(leaves_.begin(), leaves_.end(),
                     [](const WeightedLiteral& a, const WeightedLiteral& b) { return a.weight > b.weight; });
    if (!leaves_.empty()) root_ = planNode(0, leaves_.size());
    if (overLimit_) {
        root_ = -1;
        nodes_.clear();
        values_.clear();
        valueStart_.assign(1, 0);
        return false;
    }
    return true;
}

// Works in postorder: a node is appended after both children, so children have smaller indices and
// its values form one contiguous run. Sums above the bound merge into bound + 1: with bound 5,
// weights 4 and 3 give 3, 4 and 6, as 7 is capped.
int32_t GeneralizedTotalizer::planNode(size_t begin, size_t end) {
    const uint64_t cap = bound_ == UINT64_MAX ? UINT64_MAX : bound_ + 1;
    Node node;
    if (end - begin == 1) {
        values_.push_back(std::min(leaves_[begin].weight, cap));
    } else {
        const size_t middle = begin + (end - begin) / 2;
        node.left = planNode(begin, middle);
        if (overLimit_) return -1;
        node.right = planNode(middle, end);
        if (overLimit_) return -1;
        const std::span<const uint64_t> a = valuesOf(node.left);
        const std::span<const uint64_t> b = valuesOf(node.right);
        // One clause per pair of child sums, counting "none" on each side but not none on both: 2
        // and 3 values give 3 * 4 - 1 = 11.
        const uint64_t clauses = (a.size() + 1) * (b.size() + 1) - 1;
        // The count never passes the limit, so this subtraction cannot wrap.
        if (clauses > clauseLimit_ - clauseCount_) {
            overLimit_ = true;
            return -1;
        }
        clauseCount_ += clauses;
        // The spans a and b point into values_, so the sums are gathered apart; the insertion
        // below may reallocate and leave both spans stale.
        scratch_.clear();
        for (size_t i = 0; i <= a.size(); ++i) {
            const uint64_t x = i == 0 ? 0 : a[i - 1];
            for (size_t j = i == 0 ? 1 : 0; j <= b.size(); ++j)
                scratch_.push_back(cappedSum(x, j == 0 ? 0 : b[j - 1], cap));
        }
        std::sort(scratch_.begin(), scratch_.end());
        scratch_.erase(std::unique(scratch_.begin(), scratch_.end()), scratch_.end());
        values_.insert(values_.end(), scratch_.begin(), scratch_.end());
    }
    nodes_.push_back(node);
    valueStart_.push_back(values_.size());
    return static_cast<int32_t>(nodes_.size() - 1);
}

std::span<const uint64_t> GeneralizedTotalizer::valuesOf(int32_t node) const {
    const auto k = static_cast<size_t>(node);
    return {values_.data() + valueStart_[k], valueStart_[k + 1] - valueStart_[k]};
}

std::span<const uint64_t> GeneralizedTotalizer::rootValues() const {
    if (root_ < 0) return {};
    return valuesOf(root_);
}

void GeneralizedTotalizer::encode(Solver& solver) {
    assert(solver.decisionLevel() == 0);
    outputs_.assign(values_.size(), undefinedLiteral);
    const uint64_t cap = bound_ == UINT64_MAX ? UINT64_MAX : bound_ + 1;
    // Leaves come before their parents in nodes_, and leaf k of the tree is
    // the k-th leaf met in that order.
    size_t nextLeaf = 0;
    SolverVector<Literal> clause;
    for (size_t k = 0; k < nodes_.size(); ++k) {
        const Node& node = nodes_[k];
        const size_t start = valueStart_[k];
        if (node.left < 0) {
            // A leaf uses the input literal itself as its output, without a new variable.
            outputs_[start] = leaves_[nextLeaf++].literal;
            continue;
        }
        for (size_t i = start; i < valueStart_[k + 1]; ++i)
            outputs_[i] = makeLiteral(solver.createVariable());
        const std::span<const uint64_t> values = valuesOf(static_cast<int32_t>(k));
        const std::span<const uint64_t> a = valuesOf(node.left);
        const std::span<const uint64_t> b = valuesOf(node.right);
        const size_t aStart = valueStart_[static_cast<size_t>(node.left)];
        const size_t bStart = valueStart_[static_cast<size_t>(node.right)];
        for (size_t i = 0; i <= a.size(); ++i) {
            for (size_t j = i == 0 ? 1 : 0; j <= b.size(); ++j) {
                const uint64_t sum = cappedSum(i == 0 ? 0 : a[i - 1], j == 0 ? 0 : b[j - 1], cap);
                // The search finds the sum exactly, since planNode stored the same sums under the
                // same cap.
                const size_t position =
                    static_cast<size_t>(std::lower_bound(values.begin(), values.end(), sum) - values.begin());
                clause.clear();
                // The clause says that both child outputs together imply the output of their sum;
                // index 0 leaves that child out.
                if (i > 0) clause.push(negate(outputs_[aStart + i - 1]));
                if (j > 0) clause.push(negate(outputs_[bStart + j - 1]));
                clause.push(outputs_[start + position]);
                solver.insertClause(clause);
            }
        }
    }
    assert(nextLeaf == leaves_.size());
}

// A tighter bound needs no new clauses: with values 3, 4 and 6, bound 3 negates the outputs of 4
// and 6. A bound above the planned one cannot be expressed, as larger sums were merged.
void GeneralizedTotalizer::appendBoundAssumptions(uint64_t bound, SolverVector<Literal>& assumptions) const {
    assert(bound <= bound_);
    if (root_ < 0) return;
    const std::span<const uint64_t> values = valuesOf(root_);
    const size_t start = valueStart_[static_cast<size_t>(root_)];
    for (size_t i = 0; i < values.size(); ++i)
        if (values[i] > bound) assumptions.push(negate(outputs_[start + i]));
}

}  // namespace Glucose
