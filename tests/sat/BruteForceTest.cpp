// The solver against exhaustive enumeration on many small random formulas,
// with and without assumptions, in both modes of operation (incremental or
// not) and both configurations (cdclMode 0 and 1), reusing each solver
// across calls as the rest of the system does.

#include "TestFormulas.hpp"

#include <gtest/gtest.h>

#include <random>
#include <string>

using namespace Glucose;
using satTest::Formula;

namespace {

// A clause as two bit masks over at most 32 variables.
struct MaskClause {
    // Bit v stands for variable v, so a clause can be tested against a whole assignment with two
    // AND operations instead of a loop over its literals.
    uint32_t positive = 0;
    uint32_t negative = 0;
};

std::vector<MaskClause> toMasks(const Formula& f) {
    std::vector<MaskClause> masks;
    for (const auto& clause : f) {
        MaskClause m;
        // The sign picks the mask and the variable picks the bit: x0 or not x2 becomes positive 1
        // and negative 4. Repeated literals merge, and an empty clause keeps both masks 0, which
        // no assignment can satisfy.
        for (Literal l : clause) (isNegated(l) ? m.negative : m.positive) |= 1u << variableOf(l);
        masks.push_back(m);
    }
    return masks;
}

// Whether some assignment satisfies every clause and agrees with the
// literals in `fixed`.
bool bruteForceSatisfiable(const std::vector<MaskClause>& clauses, int32_t variables,
                           const std::vector<Literal>& fixed) {
    // fixedMask marks the variables that are pinned, fixedValue the ones pinned to true. Since
    // fixedValue stays a subset of fixedMask, one masked comparison checks all fixed literals at
    // once.
    uint32_t fixedMask = 0;
    uint32_t fixedValue = 0;
    for (Literal l : fixed) {
        const uint32_t bit = 1u << variableOf(l);
        // A repeated literal is harmless, but a variable asked to be both true and false leaves
        // nothing to enumerate. This matters because checkFormula draws assumptions at random and
        // can produce such pairs.
        if ((fixedMask & bit) && ((fixedValue & bit) != 0) == isNegated(l)) return false;
        fixedMask |= bit;
        if (!isNegated(l)) fixedValue |= bit;
    }
    // The shift needs fewer than 32 variables. The tests here pass at most 18, which is 262144
    // assignments per call.
    const uint32_t count = 1u << variables;
    for (uint32_t a = 0; a < count; ++a) {
        // With x0 fixed true and x2 fixed false, fixedMask is 5 and fixedValue is 1: assignment 3
        // gives 3 & 5 = 1 and is tried, assignment 7 gives 5 and is skipped.
        if ((a & fixedMask) != fixedValue) continue;
        bool all = true;
        for (const MaskClause& c : clauses) {
            // A clause fails only if no positive literal is true and no negative one is
            // false-valued. For positive 1 and negative 4, assignment 4 leaves both parts 0 and
            // falsifies the clause.
            if (((a & c.positive) | (~a & c.negative)) == 0) {
                all = false;
                break;
            }
        }
        if (all) return true;
    }
    return false;
}

bool modelSatisfies(const Solver& solver, const Formula& f, const std::vector<Literal>& assumptions) {
    const auto isTrueInModel = [&](Literal l) {
        // A variable left without a truth value matches neither constant, so both of its literals
        // count as untrue and a partial model cannot pass by accident.
        return solver.modelValues[variableOf(l)] == (isNegated(l) ? truthFalse : truthTrue);
    };
    for (const auto& clause : f) {
        bool satisfied = false;
        for (Literal l : clause) satisfied = satisfied || isTrueInModel(l);
        if (!satisfied) return false;
    }
    for (Literal a : assumptions)
        if (!isTrueInModel(a)) return false;
    return true;
}

// Sums over all formulas of one parameter variant. ParameterVariants reads them to show that the
// mechanisms it means to test really ran.
struct SearchWork {
    uint64_t reductions = 0;
    uint64_t compactions = 0;
    uint64_t modeSwitches = 0;
    uint64_t rephases = 0;
    uint64_t vivifications = 0;
};

// Configuration 1 with schedules shrunk so that mode switches, rephasing
// (walks included), tier reductions and vivification all happen within
// searches of a few dozen conflicts.
void shrinkModeSchedules(Solver& solver) {
    // Each interval is set together with the conflict count at which its event is next due. The
    // constructor has already filled in those due points, so changing an interval alone would
    // leave the first event at its old, later time.
    solver.modes.firstModeLength = 3;
    solver.modes.switchAt = 3;
    solver.modes.rephaseInterval = 2;
    solver.modes.rephaseAt = 2;
    solver.modes.reduceInterval = 4;
    solver.modes.reduceAt = 4;
    solver.modes.reluctantBase = 2;
    solver.modes.problemVivifyEvery = 1;
    solver.modes.vivifyShare = 1.0;
}

// Checks six calls on one solver; adds the solver's reductions and
// compactions to `work`. `adjust` may change the solver after construction.
void checkFormula(const Formula& f, int32_t variables, int incremental, std::mt19937& rng,
                  const SolverParameters& parameters = solverParameters, SearchWork* work = nullptr,
                  void (*adjust)(Solver&) = nullptr) {
    Solver solver(parameters);
    // This runs before the formula is loaded, so an adjustment can change schedules but finds no
    // variables yet.
    if (adjust != nullptr) adjust(solver);
    solver.silentRun = true;
    solver.incrementalMode = incremental;
    satTest::load(solver, variables, f);
    const std::vector<MaskClause> masks = toMasks(f);

    // Without assumptions first, then a few assumption sets on the same
    // solver. An unsatisfiable formula stays unsatisfiable for every call.
    const bool satisfiable = bruteForceSatisfiable(masks, variables, {});
    std::uniform_int_distribution<int32_t> pickVariable(0, variables - 1);
    std::uniform_int_distribution<int32_t> pickCount(1, 5);
    for (int call = 0; call < 6; ++call) {
        std::vector<Literal> assumptions;
        if (call > 0) {
            const int32_t n = pickCount(rng);
            // Variables are drawn with replacement, so a set may hold duplicates or contradictory
            // literals. The two arguments both draw from rng in an order the language leaves open,
            // so a seed repeats a run exactly only with the same compiler.
            for (int32_t i = 0; i < n; ++i)
                assumptions.push_back(makeLiteral(pickVariable(rng), (rng() & 1) != 0));
        }
        // The counters are read before the sixth solve, so they cover the first five calls.
        // Reading them once per solver avoids adding the same running totals repeatedly.
        if (work != nullptr && call == 5) {
            work->reductions += solver.statisticsCounters[Statistic::reductions];
            work->compactions += solver.statisticsCounters[Statistic::compactions];
            work->modeSwitches += solver.modes.switches;
            work->rephases += solver.modes.rephases;
            work->vivifications += solver.modes.vivifications;
        }
        const bool expected = satisfiable && bruteForceSatisfiable(masks, variables, assumptions);
        const TruthValue result = solveWithAssumptionList(solver, assumptions);
        // Checked first because the next line only asks whether the result is true: an undecided
        // result would otherwise pass as a correct unsatisfiable answer.
        ASSERT_NE(result, truthUndefined);
        ASSERT_EQ(result == truthTrue, expected) << "call " << call;
        // The next iteration reuses this solver, so no decision of this call may remain on the
        // trail.
        ASSERT_EQ(solver.decisionLevel(), 0);
        if (result == truthTrue) {
            // modelSatisfies indexes the model by variable, so its size has to be right before it
            // is called.
            ASSERT_EQ(solver.modelValues.size(), variables);
            ASSERT_TRUE(modelSatisfies(solver, f, assumptions)) << "call " << call;
            ASSERT_TRUE(solver.failedAssumptions.empty());
            continue;
        }
        ASSERT_TRUE(solver.modelValues.empty());
        // Here the clauses alone are contradictory, so no assumption is to blame and the failed
        // set is not examined.
        if (!satisfiable) {
            ASSERT_FALSE(solver.consistent) << "an unsatisfiable formula makes the solver inconsistent";
            continue;
        }
        // Failed assumptions: negations of assumptions, and the assumptions
        // they stand for are already inconsistent with the clauses.
        ASSERT_TRUE(solver.consistent);
        // The clauses are satisfiable on their own, so an unsatisfiable answer must name at least
        // one assumption.
        ASSERT_FALSE(solver.failedAssumptions.empty());
        std::vector<Literal> core;
        for (Literal failed : solver.failedAssumptions) {
            bool found = false;
            for (Literal a : assumptions) found = found || a == negate(failed);
            ASSERT_TRUE(found) << "failed literal " << dimacsOf(failed) << " is not a negated assumption";
            core.push_back(negate(failed));
        }
        // The core need not be minimal; it only has to contradict the clauses by itself. Leaving
        // out a needed assumption would make the enumeration find a model.
        ASSERT_FALSE(bruteForceSatisfiable(masks, variables, core)) << "the core is satisfiable";
    }
}

}  // namespace

