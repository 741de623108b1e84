#pragma once
// The settings of a run of the weighting search (filled by the pipeline from
// the command-line options) and the constants of its weighting schemes,
// chosen per kind of instance (weightingConstants.cpp).

#include <cstdint>

enum class WeightingScheme : int32_t {
    NuWls = 0,  // separate hard and soft updates, soft weights normalised and capped
    Spb = 1,    // soft clauses as one constraint whose weights grow geometrically
};

struct WeightingSettings {
    WeightingScheme scheme = WeightingScheme::Spb;  // weighting: the scheme
    uint64_t maxFlips = UINT64_MAX;       // maxit: flip limit over all rounds
    int32_t timeoutSeconds = 2147483647;  // timeout: seconds since program start
    int32_t seed = 0;                     // seed: the search's generator
    int32_t repairRestartLimit = 500;     // iterLimitGlucose: restart limit of a repair solve
    // Flips without any assignment that satisfies every hard clause after
    // which the CDCL repair is called (0: never).
    uint64_t repairFlips = 2000000;
    // restartflips: flips without a new best after which SPB restarts
    // from the best assignment with fresh weights (0: never; NuWLS never
    // restarts).
    uint64_t restartFlips = 5000000;
    bool verbose = false;                 // verbose: a line per repair
    // The search may read the instance's clause and occurrence arrays in
    // place of a copy (WeightingSolver.hpp): the caller keeps the instance
    // alive and unchanged for as long as the search runs.
    bool shareInstanceArrays = false;
    // NuWLS: soft clauses that labelling wrapped are searched as themselves
    // (LabelFolding.hpp).
    bool foldLabels = true;
};

// The constants of one scheme on one kind of instance. The names follow
// the description of the schemes: h_inc, s_inc, h_sp, s_sp, delta, t,
// rdprob, rwprob.
struct WeightingConstants {
    int64_t hardIncrement = 1;         // h_inc: gain of a falsified hard clause
    int64_t softIncrement = 1;         // s_inc: gain (and smoothing loss) of a soft clause
    double hardSmoothProbability = 0;  // h_sp: NuWLS smoothing of the hard weights
    double softSmoothProbability = 0;  // s_sp: NuWLS smoothing of the soft weights
    int64_t softCap = 0;               // delta: NuWLS soft weights stay below w_init + delta
    int32_t sampleCount = 25;          // t: variables sampled by the best-from-multiple-selections rule
    double randomDecreasingProbability = 0;  // rdprob: a random decreasing variable instead of BMS
    double randomWalkProbability = 0;        // rwprob: a random variable of the chosen clause
    double softAverage = 1;            // NuWLS: average initial soft weight after normalisation
    int64_t fixedSoftWeight = 0;       // NuWLS without hard clauses, unweighted: this initial weight
    double spbGrowth = 1.001;          // SPB: factor r of the geometric soft growth
    int64_t spbBaseUnit = 1000;        // SPB: integer weight of a soft clause of average weight
};

WeightingConstants weightingConstantsFor(WeightingScheme scheme, bool weighted, bool hasHard,
                                         double averageSoftLength);
