// Complement symmetry: which instances it recognises (a table of small
// fixtures, one fault each), and the core-guided phase on random max-cut
// style instances against brute force: with the symmetry assumption every
// bound stays at most the optimum and the phase proves the optimum; the
// assumption is taken exactly when the instance is symmetric and the
// setting allows it.

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include "instance/SatInstanceLoader.hpp"
#include "run/RunState.hpp"
#include "satsearch/ComplementSymmetry.hpp"
#include "satsearch/CoreGuidedPhase.hpp"
#include "satsearch/RandomInstances.hpp"

namespace {

struct SymmetryCase {
    const char* name;
    std::vector<ClauseSpec> clauses;
    bool symmetric;
};

const std::vector<SymmetryCase>& symmetryCases() {
    static const std::vector<SymmetryCase> cases = {
        {"a max-cut triangle", {{3, {1, 2}}, {3, {-1, -2}}, {2, {2, 3}}, {2, {-2, -3}}, {5, {1, 3}}, {5, {-1, -3}}}, true},
        {"units both ways and a ternary pair", {{4, {1}}, {4, {-1}}, {1, {1, -2, 3}}, {1, {-1, 2, -3}}}, true},
        {"literal order does not matter", {{2, {2, 1}}, {2, {-1, -2}}}, true},
        {"one weight differs", {{3, {1, 2}}, {3, {-1, -2}}, {2, {2, 3}}, {1, {-2, -3}}}, false},
        {"a unit without its negation", {{1, {1, 2}}, {1, {-1, -2}}, {1, {1}}}, false},
        {"equal occurrence weights but other clauses", {{1, {1, 2}}, {1, {-1, 3}}, {1, {-2, -3}}, {1, {1, -2}}, {1, {-1, 2}}, {1, {-3, 3}}}, false},
        {"a clause twice, its negation once", {{1, {1, 2}}, {1, {1, 2}}, {1, {-1, -2}}, {1, {-1, -2}}, {1, {1, 2}}}, false},
        {"a symmetric hard clause", {{kTop, {1, 2}}, {kTop, {-1, -2}}, {1, {1}}, {1, {-1}}}, false},
    };
    return cases;
}

TEST(ComplementSymmetry, RecognisesExactlyTheSymmetricInstances) {
    for (const SymmetryCase& c : symmetryCases()) {
        const MaxSatInstance instance = buildInstance(3, kTop, c.clauses);
        EXPECT_EQ(complementSymmetric(instance), c.symmetric) << c.name;
    }
    // A fixed value breaks it: the result keeps that value.
    MaxSatInstance fixed = buildInstance(3, kTop, symmetryCases()[0].clauses);
    fixed.fixedValues[0] = 1;
    EXPECT_FALSE(complementSymmetric(fixed));
}

// Random weighted max-cut over `variables` vertices (a path, so every
// vertex occurs, and random chords), with some ternary clause pairs; with
// `breakIt` one clause loses its twin's weight.
MaxSatInstance randomCut(std::mt19937& random, int variables, uint64_t maxWeight, bool breakIt) {
    std::vector<ClauseSpec> clauses;
    auto pair = [&](std::vector<int> literals) {
        const uint64_t w = 1 + random() % maxWeight;
        clauses.push_back({w, literals});
        for (int& l : literals) l = -l;
        clauses.push_back({w, literals});
    };
    for (int v = 1; v < variables; ++v) pair({v, v + 1});
    for (int i = 0; i < variables; ++i) {
        const int a = 1 + static_cast<int>(random() % static_cast<unsigned>(variables));
        const int b = 1 + static_cast<int>(random() % static_cast<unsigned>(variables));
        if (a != b) pair({a, b});
    }
    for (int i = 0; i < 2; ++i) pair({1 + i, -(variables - i), random() % 2 ? 2 : -3});
    if (breakIt) clauses.back().weight += 1;
    return buildInstance(variables, kTop, clauses);
}

struct CutCase {
    const char* name;
    bool breakIt;       // one weight changed: not symmetric
    bool setting;       // CoreGuidedSettings::breakComplementSymmetry
    bool minimize;
};

TEST(ComplementSymmetry, ThePhaseProvesTheOptimumOfSymmetricInstances) {
    const CutCase cases[] = {
        {"symmetric, every technique", false, true, true},
        {"symmetric, without minimization", false, true, false},
        {"symmetric, the assumption switched off", false, false, true},
        {"one weight off", true, true, true},
    };
    for (const CutCase& c : cases) {
        std::mt19937 random(97);
        for (int round = 0; round < 24; ++round) {
            SCOPED_TRACE(std::string(c.name) + " instance " + std::to_string(round));
            const int variables = 4 + round % 9;
            const MaxSatInstance instance = randomCut(random, variables, round % 2 ? 9 : 1, c.breakIt);
            const uint64_t optimum = bruteForceOptimum(instance);
            ASSERT_NE(optimum, kNone);
            SatInstanceLoader loader("", instance);
            std::unique_ptr<Glucose::Solver> solver = createPlainSolver(loader, true);
            const SoftLiterals soft = buildSoftLiterals(instance, instance, *solver);
            CoreGuidedSettings settings;
            settings.breakComplementSymmetry = c.setting;
            settings.minimizeCores = c.minimize;
            CoreGuidedPhase phase(instance, soft, *solver, settings);
            EXPECT_EQ(phase.symmetryVariable() >= 0, c.setting && !c.breakIt);
            // From all false or all true: the start agrees with the
            // assumed variable in some rounds and not in the others.
            BitVector best(static_cast<size_t>(instance.nVars), round % 2 == 0);
            uint64_t cost = recount(instance, best);
            uint64_t lastBound = 0;
            testing::internal::CaptureStdout();
            for (int turn = 0; turn < 30 && !phase.provedOptimal(); ++turn) {
                BitVector improved;
                if (phase.takeTurn(best, improved)) {
                    const uint64_t improvedCost = recount(instance, improved);
                    EXPECT_LT(improvedCost, cost);
                    best = improved;
                    cost = improvedCost;
                }
                EXPECT_GE(phase.reportedLowerBound(), lastBound) << "the lower bound fell";
                EXPECT_LE(phase.reportedLowerBound(), optimum) << "a lower bound above the optimum";
                lastBound = phase.reportedLowerBound();
            }
            testing::internal::GetCapturedStdout();
            ASSERT_TRUE(phase.provedOptimal()) << "no proof; cost " << cost << ", optimum " << optimum;
            EXPECT_EQ(phase.reportedLowerBound(), optimum);
            EXPECT_EQ(cost, optimum);
        }
    }
    bestProvedOptimal.store(false);
}

}  // namespace