TEST(BruteForce, Random3SatNearThreshold) {
    for (int32_t mode : {0, 1}) {
        SolverParameters parameters;
        parameters.cdclMode = mode;
        for (int incremental : {0, 1}) {
            // Reseeding here gives both configurations the same formulas and assumptions, because
            // the draws in checkFormula do not depend on the solver's answers. The two incremental
            // settings use different seeds.
            std::mt19937 rng(20240607u + static_cast<uint32_t>(incremental));
            for (int formula = 0; formula < 150; ++formula) {
                // Sizes repeat every 9 formulas and ratios every 10, so the first 90 cover every
                // pairing. Formula 13 has 14 variables at ratio 4.1, hence 57 clauses.
                const int32_t variables = 10 + formula % 9;  // 10 .. 18
                // Ratios around the 3-SAT threshold 4.26: both answers occur.
                const int32_t clauses = static_cast<int32_t>(variables * (3.8 + 0.1 * (formula % 10)));
                const Formula f = satTest::randomFormula(rng, variables, clauses);
                SCOPED_TRACE(testing::Message() << "configuration " << mode << " incremental " << incremental
                                                << " formula " << formula);
                checkFormula(f, variables, incremental, rng, parameters, nullptr,
                             mode == 1 && formula % 2 == 0 ? shrinkModeSchedules : nullptr);
                // A failed ASSERT only leaves checkFormula, so the loop must stop itself.
                if (HasFatalFailure()) return;
            }
        }
    }
}

