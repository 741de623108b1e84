// The preprocessing sequence at the end of reading: labelling, propagation,
// then the working instance is built from the raw one.

#include "instance/Preprocessing.hpp"

#include <utility>

#include "instance/BuildInstance.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/LogLine.hpp"
#include "pipeline/RunClock.hpp"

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

    std::vector<int32_t> fixedValues;
    bool preprocessed = false;
    if (Solvers::preproc.value &&
        elapsedMilliseconds() < static_cast<int64_t>(timeLimitSeconds) * 1000 / 3) {
        fixedValues.assign(static_cast<size_t>(raw.nVars), 0);
        const uint64_t pure =
            propagatePureLiterals(raw, bookkeeping, fixedValues, bookkeeping.literalCounters);
        logInfo(formatText("num_pure_propagations = %lu", static_cast<unsigned long>(pure)));
        const uint64_t units = propagateUnits(raw, fixedValues, bookkeeping.literalCounters);
        logInfo(formatText("num_unit_propagations = %lu", static_cast<unsigned long>(units)));
        logInfo(formatText("time preprocessing = %fs", takeLap(lapStartNanoseconds)));
        preprocessed = true;
    }

    // The raw instance is discarded after this: the working instance takes
    // over its vectors.
    buildInstanceFrom(nullptr, std::move(raw), working, preprocessed ? fixedValues : bookkeeping.initialFixedValues,
                      bookkeeping.literalCounters, preprocessed);
    logInfo(formatText("time model init = %fs", takeLap(lapStartNanoseconds)));
}
