// Linear search with a bound: the second method of a SAT-based improvement
// phase (solution-improving search, as in the SAT-UNSAT MaxSAT algorithms).
//
// The soft clauses' falsified literals (the negations of the literals that
// imply them satisfied) are the inputs of a generalized totalizer, and the
// solver is asked for a model whose cost is below the best's: a model found
// is the new best and the bound drops with it (a smaller assumption set over
// the same encoding); unsatisfiable proves the best optimal.
//
// Weights are coarsened when the exact encoding would be too large: with a
// divisor d, input i weighs floor(w_i / d) and the bound is
// floor((best - 1) / d). Every assignment cheaper than the best meets that
// coarse bound (d * floor(w_i / d) <= w_i), so the coarse constraint is a
// relaxation: unsatisfiable still proves optimality, while a model may turn
// out not to be cheaper. Then the weights are refined: the smallest divisor
// below d whose encoding fits replaces it (the old encoding's clauses stay;
// they only imply fresh variables). The divisor is the smallest power of two
// whose encoding stays within the clause limit.
//
// The solves keep the solver's learnt clauses, so a proof that runs out of
// its conflict budget in one phase goes on in the next; the budget doubles
// each time it runs out.

#include <algorithm>
#include <cinttypes>

#include "run/LogLine.hpp"
#include "run/RunState.hpp"
#include "satsearch/EncodingLimit.hpp"
#include "satsearch/SatImprovement.hpp"

namespace {

// Where not even the coarsest weights fit the size rule of
// EncodingLimit.hpp, the linear search is off and the phase keeps its
// solution-guided solves.
constexpr uint64_t kMaximumLinearConflictBudget = 10000000;

}  // namespace

bool SatImprovement::encodeBound(uint64_t lowestDivisor, uint64_t highestDivisor) {
    const auto problemClauses = static_cast<uint64_t>(solver_.numberOfProblemClauses());
    // The instance as read, before the CDCL start's simplification, where
    // the solver was loaded from that one.
    const uint64_t literals = std::max(instance_.clauses.literalTotal(), solverInstance_.clauses.literalTotal());
    const uint64_t clauseLimit = settings_.encodingClauseLimit != 0
                                     ? settings_.encodingClauseLimit
                                     : std::min(encodingAllowance(problemClauses), encodingSizeLimit(literals));
    std::vector<Glucose::WeightedLiteral> inputs(soft_.clause.size());
    for (uint64_t d = lowestDivisor; d <= highestDivisor; d *= 2) {
        for (size_t i = 0; i < soft_.clause.size(); ++i)
            inputs[i] = Glucose::WeightedLiteral{Glucose::negate(soft_.satisfied[i]), soft_.weightOf(instance_, i) / d};
        if (totalizer_.plan(inputs, (bestSoft_ - 1) / d, clauseLimit)) {
            totalizer_.encode(solver_);
            divisor_ = d;
            encoded_ = true;
            logInfo(formatText("sat improvement: bound encoded with weight divisor %" PRIu64 ", %" PRIu64 " clauses",
                               d, totalizer_.clauseCount()));
            return true;
        }
        if (d > UINT64_MAX / 2) break;
    }
    return false;
}

void SatImprovement::runLinearSearch() {
    if (encodingRefused_) return;
    Glucose::SolverVector<Glucose::Literal> assumptions;
    while (phaseTimeLeft()) {
        if (bestSoft_ == 0) {
            // Nothing soft is falsified: no assignment costs less.
            provedOptimal_ = true;
            break;
        }
        if (!encoded_) {
            uint64_t heaviest = 0;
            for (size_t i = 0; i < soft_.clause.size(); ++i)
                heaviest = std::max(heaviest, soft_.weightOf(instance_, i));
            if (!encodeBound(1, heaviest)) {
                logInfo("sat improvement: no encoding of the bound fits the clause limit; linear search off");
                encodingRefused_ = true;
                return;
            }
        }
        assumptions.clear();
        totalizer_.appendBoundAssumptions(std::min((bestSoft_ - 1) / divisor_, totalizer_.plannedBound()),
                                          assumptions);
        bool improved = false;
        const Glucose::TruthValue answer = solveOnce(assumptions, linearConflictBudget_, improved);
        if (answer == Glucose::truthTrue) {
            if (improved) continue;
            // A model of the coarse bound that is not cheaper: refine.
            if (divisor_ == 1) return;
            if (!encodeBound(1, divisor_ / 2)) {
                // A failed plan leaves no bound to assume (the planner starts
                // afresh): the linear search is off from here on.
                encodingRefused_ = true;
                return;
            }
            continue;
        }
        if (answer == Glucose::truthFalse) {
            // Refuted under the bound assumptions; without any to blame the
            // hard clauses themselves would be refuted, which a feasible best
            // rules out, so no claim is made then.
            if (!solver_.failedAssumptions.empty()) provedOptimal_ = true;
            break;
        }
        if (phaseTimeLeft())
            linearConflictBudget_ = std::min(linearConflictBudget_ * 2, kMaximumLinearConflictBudget);
        return;
    }
    if (provedOptimal_) {
        provedOptimalCost = reportedCost(bestSoft_);
        bestProvedOptimal.store(true);
    }
}