TEST(BruteForce, MixedClauseLengths) {
    // Units, binaries and long clauses together exercise level-0 facts,
    // the binary watch table and the long watches in one search.
    for (int32_t mode : {0, 1}) {
    SolverParameters parameters;
    parameters.cdclMode = mode;
    std::mt19937 rng(777u);
    for (int formula = 0; formula < 120; ++formula) {
        const int32_t variables = 12 + formula % 7;
        Formula f;
        for (int32_t k : {1, 2, 2, 4, 5}) {
            // Units number 0 to 2, as more would soon fix or contradict everything; each other
            // entry adds one clause per variable, and length 2 is listed twice. Formula 0 thus
            // gets 48 clauses here and 24 more below.
            const int32_t count = k == 1 ? formula % 3 : variables;
            Formula part = satTest::randomFormula(rng, variables, count, k);
            f.insert(f.end(), part.begin(), part.end());
        }
        Formula threes = satTest::randomFormula(rng, variables, variables * 2);
        f.insert(f.end(), threes.begin(), threes.end());
        SCOPED_TRACE(testing::Message() << "configuration " << mode << " formula " << formula);
        checkFormula(f, variables, formula % 2, rng, parameters, nullptr, mode == 1 ? shrinkModeSchedules : nullptr);
        if (HasFatalFailure()) return;
    }
    }
}

