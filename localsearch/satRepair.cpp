// Repair of a stalled search through the CDCL solver (CdclRepair.hpp).
//
// When the search has stalled for maxStepsPerturbToSat iterations, the
// perturbation asks the CDCL solver for a model of the hard clauses together
// with a few unsatisfied soft clauses, picked by the weighted random choice
// of the random walk, and moves the search there by ordinary flips.

#include <string>

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunState.hpp"

void SrSolver::repairThroughSat() {
    iterationsWithoutImprovement = 0;
    if (!cdclRepair.attached(numVars())) cdclRepair.attach(instance.internalToOriginal, numVars());

    const int64_t draws = 1 + int64_t{geometricDraw(searchRng, geomParameter)};
    repairSelection.clear();
    for (int64_t d = 0; d < draws; ++d) {
        const uint32_t c = pickUnsatClause();
        if (c == kNoClause || isHard(c)) continue;
        bool chosen = false;
        for (const uint32_t s : repairSelection) chosen = chosen || s == c;
        if (!chosen) repairSelection.push_back(c);
    }
    if (verbose) logInfo(std::to_string(repairSelection.size()));

    bool solved = false;
    if (!repairSelection.empty()) {
        repairSpans.clear();
        for (const uint32_t c : repairSelection) repairSpans.push_back({literalsBegin(c), literalsEnd(c)});
        solved = cdclRepair.solve(repairSpans, currentAssignment, iterLimitGlucose, verbose);
    }
    if (verbose) logInfo(std::string("satsolver perturb solved=") + (solved ? "1" : "0"));

    if (solved) {
        const BitVector& model = cdclRepair.satModel;
        for (uint32_t v = 0; v < model.size(); ++v)
            if (model[v] != currentAssignment[v]) flipVariable(v, true);
    }

    // A model cheaper than the best is reported at once. The search need
    // not record it: the improvement phase that follows never lowers the
    // objective (a step that would is undone), and the end of this iteration
    // records the result as the new best, so the run ends with an assignment
    // at least this good.
    if (solved && (evaluationOutput || improvementsWatched()) && objective > bestObjective && hardClausesAllSatisfied())
        reportImprovedCost(printedGap(objective));
}
