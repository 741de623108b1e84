// Pure-literal and unit propagation on the raw instance.
//
// Every clause has a counter: the number of its literals that are not yet
// false, or -1 once one of its literals is true. Fixing a variable walks its
// occurrence list only: clauses where the fixed literal is true get -1, the
// others lose one from their counter. A hard clause whose counter is 1 is a
// unit: its first free literal must be true.
//
// Pure literals are applied once, from the polarity record of the file;
// purity is not re-examined after clauses become satisfied, and label
// variables (which the record does not know) are never pure.
//
// Unit propagation is defined as repeated passes over the clauses in index
// order, each pass taking every hard clause whose counter is 1 when the pass
// reaches it, and another pass whenever a counter dropped to 1. Which
// variable a unit fixes depends on that order only when a hard clause gets
// falsified, but the order is kept exactly. Instead of rescanning all clauses
// per pass, the candidates of the current pass sit in a min-heap (a clause
// that becomes unit ahead of the pass position joins it) and clauses that
// become unit behind the position wait for the next pass. Clauses that never
// change do nothing in a pass, so skipping them changes nothing.

#include <algorithm>
#include <cassert>
#include <functional>
#include <queue>

#include "instance/Preprocessing.hpp"

namespace {

// Sets the counters of the clauses in which `variable` occurs after it was
// fixed so that the literal with sign `positive` is true. Calls
// `becameUnit`(clause) for every counter that drops to exactly 1.
template <typename OnUnit>
void applyFixedValue(const MaxSatInstance& raw, uint32_t variable, bool positive,
                     std::vector<int32_t>& literalCounters, OnUnit becameUnit) {
    for (const OccurrenceEntry entry : raw.occurrences[variable]) {
        const uint32_t clause = occurrenceClause(entry);
        int32_t& counter = literalCounters[clause];
        if (counter == -1) continue;
        if (occurrenceIsPositive(entry) == positive) {
            counter = -1;
        } else if (--counter == 1) {
            becameUnit(clause);
        }
    }
}

}  // namespace

uint64_t propagatePureLiterals(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping,
                               std::vector<int8_t>& fixedValues, std::vector<int32_t>& literalCounters) {
    uint64_t count = 0;
    for (size_t original = 0; original < static_cast<size_t>(bookkeeping.seenVariables); ++original) {
        const int32_t polarity = bookkeeping.polarity(original);
        if (polarity != kPolarityPositive && polarity != kPolarityNegative) continue;
        const int32_t internal = raw.originalToInternal[original];
        if (internal < 0) continue;  // only in weight-0 lines, never added
        fixedValues[static_cast<size_t>(internal)] = static_cast<int8_t>(polarity);
        applyFixedValue(raw, static_cast<uint32_t>(internal), polarity == kPolarityPositive, literalCounters,
                        [](uint32_t) {});
        ++count;
    }
    return count;
}

uint64_t propagateUnits(const MaxSatInstance& raw, std::vector<int8_t>& fixedValues,
                        std::vector<int32_t>& literalCounters) {
    uint64_t count = 0;
    const auto clauseCount = static_cast<uint32_t>(raw.clauses.size());
    std::priority_queue<uint32_t, std::vector<uint32_t>, std::greater<uint32_t>> thisPass;
    std::vector<uint32_t> nextPass;
    for (uint32_t c = 0; c < clauseCount; ++c)
        if (literalCounters[c] == 1 && raw.isHard(raw.clauses[c])) thisPass.push(c);

    while (!thisPass.empty()) {
        while (!thisPass.empty()) {
            const uint32_t c = thisPass.top();
            thisPass.pop();
            if (literalCounters[c] != 1 || !raw.isHard(raw.clauses[c])) continue;
            const ClauseView clause = raw.clauses[c];
            const auto free = std::find_if(clause.literals.begin(), clause.literals.end(),
                                           [&](ModelLiteral l) { return fixedValues[literalVariable(l)] == 0; });
            if (free == clause.literals.end()) continue;
            const uint32_t variable = literalVariable(*free);
            const bool positive = literalIsPositive(*free);
            fixedValues[variable] = static_cast<int8_t>(positive ? 1 : -1);
            applyFixedValue(raw, variable, positive, literalCounters, [&](uint32_t unit) {
                if (unit > c) thisPass.push(unit);
                else nextPass.push_back(unit);
            });
            ++count;
        }
        for (const uint32_t unit : nextPass) thisPass.push(unit);
        nextPass.clear();
    }
    return count;
}
