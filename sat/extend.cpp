// Model extension to eliminated variables.
//
// eliminationRecord holds, per eliminated variable, the clauses of one
// polarity that were removed with it and then a unit record giving the
// variable its default value (the literal of the other polarity). Walking
// the records backwards, each variable first gets its default, which
// satisfies the clauses of the unrecorded polarity; a recorded clause whose
// other literals are all false then flips it. That flip cannot falsify a
// clause of the other polarity, since otherwise their resolvent, which is
// part of the simplified formula, would be false. A record may mention
// variables eliminated later (its clause was removed before them), never
// earlier ones, so walking from the last record to the first gives those
// variables their values before they are read.

#include "sat/SimpSolver.hpp"

namespace Glucose {

void SimpSolver::recordClause(ClauseRef cr, Variable v) {
    const Clause& c = clauseArena[cr];
    const int32_t start = eliminationRecord.size();
    int32_t vPosition = -1;
    for (uint32_t i = 0; i < c.size(); ++i) {
        eliminationRecord.push(static_cast<uint32_t>(c[i]));
        if (variableOf(c[i]) == v) vPosition = start + static_cast<int32_t>(i);
    }
    assert(vPosition >= 0);
    const uint32_t first = eliminationRecord[start];
    eliminationRecord[start] = eliminationRecord[vPosition];
    eliminationRecord[vPosition] = first;
    eliminationRecord.push(c.size());
}

void SimpSolver::completeModel() {
    if (modelValues.empty()) modelValues.growTo(numberOfVariables(), truthTrue);
    int32_t i = eliminationRecord.size() - 1;
    while (i > 0) {
        const int32_t length = static_cast<int32_t>(eliminationRecord[i]);
        const int32_t start = i - length;
        bool satisfiedOtherwise = false;
        for (int32_t j = start + 1; j < i; ++j) {
            const Literal l = static_cast<Literal>(eliminationRecord[j]);
            if (literalValue(modelValues[variableOf(l)], l) != truthFalse) {
                satisfiedOtherwise = true;
                break;
            }
        }
        if (!satisfiedOtherwise) {
            const Literal first = static_cast<Literal>(eliminationRecord[start]);
            modelValues[variableOf(first)] = static_cast<TruthValue>(first & 1);
        }
        i = start - 1;
    }
}

}  // namespace Glucose
