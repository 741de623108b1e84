// Flips and score bookkeeping of the weighting search.
//
// A flip walks the occurrence list of the flipped variable x once and reacts
// only to transitions of a clause's true-literal count:
//  0 -> 1  the clause becomes satisfied: every other variable of it loses
//          the clause's weight (it no longer makes it), and it leaves its
//          falsified array;
//  1 -> 2  the former single true variable no longer breaks it: it gains
//          the weight back;
//  2 -> 1  the new single true variable now breaks it: it loses the weight;
//  1 -> 0  the clause becomes falsified: every other variable gains the
//          weight, and it enters its falsified array.
// The single true variable is read from trueXor, the exclusive or of the
// true variables' indices, so no transition scans a clause except 0 <-> 1;
// while a clause is falsified its trueXor holds its place in its falsified
// array instead, and the 0 -> 1 transition writes the true variable back.
// Since a variable occurs at most once per clause, x's own score is simply
// negated: whatever it made it now breaks, and the reverse.
//
// A score change moves the variable into or out of the decreasing array
// exactly when the score crosses 0 (addScore), so that array is never
// rebuilt by a scan during the search.

#include <cassert>

#include "localsearch/WeightingSolver.hpp"

void WeightingSolver::flip(uint32_t x) {
    assert(x < numVars());
    const uint8_t now = static_cast<uint8_t>(value[x] ^ 1u);
    value[x] = now;
    const int64_t before = score[x];
    score[x] = -before;
    if (before > 0) decreasing.erase(x);
    else if (before < 0) decreasing.insert(x);
    if (flips - lastFlipBase > UINT32_MAX) rebaseLastFlips();
    lastFlipSinceBase[x] = static_cast<uint32_t>(flips - lastFlipBase);
    ++flips;
    if (!trailOverflowed) {
        if (flippedSinceBest.size() < flippedSinceBest.capacity()) flippedSinceBest.push_back(x);
        else trailOverflowed = true;
    }

    if (trueCount.narrow()) flipClauses(x, trueCount.smallData());
    else flipClauses(x, trueCount.wideData());
}

template <class Count>
void WeightingSolver::flipClauses(uint32_t x, Count* const counts) {
    const uint32_t trueSign = value[x] != 0 ? kSignBit : 0u;
    uint32_t* const xors = trueXor.data();
    const int64_t* const weights = weight.data();
    for (const OccurrenceEntry* entry = occurrencesBegin(x); entry != occurrencesEnd(x); ++entry) {
        const uint32_t c = occurrenceClause(*entry);
        if ((*entry & kSignBit) == trueSign) {
            const uint32_t count = ++counts[c];
            if (count == 1) {
                const int64_t w = weights[c];
                for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) {
                    const uint32_t y = literalVariable(*l);
                    if (y != x) addScore(y, -w);
                }
                leaveFalsified(c);
                xors[c] = x;
            } else {
                const uint32_t before = xors[c];
                xors[c] = before ^ x;
                if (count == 2) addScore(before, weights[c]);
            }
        } else {
            const uint32_t count = --counts[c];
            if (count == 0) {
                const int64_t w = weights[c];
                for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) {
                    const uint32_t y = literalVariable(*l);
                    if (y != x) addScore(y, w);
                }
                enterFalsified(c);
            } else {
                const uint32_t after = xors[c] ^ x;
                xors[c] = after;
                if (count == 1) addScore(after, -weights[c]);
            }
        }
    }
}

void WeightingSolver::rebaseLastFlips() {
    constexpr uint32_t kShift = 1u << 31;
    for (uint32_t& since : lastFlipSinceBase) since = since > kShift ? since - kShift : 0;
    lastFlipBase += kShift;
}

void WeightingSolver::loadAssignment(const BitVector& start) {
    const uint32_t nVars = numVars();
    for (uint32_t v = 0; v < nVars; ++v) {
        value[v] = v < start.size() && start[v] ? 1 : 0;
        if (fixedValues[v] == 1) value[v] = 1;
        else if (fixedValues[v] == -1) value[v] = 0;
    }
    falsifiedHard.clear();
    falsifiedSoft.clear();
    falsifiedSoftWeight = 0;
    for (uint32_t c = 0; c < numClauses(); ++c) {
        uint32_t count = 0;
        uint32_t xorOfTrue = 0;
        for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) {
            if (literalTrue(*l)) {
                ++count;
                xorOfTrue ^= literalVariable(*l);
            }
        }
        trueCount.set(c, count);
        trueXor[c] = xorOfTrue;
        if (count == 0) enterFalsified(c);
    }
    rebuildScores();
    // The assignment may differ from the best anywhere.
    flippedSinceBest.clear();
    trailOverflowed = true;
}

void WeightingSolver::rebuildScores() {
    std::fill(score.begin(), score.end(), 0);
    for (uint32_t c = 0; c < numClauses(); ++c) {
        if (trueCount[c] == 0) {
            for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) score[literalVariable(*l)] += weight[c];
        } else if (trueCount[c] == 1) {
            score[trueXor[c]] -= weight[c];
        }
    }
    decreasing.clear();
    for (uint32_t v = 0; v < numVars(); ++v)
        if (score[v] > 0) decreasing.insert(v);
}

// The check recomputes each quantity by its definition, independently of
// the incremental rules: counts and the single true variable from the
// literals, a score by evaluating every clause of the variable before and
// after a trial flip.
bool WeightingSolver::checkInvariants() const {
    const uint32_t nClauses = numClauses();
    WideWeight softWeight = 0;
    uint64_t hardFalse = 0;
    uint64_t softFalse = 0;
    for (uint32_t c = 0; c < nClauses; ++c) {
        uint32_t count = 0;
        uint32_t xorOfTrue = 0;
        for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) {
            if (literalTrue(*l)) {
                ++count;
                xorOfTrue ^= literalVariable(*l);
            }
        }
        if (trueCount[c] != count) return false;
        if (count == 1 && trueXor[c] != xorOfTrue) return false;
        if (count == 0) {
            const bool listed = isHard(c) ? falsifiedHard.holdsAt(c, trueXor[c]) : falsifiedSoft.holdsAt(c, trueXor[c]);
            if (!listed) return false;
            if (isHard(c)) ++hardFalse;
            else {
                ++softFalse;
                softWeight += originalWeight[c];
            }
        }
    }
    if (hardFalse != falsifiedHard.size() || softFalse != falsifiedSoft.size()) return false;
    if (softWeight != falsifiedSoftWeight) return false;
    uint64_t positive = 0;
    for (uint32_t x = 0; x < numVars(); ++x) {
        int64_t expected = 0;
        for (const OccurrenceEntry* e = occurrencesBegin(x); e != occurrencesEnd(x); ++e) {
            const uint32_t c = occurrenceClause(*e);
            bool before = false;
            bool after = false;
            for (const ModelLiteral* l = literalsBegin(c); l != literalsEnd(c); ++l) {
                const bool isTrue = literalTrue(*l);
                before = before || isTrue;
                after = after || (literalVariable(*l) == x ? !isTrue : isTrue);
            }
            if (after && !before) expected += weight[c];
            if (before && !after) expected -= weight[c];
        }
        if (score[x] != expected) return false;
        if (decreasing.contains(x) != (expected > 0)) return false;
        positive += expected > 0;
    }
    return positive == decreasing.size();
}
