// Improvement step: repair one unsatisfied clause by a short sequence of
// flips that is kept or undone as a whole.
//
// The step flips a random variable of the clause, which satisfies it and may
// break others. Each pass then picks a candidate variable from a clause the
// step has broken (shuffled scans, so the choice is random and usually cheap)
// and flips it, followed by free flips in the clauses the candidate made
// doubly satisfied: a literal that is no longer the only true one of such a
// clause may be free to flip and satisfy more.
//
// Two modes decide what a candidate flip that lowers the objective means.
// In strict mode it is undone and the variable rejected for the rest of the
// mode; the step keeps collecting non-worsening flips. When strict mode runs
// out of candidates while the step is still below its start, the step turns
// permissive: rejections are forgotten, every candidate flip stays, and the
// step ends as soon as its total gain is positive. A step that ends below its
// start is undone completely; one that ends level is a plateau move and
// stays.

#include <cassert>

#include "localsearch/FlipWith.hpp"
#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "localsearch/TrialFlip.hpp"
#include "run/LogLine.hpp"

namespace {
constexpr uint32_t kNoVariable = 0xFFFFFFFFu;
}

void SrSolver::improveStep(uint32_t c) {
    assert(c < numClauses());
    assert(trueCounts[c] == 0);
    assert(literalCount(c) > 0);

    if (veryVerbose) assignmentBeforeStep = currentAssignment;
    stepStartObjective = objective;
    // flippedInStep marks exactly the variables of the previous step's
    // stepFlips, so clearing those bits clears the vector.
    for (const uint32_t v : stepFlips) flippedInStep.set(v, false);
    stepFlips.clear();
    rejectedInStep.clear();
    brokenClauses.clear();

    // The shuffle generator's state lives in a local for the whole step
    // (register-held shuffle state) and is stored back at the end.
    uint32_t shuffle = walkRandomState;
    {
        const uint32_t first = literalVariable(literalsBegin(c)[walkRemainder(nextWalkRandom(shuffle), literalCount(c))]);
        flippedInStep.set(first, true);
        stepFlips.push_back(first);
    }
    WeightDelta gain = flipWith<true, false, false>(stepFlips.back(), &brokenClauses, nullptr);

    bool strictMode = true;
    int32_t passes = 0;
    int32_t acceptedStrict = 0;
    int32_t acceptedPermissive = 0;

    while (innerMaxIterations > 0) {
        if (stopRequested.load(std::memory_order_relaxed) || brokenClauses.empty()) break;
        ++passes;

        // Candidate: the first literal, in shuffled order, of the first still
        // unsatisfied broken clause, in shuffled order, whose variable is
        // neither flipped nor rejected in this step.
        // The literal scan works on a virtual copy of the clause (the
        // clause itself keeps its order).
        uint32_t candidate = kNoVariable;
        shuffledScan(shuffle, brokenClauses.data(), brokenClauses.size(), [&](uint32_t k) {
            if (trueCounts[k] > 0) return false;
            uint32_t literal = 0;
            if (!shuffledScanOfCopy(shuffle, literalsBegin(k), literalCount(k), literalBuffer, literal,
                                    [&](uint32_t l) {
                                        const uint32_t var = literalVariable(l);
                                        return !flippedInStep[var] && !rejectedInStep.contains(var);
                                    }))
                return false;
            candidate = literalVariable(literal);
            return true;
        });

        if (candidate == kNoVariable) {
            if (!strictMode) {
                ++numBreaks;
                break;
            }
            if (gain >= 0) break;
            rejectedInStep.clear();
            strictMode = false;
        } else {
            const uint32_t u = candidate;
            newlyBroken.clear();
            madeDoublySatisfied.clear();
            WeightDelta delta = flipWith<true, true, false>(u, &newlyBroken, &madeDoublySatisfied);
            flippedInStep.set(u, true);
            const size_t mark = stepFlips.size();
            stepFlips.push_back(u);

            // Follow-up free flips in the clauses that u made doubly
            // satisfied; the literal scan permutes the clause in place. Their
            // literal lists are requested together first, so that the misses
            // overlap.
            for (const uint32_t d : madeDoublySatisfied) __builtin_prefetch(literalsBegin(d));
            shuffledScan(shuffle, madeDoublySatisfied.data(), madeDoublySatisfied.size(), [&](uint32_t d) {
                if (trueCounts[d] <= 1) return false;
                ModelLiteral* const literals = mutableLiterals(d);
                const int64_t position = shuffledScan(shuffle, literals, literalCount(d), [&](uint32_t literal) {
                    const uint32_t w = literalVariable(literal);
                    return !flippedInStep[w] && w != u && literalIsTrue(literal);
                });
                if (position >= 0) {
                    const uint32_t w = literalVariable(literals[static_cast<size_t>(position)]);
                    if (!freeFlipRefused(w)) {
                        delta += flipFreely(w);
                        flippedInStep.set(w, true);
                        stepFlips.push_back(w);
                    }
                }
                return false;
            });

            if (delta < 0 && strictMode) {
                for (size_t i = mark; i < stepFlips.size(); ++i) {
                    flippedInStep.set(stepFlips[i], false);
                    flipWith<false, false, false>(stepFlips[i], nullptr, nullptr);
                }
                stepFlips.resize(mark);
                rejectedInStep.insert(u);
            } else {
                for (const uint32_t k : newlyBroken)
                    if (trueCounts[k] == 0) brokenClauses.push_back(k);
                gain += delta;
                if (strictMode) {
                    ++acceptedStrict;
                } else {
                    ++acceptedPermissive;
                    if (gain > 0) break;
                }
            }
        }
        if (passes >= innerMaxIterations) break;
    }
    walkRandomState = shuffle;

    if (objective > stepStartObjective) {
        ++improvedSteps;
        for (const uint32_t k : brokenClauses) queueAndRecord(k);
        alsoWorseFlips += acceptedPermissive;
        onlyImproveFlips += acceptedStrict;
    } else if (objective == stepStartObjective) {
        ++notImprovedSteps;
        for (const uint32_t k : brokenClauses) unsatCandidates.insert(k);
    } else {
        ++notImprovedSteps;
        if (veryVerbose) {
            logInfo("flipped lits:");
            for (uint32_t v = 0; v < numVars(); ++v)
                if (assignmentBeforeStep[v] != currentAssignment[v]) logInfo(formatText("%u", v));
            logInfo("flip back");
        }
        for (const uint32_t v : stepFlips) {
            if (veryVerbose) logInfo(formatText("%u", v));
            flipWith<false, false, false>(v, nullptr, nullptr);
        }
        assert(objective == stepStartObjective);
    }
}
