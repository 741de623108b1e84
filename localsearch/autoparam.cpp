// Automatic parameters: a fixed decision list over static instance features
// (at the first iteration) and over the search's own statistics (after 200
// and 1000 iterations). At 200, 1000 and 10000 iterations the statistics are
// also stored in the instance's searchFeatures slots (1-5, 6-10, 11-15).
//
// Unweighted instances get one-flip walks (geom 1.0), the first unsatisfied
// clause hit, and early, short repairs. Weighted instances take the heaviest
// of up to 10 hits, depending on the number of soft clauses, count work with
// a larger time factor, and use short improvement steps when there are many
// soft clauses or many improving steps.

#include <algorithm>

#include "localsearch/SrSolver.hpp"

namespace {

void storeSnapshot(const SrSolver& solver, std::array<uint32_t, 16>& slots, size_t first) {
    slots[first + 0] = static_cast<uint32_t>(solver.improvedSteps);
    slots[first + 1] = static_cast<uint32_t>(solver.bestUpdates);
    slots[first + 2] = static_cast<uint32_t>(solver.notImprovedSteps);
    slots[first + 3] = static_cast<uint32_t>(solver.alsoWorseFlips);
    slots[first + 4] = static_cast<uint32_t>(solver.onlyImproveFlips);
}

}  // namespace

void SrSolver::applyAutoParameters() {
    const bool weighted = instance.isWeighted;
    switch (iteration) {
        case 0:
            if (!weighted) {
                perturbToWeights = 1;
                maxStepsPerturbToSat = 100;
                iterLimitGlucose = 20;
                geomParameter = 1.0;
            } else {
                geomParameter = 0.75;
                maxStepsPerturbToSat = 500;
                iterLimitGlucose = 20;
                perturbToWeights = static_cast<int32_t>(std::clamp<uint32_t>(instance.numSoftClauses / 10, 1, 10));
                approxTimeFactor = 10;
                if (instance.numSoftClauses > 4999) innerMaxIterations = 10;
            }
            break;
        case 200:
            storeSnapshot(*this, searchFeatures, 1);
            if (weighted && static_cast<uint32_t>(improvedSteps) > 999) innerMaxIterations = 10;
            break;
        case 1000:
            storeSnapshot(*this, searchFeatures, 6);
            if (weighted) maxStepsWorse = static_cast<uint32_t>(bestUpdates) <= 59 ? 1000 : 10000;
            break;
        case 10000:
            storeSnapshot(*this, searchFeatures, 11);
            break;
        default:
            break;
    }
}
