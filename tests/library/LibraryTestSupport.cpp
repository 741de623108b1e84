/*
 * Builds small weighted instances and works out their costs without the solver, so that its
 * answers can be checked against a second source. bruteForceOptimum puts each assignment through
 * costOf, which also judges the models that the solver returns, and addTo hands the very same
 * instance to the solver. Weight 0 stands for a hard clause in the generator, the cost and the
 * hand-over alike, so a soft clause needs a weight of at least 1.
 */
#include "LibraryTestSupport.hpp"

std::optional<uint64_t> costOf(const TestInstance& instance, const std::vector<bool>& model) {
    uint64_t cost = 0;
    for (const TestClause& clause : instance.clauses) {
        bool satisfied = false;
        for (const int32_t literal : clause.literals) {
            const int32_t v = literal < 0 ? -literal : literal;
            // A variable past the end of the model counts as false, so a short or empty model is
            // still costed and never read out of bounds.
            const bool value = static_cast<size_t>(v) <= model.size() && model[static_cast<size_t>(v) - 1];
            if (value == (literal > 0)) satisfied = true;
        }
        if (satisfied) continue;
        if (clause.weight == 0) return std::nullopt;
        cost += clause.weight;
    }
    return cost;
}

std::optional<uint64_t> bruteForceOptimum(const TestInstance& instance) {
    std::optional<uint64_t> best;
    const uint32_t count = uint32_t{1} << instance.variables;
    std::vector<bool> model(static_cast<size_t>(instance.variables));
    // Bit v of `bits` is the value of variable v + 1: with 3 variables, bits = 5 makes 1 and 3
    // true and 2 false.
    for (uint32_t bits = 0; bits < count; ++bits) {
        for (int32_t v = 0; v < instance.variables; ++v) model[static_cast<size_t>(v)] = (bits >> v) & 1;
        const std::optional<uint64_t> cost = costOf(instance, model);
        if (cost && (!best || *cost < *best)) best = cost;
    }
    return best;
}

TestInstance randomInstance(std::mt19937& random, int32_t variables, int hardClauses, int softClauses,
                            uint64_t maxWeight) {
    TestInstance instance;
    instance.variables = variables;
    std::uniform_int_distribution<int32_t> variable(1, variables);
    std::uniform_int_distribution<int> length(1, 3);
    std::uniform_int_distribution<uint64_t> weight(1, maxWeight);
    for (int k = 0; k < hardClauses + softClauses; ++k) {
        TestClause clause;
        // Hard clauses of two or three literals, so that most sets of them
        // can be satisfied.
        const int n = k < hardClauses ? 1 + length(random) % 2 + 1 : length(random);
        for (int i = 0; i < n; ++i) clause.literals.push_back(random() % 2 ? variable(random) : -variable(random));
        clause.weight = k < hardClauses ? 0 : weight(random);
        instance.clauses.push_back(clause);
    }
    return instance;
}

void addTo(anymaxsat::Solver& solver, const TestInstance& instance) {
    for (const TestClause& clause : instance.clauses) {
        if (clause.weight == 0)
            solver.add_hard(clause.literals);
        else
            solver.add_soft(clause.literals, clause.weight);
    }
}
