// The constants of the weighting schemes per kind of instance: weighted or
// not (do the soft clauses all weigh the same), with or without hard
// clauses. They are the published defaults of the two schemes (NuWLS, Chu,
// Cai and Luo, AAAI 2023; SPB-MaxSAT, Zheng, Chen, Li and He, IJCAI 2024).

#include "localsearch/WeightingParameters.hpp"

WeightingConstants weightingConstantsFor(WeightingScheme scheme, bool weighted, bool hasHard,
                                         double averageSoftLength) {
    WeightingConstants k;
    if (scheme == WeightingScheme::Spb) {
        // One growth factor for all soft weights; no smoothing, no cap.
        k.hardIncrement = weighted ? 28 : 1;
        k.spbGrowth = weighted ? 1.001 : 1.00072;
        k.sampleCount = weighted ? 97 : 53;
        k.randomDecreasingProbability = weighted ? 0.036 : 0.079;
        k.randomWalkProbability = weighted ? 0.48 : 0.087;
        return k;
    }
    if (!hasHard) {
        if (weighted) {
            k.sampleCount = 22;
            k.softCap = 0;
            k.softSmoothProbability = 1e-3;
            k.softIncrement = 10;
            k.softAverage = 3000;
            k.randomDecreasingProbability = 0.036;
            k.randomWalkProbability = 0.48;
        } else {
            k.sampleCount = 94;
            k.fixedSoftWeight = 397;
            k.softCap = 550;
            k.softSmoothProbability = 0.002;
            k.softIncrement = 1;
            k.softAverage = 1000;
            k.randomDecreasingProbability = 0.079;
            k.randomWalkProbability = 0.087;
        }
        return k;
    }
    if (weighted) {
        const bool longSoft = averageSoftLength > 100;
        k.hardIncrement = longSoft ? 300 : 30;
        k.softIncrement = longSoft ? 100 : 10;
        k.hardSmoothProbability = 6.8e-5;
        k.softSmoothProbability = 9.9e-7;
        k.softCap = 200;
        k.sampleCount = 25;
        k.randomDecreasingProbability = 0.036;
        k.randomWalkProbability = 0.48;
        k.softAverage = 3000;
    } else {
        k.hardIncrement = 1;
        k.softIncrement = 1;
        k.hardSmoothProbability = 2e-4;
        k.softSmoothProbability = 6.6e-5;
        k.softCap = 183;
        k.sampleCount = 96;
        k.randomDecreasingProbability = 0.079;
        k.randomWalkProbability = 0.087;
        k.softAverage = 1000;
    }
    return k;
}
