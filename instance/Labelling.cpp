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
// added. Label variables take the original indices right after every
// variable the file declares (and so after the highest one it uses), in
// clause order. They must never share an index with a declared variable:
// the solution line leaves out exactly the last numAddedLabels original
// indices and the label polish of the local search visits exactly those, so
// a label placed on a declared but unused index would be printed under that
// variable's name and missed by the polish, which can leave a label true
// whose clause is satisfied and report a cost above the file's.
//
// The reading bookkeeping holds which soft clauses keep their shape
// (ReadIndexing.hpp), so only the clauses that change are visited, and
// every container grows once.

#include <cassert>

#include "instance/Preprocessing.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"

bool labellingApplies(const MaxSatInstance& raw, int32_t timeLimitSeconds) {
    if (elapsedMilliseconds() >= static_cast<int64_t>(timeLimitSeconds) * 1000 / 6) return false;
    if (raw.numHardClauses > 0) return true;
    // Without hard clauses the weighting search (option search 1) can take
    // the soft clauses as they are (option softlabels 0): labels give it one
    // hard clause, one soft unit and one variable more per soft clause
    // (about twice the memory of the instance and of the search), and hard
    // clauses that turn its rules for instances without hard clauses off.
    // Its SAT-based phases give each soft clause a solver literal of their
    // own when they first run.
    if (Solvers::search.value == 1 && Solvers::softlabels.value == 0) return false;
    return !raw.isWeighted && raw.numSoftClauses > kUnweightedLabellingThreshold;
}

void labelSoftClauses(MaxSatInstance& raw, const ReadBookkeeping& bookkeeping) {
    const auto variables = static_cast<size_t>(raw.nVars);
    assert(variables <= bookkeeping.variableFlags.size());
    int32_t identified = 0;
    for (size_t v = 0; v < variables; ++v) {
        const uint8_t flags = bookkeeping.variableFlags[v];
        if (isLabelSign(flags, true) || isLabelSign(flags, false)) ++identified;
    }
    logInfo(formatText("identified labels = %d", identified));

    const int32_t base = static_cast<int32_t>(raw.originalToInternal.size());
    assert(base >= raw.nVars);
    assert(raw.clauses.size() == static_cast<size_t>(raw.nClauses));
    const size_t labels = bookkeeping.clausesToLabel.size();
    raw.clauses.reserve(raw.clauses.size() + labels);
    raw.originalToInternal.reserve(raw.originalToInternal.size() + labels);
    raw.internalToOriginal.reserve(raw.internalToOriginal.size() + labels);
    raw.occurrences.reserve(raw.occurrences.size() + labels, raw.occurrences.entryTotal() + 2 * labels);
    // The labels take consecutive internal indices from here, in the order
    // of clausesToLabel; their literals b go into their clauses in one pass
    // at the end.
    const auto firstLabel = static_cast<uint32_t>(raw.numInternalVars);

    for (const uint32_t j : bookkeeping.clausesToLabel) {
        assert(raw.clauses[j].weight != raw.topWeight);
        ++raw.numAddedLabels;
        const int32_t label = base + raw.numAddedLabels - 1;  // original index of b
        raw.setNumVars(label + 1);
        // One more original variable: b itself.
        raw.originalToInternal.push_back(-1);

        // The new soft unit (-b) takes over the weight, and b the next
        // internal index, as MaxSatInstance::addClause would hand it out.
        const auto unitIndex = static_cast<uint32_t>(raw.clauses.size());
        const int32_t internal = raw.numInternalVars++;
        raw.originalToInternal[static_cast<size_t>(label)] = internal;
        raw.internalToOriginal.push_back(label);
        const ModelLiteral unit = makeModelLiteral(static_cast<uint32_t>(internal), false);
        raw.clauses.push_back(std::span<const ModelLiteral>(&unit, 1), raw.clauses[j].weight);
        if (static_cast<int64_t>(raw.clauses.size()) > raw.nClauses) ++raw.nClauses;

        // Clause j becomes C | b and hard (b goes in below). b occurs
        // negated in its unit and positively in clause j.
        const OccurrenceEntry entries[] = {unitIndex, static_cast<uint32_t>(j) | kSignBit};
        raw.occurrences.appendList(entries);
        raw.clauses.setWeight(j, raw.topWeight);
        raw.totalWeight += raw.topWeight;
    }
    raw.clauses.extendClausesWith(bookkeeping.clausesToLabel, [&](size_t i) {
        return makeModelLiteral(firstLabel + static_cast<uint32_t>(i), true);
    });
    raw.labelListsUnitFirst = raw.numAddedLabels > 0;
    logInfo(formatText("added labels = %d", raw.numAddedLabels));
}
