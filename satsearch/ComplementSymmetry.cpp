#include "satsearch/ComplementSymmetry.hpp"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A clause as sorted literals with its weight, to compare multisets by.
struct Key {
    uint64_t weight;
    std::vector<ModelLiteral> literals;
    bool operator<(const Key& other) const {
        return weight != other.weight ? weight < other.weight : literals < other.literals;
    }
    bool operator==(const Key& other) const = default;
};

ModelLiteral negated(ModelLiteral literal) {
    return makeModelLiteral(literalVariable(literal), !literalIsPositive(literal));
}

}  // namespace

bool complementSymmetric(const MaxSatInstance& instance) {
    if (instance.falsifiedHardClauses > 0 || instance.clauses.size() == 0) return false;
    if (std::any_of(instance.fixedValues.begin(), instance.fixedValues.end(), [](int8_t v) { return v != 0; }))
        return false;
    // A cheap necessary test first: each variable's positive and negative
    // occurrences carry the same weight (sums wrap alike on both sides).
    std::vector<uint64_t> positive(static_cast<size_t>(std::max(instance.nVars, 0)), 0);
    std::vector<uint64_t> negative(positive.size(), 0);
    for (const auto clause : instance.clauses) {
        if (instance.isHard(clause)) return false;
        for (const ModelLiteral l : clause.literals) {
            const size_t v = literalVariable(l);
            if (v >= positive.size()) return false;
            (literalIsPositive(l) ? positive : negative)[v] += clause.weight;
        }
    }
    if (positive != negative) return false;
    std::vector<Key> clauses;
    std::vector<Key> negations;
    clauses.reserve(instance.clauses.size());
    negations.reserve(instance.clauses.size());
    for (const auto clause : instance.clauses) {
        if (clause.weight == 0 || clause.literals.empty()) continue;
        Key key{clause.weight, {clause.literals.begin(), clause.literals.end()}};
        std::sort(key.literals.begin(), key.literals.end());
        key.literals.erase(std::unique(key.literals.begin(), key.literals.end()), key.literals.end());
        Key negation{clause.weight, {}};
        negation.literals.reserve(key.literals.size());
        for (const ModelLiteral l : key.literals) negation.literals.push_back(negated(l));
        std::sort(negation.literals.begin(), negation.literals.end());
        clauses.push_back(std::move(key));
        negations.push_back(std::move(negation));
    }
    std::sort(clauses.begin(), clauses.end());
    std::sort(negations.begin(), negations.end());
    return !clauses.empty() && clauses == negations;
}

// The phase's use of it: the variable assumed true.

#include "satsearch/CoreGuidedPhase.hpp"

void CoreGuidedPhase::breakComplementSymmetry() {
    if (!settings_.breakComplementSymmetry || !complementSymmetric(instance_)) return;
    // The solver must hold no clause on the instance's variables but the
    // soft clauses' own (-r | C): then its models are all assignments, a set
    // that negation maps onto itself.
    int32_t definitions = 0;
    for (size_t i = 0; i < soft_.clause.size(); ++i)
        definitions += instance_.clauses[soft_.clause[i]].literals.size() >= 2 ? 1 : 0;
    if (solver_.numberOfAssigned() != 0 || solver_.numberOfProblemClauses() > definitions) return;
    // The most used variable that is no entry itself (a soft unit on it
    // would be assumed both ways).
    std::vector<uint64_t> occurrence(soft_.solverVariableOf.size(), 0);
    for (const auto clause : instance_.clauses)
        for (const ModelLiteral l : clause.literals) occurrence[literalVariable(l)] += clause.weight;
    uint64_t most = 0;
    for (size_t v = 0; v < occurrence.size(); ++v) {
        const Glucose::Literal positive = Glucose::makeLiteral(soft_.solverVariableOf[v]);
        if (entryOfLiteral_[static_cast<size_t>(positive)] >= 0 ||
            entryOfLiteral_[static_cast<size_t>(Glucose::negate(positive))] >= 0 || occurrence[v] <= most)
            continue;
        most = occurrence[v];
        symmetryVariable_ = static_cast<int32_t>(v);
        symmetryLiteral_ = positive;
    }
}

void CoreGuidedPhase::setPhasesFrom(const BitVector& assignment) {
    if (symmetryVariable_ < 0 || assignment[static_cast<size_t>(symmetryVariable_)]) {
        soft_.setPhases(instance_, assignment, solver_);
        return;
    }
    // The complement costs the same and agrees with the assumption.
    phaseSource_ = assignment;
    for (size_t v = 0; v < phaseSource_.size(); ++v) phaseSource_.flip(v);
    soft_.setPhases(instance_, phaseSource_, solver_);
}
