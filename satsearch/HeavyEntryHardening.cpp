// Hardening into clauses: an original soft clause heavier than
// upperBound - lowerBound holds in every assignment cheaper than the best
// seen (falsifying it costs more, by the invariant of the phase), so its
// assumption literal becomes a unit clause of the solver and the entry
// leaves the objective. Stratification.cpp assumes such entries at every
// level already; as units the solver propagates them at level 0 and sees
// the soft clause itself as a clause, which matters most on an instance
// whose "hard" clauses are soft clauses heavier than all the others
// together: there the solver would otherwise hold no clause unguarded.
//
// The bound stays what hardening makes it, a bound for the assignments
// cheaper than the best: min(lowerBound, bestCost). The solver's models
// stay models of the hard clauses, now also of the hardened soft clauses,
// which every cheaper assignment satisfies, and the best too (a clause it
// falsifies is not hardened), so the solver
// stays consistent, and the searches' repairs and the other phases on the
// same solver look only among the assignments that can be cheaper than the
// best (the improvement's refutation of "cheaper than the best" still holds
// for the same reason).

#include "instance/Evaluation.hpp"
#include "satsearch/CoreGuidedPhase.hpp"

void CoreGuidedPhase::hardenHeavyEntries() {
    const uint64_t slack = hardeningSlack();
    if (slack == 0 || bestSoft_ == SoftLiterals::kInfeasible || solver_.decisionLevel() != 0) return;
    // Only the soft clauses themselves, and only those the best satisfies:
    // the cores hold for the assignments cheaper than the best, and the best
    // itself must stay a model, since the run may end with it (the
    // restoration of eliminated variables solves under its values).
    for (uint32_t e = 0; e < entrySoft_.size(); ++e) {
        Entry& entry = entries_[e];
        if (entry.totalizer >= 0 || entry.weight <= slack || excluded_[e]) continue;
        if (!clauseSatisfied(instance_, instance_.clauses[soft_.clause[entrySoft_[e]]], best_,
                             AssignmentNumbering::Internal))
            continue;
        hardenedUnit_.clear();
        hardenedUnit_.push(entry.assumed);
        if (!solver_.insertClause(hardenedUnit_)) {
            noteRefuted();
            return;
        }
        entry.weight = 0;
        ++hardenedEntries;
    }
}
