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
    // Both scans work on virtual copies (the clause and the occurrence list
    // keep their order); the shuffle state is held locally meanwhile.
    uint32_t shuffle = walkRandomState;
    for (;;) {
        --remaining;
        uint32_t literal = 0;
        if (shuffledScanOfCopy(shuffle, literalsBegin(c), literalCount(c), literalBuffer, literal,
                               [&](uint32_t l) { return !walkFlipped.contains(literalVariable(l)); })) {
            const uint32_t v = literalVariable(literal);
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
                uint32_t entry = 0;
                if (shuffledScanOfCopy(shuffle, occurrencesBegin(w), static_cast<size_t>(occurrencesEnd(w) - occurrencesBegin(w)),
                                       occurrenceBuffer, entry, [&](uint32_t e) { return occurrenceClause(e) != c; })) {
                    c = occurrenceClause(entry);
                    moved = true;
                }
            }
            if (!moved) break;
        }
    }

    walkRandomState = shuffle;
    for (const uint32_t k : brokenClauses) queueAndRecord(k);
    return true;
}
