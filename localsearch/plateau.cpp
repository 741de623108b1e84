// Plateau moves: a geometrically distributed number of trial flips of random
// variables (mean 99 with the parameter 0.01). Only flips that break nothing
// happen, so the objective never falls; it may rise when a flip satisfies
// clauses, which the end of the iteration records. The queue is not touched.
//
// The trials touch random variables, so on large instances each one waits
// for memory: the variable's list offset, its occurrence entries, and the
// counts of its clauses. Nothing between the index draws uses the generator,
// so all indices are drawn first (in the interleaved chains of lehmerDraws,
// with a division-free remainder) and, when the instance is too large for the
// caches, the data of later trials is prefetched while earlier ones run (a
// software pipeline of three stages). The order of draws and trials is the
// same as drawing each index just before its trial.

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "localsearch/TrialFlip.hpp"

void SrSolver::plateauMoves() {
    const int32_t moves = geometricDraw(searchRng, plateauParameter);
    const uint32_t nVars = numVars();
    if (nVars == 0 || moves <= 0) return;

    plateauVariables.resize(static_cast<size_t>(moves));
    const FastModulo variableModulo(nVars);
    uint32_t* drawn = plateauVariables.data();
    lehmerDraws(searchRng, moves, [](uint64_t) {}, [&](uint64_t output) {
        *drawn++ = variableModulo(static_cast<uint32_t>(output));
        return false;
    });
    if (!prefetchPays) {
        for (const uint32_t v : plateauVariables)
            if (!freeFlipRefused(v)) flipFreely(v);
        return;
    }

    constexpr size_t kOffsetAhead = 24;
    constexpr size_t kEntriesAhead = 12;
    constexpr size_t kCountsAhead = 6;
    constexpr size_t kCountsPerTrial = 8;
    const size_t count = plateauVariables.size();
    for (size_t i = 0; i < count; ++i) {
        if (i + kOffsetAhead < count) __builtin_prefetch(&occurrenceStart[plateauVariables[i + kOffsetAhead]]);
        if (i + kEntriesAhead < count) __builtin_prefetch(occurrencesBegin(plateauVariables[i + kEntriesAhead]));
        if (i + kCountsAhead < count) {
            const uint32_t ahead = plateauVariables[i + kCountsAhead];
            const OccurrenceEntry* entry = occurrencesBegin(ahead);
            const OccurrenceEntry* const end = occurrencesEnd(ahead);
            for (size_t n = 0; entry != end && n < kCountsPerTrial; ++entry, ++n)
                __builtin_prefetch(&trueCounts[occurrenceClause(*entry)]);
        }
        if (!freeFlipRefused(plateauVariables[i])) flipFreely(plateauVariables[i]);
    }
}
