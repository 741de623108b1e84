// The preprocessing sequence at the end of reading: labelling, propagation,
// then the working instance is built from the raw one.

#include "instance/Preprocessing.hpp"

#include <utility>

#include "instance/BuildInstance.hpp"
#include "instance/FreeStorage.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"

namespace {

// Seconds since the lap start (whole milliseconds / 1000.0); restarts it.
double takeLap(int64_t& lapStartNanoseconds) {
    const int64_t now = realTimeNanoseconds();
    const int64_t milliseconds = (now - lapStartNanoseconds) / 1000000;
    lapStartNanoseconds = now;
    return static_cast<double>(milliseconds) / 1000.0;
}

}  // namespace

void preprocessInstance(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, int32_t timeLimitSeconds,
                        MaxSatInstance& working, int64_t& lapStartNanoseconds) {
    if (labellingApplies(raw, timeLimitSeconds)) labelSoftClauses(raw, bookkeeping);
    // Only the propagation reads the bookkeeping from here on, and never
    // the list of clauses to label (4 bytes per soft clause).
    freeStorage(bookkeeping.clausesToLabel);

    // The raw instance is discarded after buildInstanceFrom: the working
    // instance takes over its vectors.
    if (Solvers::preproc.value &&
        elapsedMilliseconds() < static_cast<int64_t>(timeLimitSeconds) * 1000 / 3) {
        // Every counter starts at its clause's literal count (the reader's
        // count, plus one for a label literal; a new label unit has one).
        std::vector<int32_t> literalCounters(raw.clauses.size());
        for (size_t c = 0; c < raw.clauses.size(); ++c)
            literalCounters[c] = static_cast<int32_t>(raw.clauses[c].literals.size());
        std::vector<int8_t> fixedValues(static_cast<size_t>(raw.nVars), 0);
        const uint64_t pure = propagatePureLiterals(raw, bookkeeping, fixedValues, literalCounters);
        logInfo(formatText("num_pure_propagations = %lu", static_cast<unsigned long>(pure)));
        const uint64_t units = propagateUnits(raw, fixedValues, literalCounters);
        logInfo(formatText("num_unit_propagations = %lu", static_cast<unsigned long>(units)));
        logInfo(formatText("time preprocessing = %fs", takeLap(lapStartNanoseconds)));
        buildInstanceFrom(nullptr, std::move(raw), working, fixedValues, literalCounters, true);
    } else {
        // Nothing fixed: an empty list leaves every variable free.
        buildInstanceFrom(nullptr, std::move(raw), working, {}, {}, false);
    }
    logInfo(formatText("time model init = %fs", takeLap(lapStartNanoseconds)));
}
