#pragma once
// The pass after reading that turns the clauses as read into the raw
// instance's clauses: variables numbered by first occurrence, the reading
// bookkeeping filled in, the occurrence lists built.
//
// While the file is parsed, the clauses keep their literals in the original
// numbering (ModelLiteral layout, bits 0..30 = original 0-based index) and
// nothing is looked up per variable. Every per-variable table (the
// bookkeeping bytes, originalToInternal, the occurrence counts) is then
// visited in one tight loop over the stored literals, whose lookups do not
// depend on each other, so the processor overlaps their cache misses; in the
// parsing loop, between two literals' worth of tokenising, it could not.
// The result is exactly what recording each literal while reading and
// MaxSatInstance::addClause would have produced.

#include <cstdint>

#include "instance/MaxSatInstance.hpp"
#include "instance/ReadBookkeeping.hpp"

// `raw` holds the added clauses in file order, literals in the original
// numbering, originalToInternal covering every variable used (all -1) and
// numInternalVars 0. A clause is hard when its weight equals `hardWeight`;
// it then takes raw.topWeight as its weight (the two differ while the hard
// weight of the file is computed from the soft weights). Fills
// `bookkeeping`'s variable bits (the literals of clause lines that were not
// added, those of weight 0, are recorded by the reader itself) and the
// clauses to label, renumbers every literal, and builds raw.occurrences
// with each list sized once.
void indexReadClauses(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, uint64_t hardWeight);

// Soft clause `clause` of the indexed raw instance is a unit clause that
// already acts as the label of its variable: the bookkeeping tells for
// every variable whether one of its soft unit clauses is such a label, and
// a label variable has exactly one soft unit clause of that sign, so the
// clause's own variable decides.
bool isIdentifiedLabel(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping, const WeightedClause& clause);
