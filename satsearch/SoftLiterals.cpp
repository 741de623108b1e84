/*
 * Ties the weighted soft clauses of the working instance to literals of a solver that may number
 * its variables differently. A build pass first maps the variables, then sets the constant cost,
 * then gives each soft clause with literals and positive weight one literal whose truth implies
 * the clause. The variable map and the clause indices it stores serve later calls, which carry
 * assignments into the solver as phases and models back out, so the working instance must keep its
 * numbering and clause order.
 */
#include "satsearch/SoftLiterals.hpp"

#include <algorithm>
#include <cassert>

#include "instance/Evaluation.hpp"
#include "instance/LabelPolish.hpp"
#include "run/RunState.hpp"

namespace {

// The second argument of makeLiteral is the sign, true for a negated literal, hence the inverted
// test.
Glucose::Literal solverLiteralOf(const std::vector<int32_t>& solverVariableOf, ModelLiteral literal) {
    return Glucose::makeLiteral(solverVariableOf[literalVariable(literal)], !literalIsPositive(literal));
}

}  // namespace

namespace {

// Every soft clause with literals and positive weight gets its solver
// literal; with `stopOnRequest` a stop request ends this before the next
// clause (false).
bool addSoftLiterals(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                     Glucose::Solver& solver, bool stopOnRequest, SoftLiterals& soft) {
    const auto variableCount = static_cast<size_t>(std::max(workingInstance.nVars, 0));
    soft.solverVariableOf.resize(variableCount);
    // The two instances share only the original numbering, so each index goes from working to
    // original to solver. The map must be complete before any clause is translated below.
    for (size_t v = 0; v < variableCount; ++v) {
        const auto original = static_cast<size_t>(workingInstance.internalToOriginal[v]);
        soft.solverVariableOf[v] = solverInstance.originalToInternal[original];
        assert(soft.solverVariableOf[v] >= 0 && soft.solverVariableOf[v] < solver.numberOfVariables());
    }

    // The weight the instance counts but no longer holds as clauses.
    uint64_t heldWeight = 0;
    for (const auto clause : workingInstance.clauses) heldWeight += clause.weight;
    // With a total of 100 and clauses holding 90, the constant starts at 10. The subtraction is
    // unsigned, so the held weight must not exceed the total.
    soft.constantCost = workingInstance.totalWeight - heldWeight;

    Glucose::SolverVector<Glucose::Literal> buffer;
    for (size_t k = 0; k < workingInstance.clauses.size(); ++k) {
        // Stopping here leaves `soft` covering only the clauses before k, so a caller that gets
        // false must not use it.
        if (stopOnRequest && runStopRequested.load(std::memory_order_relaxed)) return false;
        const auto clause = workingInstance.clauses[k];
        if (workingInstance.isHard(clause) || clause.weight == 0) continue;
        if (clause.literals.empty()) {
            // No assignment can satisfy an empty clause; softCostOf skips its weight, so it is
            // counted only here.
            soft.constantCost += clause.weight;
            continue;
        }
        Glucose::Literal satisfied;
        if (clause.literals.size() == 1) {
            satisfied = solverLiteralOf(soft.solverVariableOf, clause.literals[0]);
        } else {
            // The implication runs one way: r may be false although the clause holds. Costs are
            // therefore computed from the assignment, not from these literals.
            const Glucose::Variable r = solver.createVariable(false, true);
            satisfied = Glucose::makeLiteral(r);
            buffer.clear();
            buffer.push(Glucose::negate(satisfied));
            for (const ModelLiteral literal : clause.literals)
                buffer.push(solverLiteralOf(soft.solverVariableOf, literal));
            solver.insertClause(buffer);
        }
        // Both vectors grow together: entry i of one belongs to entry i of the other.
        soft.clause.push_back(static_cast<uint32_t>(k));
        soft.satisfied.push_back(satisfied);
    }
    return true;
}

}  // namespace

SoftLiterals buildSoftLiterals(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               Glucose::Solver& solver) {
    SoftLiterals soft;
    addSoftLiterals(workingInstance, solverInstance, solver, false, soft);
    return soft;
}

bool buildSoftLiteralsUnlessStopped(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                                    Glucose::Solver& solver, SoftLiterals& soft) {
    return addSoftLiterals(workingInstance, solverInstance, solver, true, soft);
}

// Falsified soft clauses of weights 3 and 5 give 8; constantCost is left for the caller to add.
uint64_t SoftLiterals::softCostOf(const MaxSatInstance& instance, const BitVector& assignment) const {
    if (instance.falsifiedHardClauses > 0) return kInfeasible;
    uint64_t cost = 0;
    for (const auto c : instance.clauses) {
        if (clauseSatisfied(instance, c, assignment, AssignmentNumbering::Internal)) continue;
        if (instance.isHard(c)) return kInfeasible;
        if (!c.literals.empty()) cost += c.weight;
    }
    return cost;
}

BitVector SoftLiterals::modelOf(const MaxSatInstance& instance, const Glucose::Solver& solver) const {
    BitVector model(solverVariableOf.size());
    // Reads the solver's last model, so it is meaningful only after a satisfiable answer; a value
    // other than true becomes false.
    for (size_t v = 0; v < solverVariableOf.size(); ++v)
        model.set(v, solver.modelValues[solverVariableOf[v]] == Glucose::truthTrue);
    const size_t fixedCount = std::min(model.size(), instance.fixedValues.size());
    // A nonzero entry overrides the solver's value: 1 sets true, anything else false.
    for (size_t v = 0; v < fixedCount; ++v)
        if (instance.fixedValues[v] != 0) model.set(v, instance.fixedValues[v] == 1);
    // The solver leaves a label free once its clause holds by another
    // literal, and a true one would count the clause falsified: a cheaper
    // model could then lose against a dearer one with fewer such labels.
    polishLabels(instance, model);
    return model;
}

void SoftLiterals::setPhases(const MaxSatInstance& instance, const BitVector& assignment,
                             Glucose::Solver& solver) const {
    // Preference 0 stands for true and 1 for false, as with a literal's sign.
    for (size_t v = 0; v < solverVariableOf.size(); ++v)
        solver.phasePreference[solverVariableOf[v]] = assignment[v] ? 0 : 1;
    for (size_t i = 0; i < clause.size(); ++i) {
        const auto c = instance.clauses[clause[i]];
        // A unit clause's literal is an instance variable whose phase is already set. Going on
        // would spoil it: for a satisfied clause (-x), the 0 written below would prefer x true.
        if (c.literals.size() < 2) continue;
        const Glucose::Variable r = Glucose::variableOf(satisfied[i]);
        const bool isSatisfied = clauseSatisfied(instance, c, assignment, AssignmentNumbering::Internal);
        solver.phasePreference[r] = isSatisfied ? 0 : 1;
    }
}
