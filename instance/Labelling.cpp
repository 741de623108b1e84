// Labelling of soft clauses.
//
// The local search and the CDCL solver work best when every soft clause is
// a unit clause on a "label" (relaxation) variable that occurs nowhere else
// in a soft clause: then the soft part is a plain weight per label and the
// hard part carries all structure. A soft unit clause (v) already has that
// shape when v occurs in no other soft clause and never positively in a hard
// clause (so making v true never costs anything in the hard part); the same
// holds for (-v) with the signs swapped. Such clauses are identified and
// kept. Every other soft clause C of weight w becomes the hard clause C | b
// with a fresh variable b, and the soft unit clause (-b) of weight w is
// added. Label variables take the original indices right after the highest
// variable used in the file, in clause order.

#include <cassert>

#include "instance/BitVector.hpp"
#include "instance/Preprocessing.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/LogLine.hpp"
#include "pipeline/RunClock.hpp"

bool labellingApplies(const MaxSatInstance& raw, int32_t timeLimitSeconds) {
    if (elapsedMilliseconds() >= static_cast<int64_t>(timeLimitSeconds) * 1000 / 6) return false;
    return raw.numHardClauses > 0 ||
           (!raw.isWeighted && raw.numSoftClauses > kUnweightedLabellingThreshold);
}

namespace {

// Raw clause indices of the soft unit clauses that already act as labels.
BitVector identifyLabelClauses(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping,
                               int32_t& identified) {
    BitVector labelClauses(raw.clauses.size());
    identified = 0;
    const size_t variables = static_cast<size_t>(raw.nVars);
    assert(variables <= bookkeeping.variableFlags.size());
    for (size_t v = 0; v < variables; ++v) {
        const uint8_t flags = bookkeeping.variableFlags[v];
        if (isLabelSign(flags, true) || isLabelSign(flags, false)) {
            labelClauses.set(static_cast<size_t>(bookkeeping.lastSoftUnitClause[v]), true);
            ++identified;
        }
    }
    return labelClauses;
}

}  // namespace

void labelSoftClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping) {
    int32_t identified = 0;
    const BitVector labelClauses = identifyLabelClauses(raw, bookkeeping, identified);
    logInfo(formatText("identified labels = %d", identified));

    const int32_t base = raw.nVars;
    const int32_t clauseCount = raw.nClauses;
    assert(static_cast<size_t>(clauseCount) == raw.clauses.size());
    WeightedClause labelUnit;
    labelUnit.literals.resize(1);
    for (int32_t j = 0; j < clauseCount; ++j) {
        if (raw.clauses[j].weight == raw.topWeight || labelClauses[static_cast<size_t>(j)]) continue;
        ++raw.numAddedLabels;
        const int32_t label = base + raw.numAddedLabels - 1;  // original index of b
        raw.setNumVars(label + 1);
        raw.originalToInternal.push_back(-1);
        bookkeeping.initialFixedValues.push_back(0);

        // The new soft unit (-b) takes over the weight; addClause gives b
        // its internal index.
        labelUnit.weight = raw.clauses[j].weight;
        labelUnit.literals[0] = makeModelLiteral(static_cast<uint32_t>(label), false);
        raw.addClause(labelUnit);

        // Clause j becomes C | b and hard.
        const uint32_t internal = static_cast<uint32_t>(raw.originalToInternal[label]);
        raw.clauses[j].literals.push_back(makeModelLiteral(internal, true));
        raw.occurrences[internal].push_back(static_cast<uint32_t>(j) | kSignBit);
        raw.clauses[j].weight = raw.topWeight;
        raw.totalWeight += raw.topWeight;

        bookkeeping.literalCounters[j] += 1;
        bookkeeping.literalCounters.push_back(1);
    }
    logInfo(formatText("added labels = %d", raw.numAddedLabels));
}