TEST(BruteForce, PigeonholeIsUnsatisfiable) {
    // The answer is known from the pigeonhole principle, so these cases need no enumeration and
    // may exceed its variable limit.
    for (int32_t pigeons : {3, 5, 7}) {
        int32_t variables = 0;
        const Formula f = satTest::pigeonhole(pigeons, variables);
        Solver solver;
        solver.silentRun = true;
        satTest::load(solver, variables, f);
        EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse) << pigeons << " pigeons";
        EXPECT_FALSE(solver.consistent);
        EXPECT_EQ(solver.solveWithAssumptions(true, false), truthFalse) << "stays unsatisfiable";
    }
    // With as many holes as pigeons the formula is satisfiable.
    int32_t variables = 0;
    Formula f = satTest::pigeonhole(6, variables);  // 6 pigeons, 5 holes
    // This relies on the generator placing pigeon 0's clause first. The five remaining pigeons
    // then fit into the five holes.
    f.erase(f.begin());                             // pigeon 0 may stay out
    Solver solver;
    solver.silentRun = true;
    satTest::load(solver, variables, f);
    EXPECT_EQ(solver.solveWithAssumptions(true, false), truthTrue);
}

// Every non-default strategy on the same kind of formulas. Small reduction
// intervals make reductions and compactions happen within tiny searches.
TEST(BruteForce, ParameterVariants) {
    struct Variant {
        const char* name;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*apply)(SolverParameters&);
    };
    const Variant variants[] = {
        {"frequent reduction", [](SolverParameters& p) { p.firstReduceAt = 8; p.reduceIncrement = 2; p.wasteFraction = 0.01; }},
        {"chanseok", [](SolverParameters& p) { p.chanseokMode = true; p.glucoseReduction = false; p.firstReduceAt = 6; p.permanentLbdBound = 2; }},
        {"luby", [](SolverParameters& p) { p.useLubyRestarts = true; p.lubyFactor = 2; }},
        {"random decisions and phases", [](SolverParameters& p) { p.randomDecisionFrequency = 0.3; p.phaseRestart = 1; p.randomInitialActivity = true; }},
        {"fixed random phase", [](SolverParameters& p) { p.fixedRandomPhase = true; p.forceUnsatPhase = false; }},
        {"no minimisation", [](SolverParameters& p) { p.minimizationMode = 0; p.savedPhaseMode = 0; }},
        {"basic minimisation", [](SolverParameters& p) { p.minimizationMode = 1; p.savedPhaseMode = 1; }},
        {"short windows", [](SolverParameters& p) { p.lbdWindowSize = 10; p.trailWindowSize = 10; p.forceRestartFactor = 0.2; }},
        {"configuration 1", [](SolverParameters& p) { p.cdclMode = 1; }},
        {"configuration 1, short schedules", [](SolverParameters& p) { p.cdclMode = 1; p.wasteFraction = 0.01; }},
    };
    for (const Variant& variant : variants) {
        SolverParameters parameters;
        variant.apply(parameters);
        // Every variant starts from the same seed and so meets the same 40 formulas and assumption
        // sets.
        std::mt19937 rng(99u);
        SearchWork work;
        for (int formula = 0; formula < 40; ++formula) {
            const int32_t variables = 14 + formula % 5;
            const int32_t clauses = static_cast<int32_t>(variables * (4.0 + 0.1 * (formula % 6)));
            const Formula f = satTest::randomFormula(rng, variables, clauses);
            SCOPED_TRACE(testing::Message() << variant.name << " formula " << formula);
            // The name doubles as a key here and in the checks after the loop: renaming the table
            // entry alone would silently drop both the short schedules and those checks.
            const bool shrunk = std::string(variant.name) == "configuration 1, short schedules";
            checkFormula(f, variables, formula % 2, rng, parameters, &work,
                         shrunk ? shrinkModeSchedules : nullptr);
            if (HasFatalFailure()) return;
        }
        // Correct answers alone would not show that the shortened schedules took effect, so the
        // totals over the 40 solvers must show each mechanism at work.
        if (std::string(variant.name) == "configuration 1, short schedules") {
            EXPECT_GT(work.reductions, 0u);
            EXPECT_GT(work.compactions, 0u);
            EXPECT_GT(work.modeSwitches, 0u);
            EXPECT_GT(work.rephases, 4u) << "the cycle reaches a walk";
            EXPECT_GT(work.vivifications, 0u);
        }
        if (std::string(variant.name) == "frequent reduction") {
            EXPECT_GT(work.reductions, 0u);
            EXPECT_GT(work.compactions, 0u);
        }
        if (std::string(variant.name) == "chanseok") {
            EXPECT_GT(work.reductions, 0u);
        }
    }
}
