#pragma once
// Turning the clauses as read into the raw instance's clauses: variables
// numbered by first occurrence, the reading bookkeeping filled in, the
// occurrence lists built.
//
// The per-variable work is to record every literal of an added clause in
// its variable's bookkeeping byte, give the variable the next internal
// index on its first occurrence, count one occurrence and store the literal
// in the internal numbering. It is done at one of two moments, whichever
// costs less wall-clock time:
//  - while the file is parsed, literal by literal, when the source decodes
//    slowly (xz, bzip2): the decoder runs in a background thread and the
//    parser waits for it part of the time, so the work fills that wait;
//  - in one tight pass over the stored clauses after the last one, when the
//    parser is the slower side (plain, gzip): the clauses keep their
//    original numbering until then, and the pass's lookups do not depend on
//    each other, so the processor overlaps their cache misses, which in the
//    parsing loop, between two literals' worth of tokenising, it cannot.
// What needs the final counts waits for the end either way: every
// occurrence list gets its exact size once, then its entries in clause
// order. The result is exactly what MaxSatInstance::addClause would have
// produced for the same clauses, at either moment.
//
// Whether a clause is hard is known when its line is read (its weight
// equals the stated hard weight, or its line starts with 'h'), but where the
// hard weight is computed from the soft weights, or raised above their sum,
// the hard clauses carry the weight that marked them until `finish` gives
// them raw.topWeight.

#include <cassert>
#include <cstdint>
#include <vector>

#include "instance/MaxSatInstance.hpp"
#include "instance/ReadBookkeeping.hpp"

class ReadIndexing {
public:
    // Covers the original variables 0 .. count - 1 (count never shrinks).
    void resizeVariables(size_t count) { slots_.resize(count); }

    // The literal of original variable `v` with sign `positive` in an added
    // clause, hard or soft: recorded in `flags`, the variable's bookkeeping
    // byte, and counted; returned in the internal numbering.
    ModelLiteral indexLiteral(MaxSatInstance& raw, uint8_t& flags, uint32_t v, bool positive, bool hard) {
        assert(v < slots_.size());
        const int shift = signShift(positive);
        if (hard) recordHardLiteral(flags, shift);
        else recordSoftLiteral(flags, shift);
        VariableSlot& slot = slots_[v];
        if (slot.internal < 0) {
            slot.internal = raw.numInternalVars++;
            raw.internalToOriginal.push_back(static_cast<int32_t>(v));
        }
        ++slot.occurrences;
        return makeModelLiteral(static_cast<uint32_t>(slot.internal), positive);
    }

    // After the last clause, when the clauses were stored in the original
    // numbering: does for each literal of `raw`'s clauses, in clause order,
    // what indexLiteral does, and records the soft units in `bookkeeping`
    // (a clause is hard when its weight equals `hardWeight`).
    void indexStoredClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight);

    // After the last clause. `raw` holds the added clauses in file order,
    // literals in the internal numbering; a clause is hard when its weight
    // equals `hardWeight` and then takes raw.topWeight as its weight.
    // Fills raw.originalToInternal (which covers every variable used),
    // builds raw.occurrences with each list sized once and lists the
    // clauses to label in `bookkeeping`, whose bits are complete by then
    // (the literals of clause lines that were not added, those of weight 0,
    // the reader records itself, as it does the soft units when it numbers
    // while reading).
    void finish(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight);

private:
    // What is kept per original variable, side by side so that one cache
    // line serves both lookups of a literal.
    struct VariableSlot {
        int32_t internal = -1;
        uint32_t occurrences = 0;
    };
    std::vector<VariableSlot> slots_;
};

// Soft clause `clause` of the indexed raw instance is a unit clause that
// already acts as the label of its variable: the bookkeeping tells for
// every variable whether one of its soft unit clauses is such a label, and
// a label variable has exactly one soft unit clause of that sign, so the
// clause's own variable decides.
bool isIdentifiedLabel(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping, const ClauseView& clause);
