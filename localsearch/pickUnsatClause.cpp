// Weighted random choice of an unsatisfied clause.
//
// First a few random clause indices are tried: while many clauses are
// unsatisfied this finds some cheaply, and the heaviest of the first
// perturbToWeights hits is taken (1 takes the first hit), which biases the
// perturbations towards heavy clauses. When every draw misses, the sample of
// unsatisfied clauses is rebuilt from unsatCandidates, which sheds the
// clauses satisfied since they were recorded, and the heaviest of
// maxRandomClauses + 1 random picks from the sample is taken.

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"

uint32_t SrSolver::pickUnsatClause() {
    const uint32_t nClauses = numClauses();

    uint32_t found = 0;
    uint32_t best = kNoClause;
    uint64_t bestWeight = 0;
    if (nClauses > 0) {
        // The draws are cheap and their count lines are random misses on
        // large instances, so the clause of a later draw is prefetched from a
        // second copy of the generator running a few draws ahead.
        constexpr int kAhead = 8;
        const FastModulo clauseModulo(nClauses);
        uint64_t aheadState = searchRng;
        for (int i = 0; i < kAhead; ++i) __builtin_prefetch(&trueCounts[lehmerIndex(aheadState, clauseModulo)]);
        for (int32_t draw = 0; draw < maxRandomClauses; ++draw) {
            __builtin_prefetch(&trueCounts[lehmerIndex(aheadState, clauseModulo)]);
            const uint32_t k = lehmerIndex(searchRng, clauseModulo);
            if (trueCounts[k] != 0) continue;
            ++found;
            if (clauseWeights[k] > bestWeight) {
                best = k;
                bestWeight = clauseWeights[k];
            }
            if (static_cast<int64_t>(found) == perturbToWeights) return best;
        }
        if (found > 0) return best;
    }

    unsatSample.clear();
    unsatCandidates.retainIf([&](uint32_t k) {
        if (trueCounts[k] != 0 || literalCount(k) == 0) return false;
        unsatSample.push_back(k);
        return true;
    });

    if (unsatSample.empty() || maxRandomClauses < 0) return kNoClause;
    if (unsatSample.size() == 1) return clauseWeights[unsatSample[0]] > 0 ? unsatSample[0] : kNoClause;

    best = kNoClause;
    bestWeight = 0;
    const int64_t picks = static_cast<int64_t>(maxRandomClauses) + 1;
    const FastModulo sampleModulo(static_cast<uint32_t>(unsatSample.size()));
    for (int64_t pick = 0; pick < picks; ++pick) {
        const uint32_t k = unsatSample[lehmerIndex(searchRng, sampleModulo)];
        if (clauseWeights[k] > bestWeight) {
            best = k;
            bestWeight = clauseWeights[k];
        }
    }
    return best;
}
