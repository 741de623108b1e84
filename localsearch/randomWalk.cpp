// Random walk perturbation: starting from a weighted-random unsatisfied
// clause, flip one not yet flipped variable of the current clause and
// continue from a clause that the walk has broken (or, when it has broken
// none, from another clause of a flipped variable), for 1 + a geometric
// number of passes. The walk never flips a variable twice, so it moves the
// assignment by exactly the passes that flipped something; the clauses still
// in its broken list at the end are queued for the improvement phase.

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"

bool SrSolver::randomWalk() {
    int64_t remaining = geomParameter == 1.0 ? 1 : 1 + int64_t{geometricDraw(searchRng, geomParameter)};
    uint32_t c = pickUnsatClause();
    if (c == kNoClause) return false;

    brokenClauses.clear();
    walkFlipped.clear();
    for (;;) {
        --remaining;
        literalBuffer.assign(literalsBegin(c), literalsEnd(c));
        const int64_t position = shuffledScan(literalBuffer.data(), literalBuffer.size(),
                                              [&](uint32_t literal) { return !walkFlipped.contains(literalVariable(literal)); });
        if (position >= 0) {
            const uint32_t v = literalVariable(literalBuffer[static_cast<size_t>(position)]);
            walkFlipped.insert(v);
            flipAndCollect(v, &brokenClauses, nullptr, false);
        }
        if (remaining == 0) break;

        if (!brokenClauses.empty()) {
            // The chosen clause may have been satisfied again by a later
            // flip; the walk follows it all the same.
            const size_t index = brokenClauses.size() == 1 ? 0 : lehmerIndex(searchRng, brokenClauses.size());
            c = brokenClauses[index];
            brokenClauses.erase(brokenClauses.begin() + static_cast<std::ptrdiff_t>(index));
        } else {
            // Every flipped variable in turn offers a clause other than the
            // current one; the last offer wins.
            bool moved = false;
            for (const uint32_t w : walkFlipped) {
                occurrenceBuffer.assign(occurrencesBegin(w), occurrencesEnd(w));
                const int64_t entry = shuffledScan(occurrenceBuffer.data(), occurrenceBuffer.size(),
                                                   [&](uint32_t e) { return occurrenceClause(e) != c; });
                if (entry >= 0) {
                    c = occurrenceClause(occurrenceBuffer[static_cast<size_t>(entry)]);
                    moved = true;
                }
            }
            if (!moved) break;
        }
    }

    for (const uint32_t k : brokenClauses) queueAndRecord(k);
    return true;
}
