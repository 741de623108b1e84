#pragma once
// Building a working instance from a source instance.
//
// Two modes. Without preprocessing the source is moved into the target as
// it is. With preprocessing (variables were fixed) the target receives the
// hard clauses first and the soft clauses after them, each group in source
// order, without satisfied clauses and without fixed literals; the target
// numbers its variables densely by first occurrence in that order and its
// maps are composed with the source's, so that it still refers to the
// numbering of the input file.
//
// The hard clauses can come from an outside source instead of the source
// instance: the SAT-based start hands over the simplified clauses of its
// CDCL solver.

#include <cstdint>
#include <span>
#include <vector>

#include "instance/MaxSatInstance.hpp"

// A list of hard clauses in the CDCL solver's literal encoding: 2v + s for
// variable v, s = 1 for the negated literal. Variable v is internal
// variable v of the source instance.
struct HardClauseSource {
    virtual ~HardClauseSource() = default;
    virtual int32_t clauseCount() const = 0;
    virtual std::span<const int32_t> clauseLiterals(int32_t index) const = 0;
};

// `fixedValues`: per variable (1 true, -1 false, 0 free), indexed by the
// source's original index in move mode (shorter means free beyond, empty
// all free) and by its internal index otherwise.
// `counters`: per source clause, the number of literals not falsified, or
// -1 when the clause is satisfied; a clause with counter 0 is dropped (its
// weight still counts in totalWeight). With `hardClauses` given, the
// source's own hard clauses are ignored and the given ones are taken.
//
// The target's originalFixedValues records, per original variable, every
// value fixed so far: the source's own record merged with `fixedValues`
// (empty while none is).
//
// The source keeps its clauses in preprocessed mode (the SAT-based start
// keeps it as the instance before simplification).
void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance& source,
                       MaxSatInstance& target, const std::vector<int8_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed);
// The same for a source that is discarded afterwards: in preprocessed mode
// the target takes over its literal and occurrence vectors instead of
// copying them, and the source is left without usable clauses.
void buildInstanceFrom(const HardClauseSource* hardClauses, MaxSatInstance&& source,
                       MaxSatInstance& target, const std::vector<int8_t>& fixedValues,
                       const std::vector<int32_t>& counters, bool preprocessed);
