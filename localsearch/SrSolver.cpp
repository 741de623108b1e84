// Construction of the search state: the parameters, the generator seed, the
// all-false assignment and the flat copies of the hot instance data.

#include "localsearch/SrSolver.hpp"

#include <algorithm>
#include <cassert>
#include <utility>

#include "localsearch/Random.hpp"

SrSolver::SrSolver(const MaxSatInstance& sourceInstance, const SearchParameters& parameters,
                   Glucose::Solver* satSolverIn, MaxSatInstance* satInstanceIn)
    : SrSolver(&sourceInstance, nullptr, parameters, satSolverIn, satInstanceIn) {}

SrSolver::SrSolver(MaxSatInstance&& sourceInstance, const SearchParameters& parameters,
                   Glucose::Solver* satSolverIn, MaxSatInstance* satInstanceIn)
    : SrSolver(nullptr, std::make_unique<const MaxSatInstance>(std::move(sourceInstance)), parameters, satSolverIn,
               satInstanceIn) {}

SrSolver::SrSolver(const MaxSatInstance* borrowed, std::unique_ptr<const MaxSatInstance> owned,
                   const SearchParameters& parameters, Glucose::Solver* satSolverIn, MaxSatInstance* satInstanceIn)
    : ownedInstance(std::move(owned)),
      instance(borrowed != nullptr ? *borrowed : *ownedInstance),
      searchFeatures(instance.searchFeatures),
      maxIterations(parameters.maxIterations),
      timeoutSeconds(parameters.timeoutSeconds),
      geomParameter(parameters.geomParameter),
      maxStepsWorse(parameters.maxStepsWorse),
      maxRandomClauses(parameters.maxRandomClauses),
      innerMaxIterations(parameters.innerMaxIterations),
      perturbToWeights(parameters.perturbToWeights),
      autoParamOff(parameters.autoParamOff),
      maxStepsPerturbToSat(parameters.maxStepsPerturbToSat),
      iterLimitGlucose(parameters.iterLimitGlucose),
      approxTimeFactor(parameters.approxTimeFactor),
      searchRng(lehmerStateFromSeed(parameters.seed)),
      cdclRepair(satSolverIn, satInstanceIn),
      seed(parameters.seed),
      verbose(parameters.verbose),
      veryVerbose(parameters.veryVerbose),
      evaluationOutput(parameters.evaluationOutput) {
    const uint32_t nVars = numVars();
    const uint32_t nClauses = numClauses();
    assert(instance.clauses.size() == nClauses);
    assert(instance.occurrences.size() <= nVars);

    currentAssignment.assign(nVars, false);
    inUnsatQueue.assign(nClauses, false);
    // Every clause can wait at once (invariant 3).
    unsatQueue.reserve(nClauses);
    flippedInStep.assign(nVars, false);
    rejectedInStep.resetUniverse(nVars);
    walkFlipped.resetUniverse(nVars);
    changedSinceAcceptedSet.resetUniverse(nVars);
    changedSinceBestSet.resetUniverse(nVars);
    unsatCandidates.resetUniverse(nClauses);

    clauseWeights = instance.clauses.weights();
    const uint64_t literalTotal = instance.clauses.literalTotal();
    clauseLiteralStart = instance.clauses.starts();
    if (clauseLiteralStart.empty()) clauseLiteralStart = {&emptyClauseStart, 1};
    assert(clauseLiteralStart.size() == size_t{nClauses} + 1 && clauseLiteralStart.back() == literalTotal);

    // The 64-bit difference between the instance's total and the wrapped
    // clause sum is the weight of the dropped clauses (exact while that weight
    // is below 2^64; 0 when the instance holds every clause it counts).
    uint64_t wrappedClauseSum = 0;
    WideWeight softWeightSum = 0;
    for (uint32_t k = 0; k < nClauses; ++k) {
        const uint64_t weight = clauseWeights[k];
        searchTotalWeight += weight;
        wrappedClauseSum += weight;
        if (clauseLiteralStart[k + 1] > clauseLiteralStart[k]) satisfiableWeight += weight;
        if (weight != instance.topWeight) softWeightSum += weight;
    }
    hardWeightDominates = softWeightSum < WideWeight{instance.topWeight};
    searchTotalWeight += instance.totalWeight - wrappedClauseSum;
    clauseLiterals.reserve(literalTotal);
    for (const ClauseView clause : instance.clauses)
        clauseLiterals.insert(clauseLiterals.end(), clause.literals.begin(), clause.literals.end());

    // The lists lie in the instance's table in this order already, and so do
    // their offsets when the table has a list for every variable. Variables
    // past its lists (declared but never used) otherwise get empty ranges in
    // offsets of the search's own.
    occurrenceEntries = instance.occurrences.entries();
    const std::span<const uint32_t> instanceStarts = instance.occurrences.starts();
    assert(instanceStarts.empty() || instanceStarts.front() == 0);
    if (!instanceStarts.empty() && instance.occurrences.size() == nVars) {
        occurrenceStart = instanceStarts;
    } else {
        ownOccurrenceStarts.assign(instanceStarts.begin(), instanceStarts.end());
        if (ownOccurrenceStarts.empty()) ownOccurrenceStarts.push_back(0);
        ownOccurrenceStarts.resize(static_cast<size_t>(nVars) + 1, ownOccurrenceStarts.back());
        occurrenceStart = ownOccurrenceStarts;
    }
    const uint64_t total = occurrenceStart[nVars];
    assert(occurrenceEntries.size() == total);

    // A clause's entries in a list are adjacent, so a repeated clause shows
    // as two neighbours naming the same clause.
    repeatsClause.assign(nVars, false);
    for (uint32_t v = 0; v < nVars; ++v)
        for (uint64_t e = uint64_t{occurrenceStart[v]} + 1; e < occurrenceStart[v + 1]; ++e)
            if (occurrenceClause(occurrenceEntries[e]) == occurrenceClause(occurrenceEntries[e - 1])) {
                repeatsClause.set(v, true);
                break;
            }

    // Counts, weights, occurrence entries, literals and both offset tables,
    // against a cache share of 1 MiB.
    const uint64_t hotBytes = uint64_t{nClauses} * (4 + instance.clauses.weightIndexBytes() + 4) + total * 4 + literalTotal * 4 + uint64_t{nVars} * 4;
    prefetchPays = hotBytes > (uint64_t{1} << 20);
}

// The work-based clock: approxTimeFactor * 10000 clause visits count as one
// millisecond. Option approxtime may be 0, which makes the quotient infinite
// (or undefined with no visits); the conversion saturates instead of
// overflowing.
int32_t SrSolver::approximateSeconds() const {
    const double seconds = static_cast<double>(clauseVisits) / (approxTimeFactor * 10000.0) / 1000.0;
    if (!(seconds >= 0.0)) return 0;
    if (seconds >= 2147483647.0) return 2147483647;
    return static_cast<int32_t>(seconds);
}

SrSolver::~SrSolver() = default;
