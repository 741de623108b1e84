// Weighted random choice of an unsatisfied clause.
//
// First a few random clause indices are tried: while many clauses are
// unsatisfied this finds some cheaply, and the heaviest of the first
// perturbToWeights hits is taken (1 takes the first hit), which biases the
// perturbations towards heavy clauses. When every draw misses, the sample of
// unsatisfied clauses is rebuilt from unsatCandidates, which sheds the
// clauses satisfied since they were recorded, and the heaviest of
// maxRandomClauses + 1 random picks from the sample is taken.
//
// Late in a search almost every draw misses, so both loops run their full
// length on every call. The draws come from interleaved generator chains
// (lehmerDraws), the counts of the next block of draws are prefetched, and
// the sample's weights are read from an array built with the sample.
//
// The candidates can miss an unsatisfied clause: a random walk takes the
// clause it continues from out of its broken list, and when it cannot flip
// any variable of it the clause is neither queued nor recorded. When the
// sample comes out empty although the objective shows an unsatisfied clause
// with literals, the candidates are therefore rebuilt from all clauses and
// the sample is drawn again; only when none remains does the choice fail.

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"

uint32_t SrSolver::pickUnsatClause() {
    const uint32_t nClauses = numClauses();

    if (nClauses > 0 && maxRandomClauses > 0) {
        const FastModulo clauseModulo(nClauses);
        const int32_t* const counts = trueCounts.data();
        uint32_t found = 0;
        uint32_t best = kNoClause;
        uint64_t bestWeight = 0;
        bool stoppedEarly = false;
        lehmerDraws(
            searchRng, maxRandomClauses,
            [&](uint64_t output) { __builtin_prefetch(&counts[clauseModulo(static_cast<uint32_t>(output))]); },
            [&](uint64_t output) {
                const uint32_t k = clauseModulo(static_cast<uint32_t>(output));
                if (counts[k] != 0) return false;
                ++found;
                if (clauseWeights[k] > bestWeight) {
                    best = k;
                    bestWeight = clauseWeights[k];
                }
                stoppedEarly = static_cast<int64_t>(found) == perturbToWeights;
                return stoppedEarly;
            });
        if (stoppedEarly || found > 0) return best;
    }

    const auto buildSample = [&] {
        unsatSample.clear();
        unsatSampleWeights.clear();
        unsatCandidates.retainIf([&](uint32_t k) {
            if (trueCounts[k] != 0 || literalCount(k) == 0) return false;
            unsatSample.push_back(k);
            unsatSampleWeights.push_back(clauseWeights[k]);
            return true;
        });
    };
    buildSample();
    if (unsatSample.empty() && objective < satisfiableWeight) {
        for (uint32_t k = 0; k < nClauses; ++k)
            if (trueCounts[k] == 0 && literalCount(k) > 0) unsatCandidates.insert(k);
        buildSample();
    }

    if (unsatSample.empty() || maxRandomClauses < 0) return kNoClause;
    if (unsatSample.size() == 1) return unsatSampleWeights[0] > 0 ? unsatSample[0] : kNoClause;

    const FastModulo sampleModulo(static_cast<uint32_t>(unsatSample.size()));
    const uint64_t* const weights = unsatSampleWeights.data();
    size_t bestPosition = 0;
    uint64_t bestWeight = 0;
    lehmerDraws(
        searchRng, static_cast<int64_t>(maxRandomClauses) + 1, [](uint64_t) {},
        [&](uint64_t output) {
            const uint32_t position = sampleModulo(static_cast<uint32_t>(output));
            if (weights[position] > bestWeight) {
                bestPosition = position;
                bestWeight = weights[position];
            }
            return false;
        });
    return bestWeight > 0 ? unsatSample[bestPosition] : kNoClause;
}
