// The IPAMIR functions against brute force: random sequences of hard
// clauses, soft literals, weight changes, assumptions and solves on a few
// variables, every solve checked for its return code, val_obj, val_lit and
// the state it leaves; the clauses kept from solve to solve, each of which
// the hard clauses alone must imply; then the documented errors.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

#include "api/IpamirLearntClauses.hpp"
#include "ipamir.h"

namespace {

// What the test itself knows of the solver's instance.
struct Mirror {
    std::vector<std::vector<int32_t>> hard;
    std::map<int32_t, uint64_t> soft;  // literal -> weight (0: removed)
    std::set<int32_t> variables;       // that occur anywhere
    int32_t count = 0;

    bool holds(const std::vector<bool>& model, int32_t literal) const {
        const bool value = model[static_cast<size_t>(literal < 0 ? -literal : literal)];
        return literal > 0 ? value : !value;
    }
    // The cost of `model` (index = variable) under `assumptions`, or nothing.
    std::optional<uint64_t> costOf(const std::vector<bool>& model, const std::vector<int32_t>& assumptions) const {
        for (const auto& clause : hard) {
            bool satisfied = false;
            for (const int32_t literal : clause) satisfied = satisfied || holds(model, literal);
            if (!satisfied) return std::nullopt;
        }
        for (const int32_t literal : assumptions)
            if (!holds(model, literal)) return std::nullopt;
        uint64_t cost = 0;
        for (const auto& [literal, weight] : soft)
            if (holds(model, literal)) cost += weight;
        return cost;
    }
    std::optional<uint64_t> optimum(const std::vector<int32_t>& assumptions) const {
        std::optional<uint64_t> best;
        std::vector<bool> model(static_cast<size_t>(count) + 1);
        for (uint32_t bits = 0; bits < (uint32_t{1} << count); ++bits) {
            for (int32_t v = 1; v <= count; ++v) model[static_cast<size_t>(v)] = (bits >> (v - 1)) & 1;
            const auto cost = costOf(model, assumptions);
            if (cost && (!best || *cost < *best)) best = cost;
        }
        return best;
    }
};

TEST(Ipamir, RandomIncrementalSequencesAgainstBruteForce) {
    std::mt19937 random(17);
    for (int sequence = 0; sequence < 40; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        void* solver = ipamir_init();
        Mirror mirror;
        mirror.count = 6 + sequence % 3;
        std::uniform_int_distribution<int32_t> variable(1, mirror.count);
        const auto literal = [&] { return random() % 2 ? variable(random) : -variable(random); };
        for (int step = 0; step < 10; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            // Clauses, soft literals (some declared again with a new weight
            // or weight 0), assumptions.
            for (int k = static_cast<int>(random() % 3); k > 0; --k) {
                std::vector<int32_t> clause;
                for (int n = 2 + static_cast<int>(random() % 2); n > 0; --n) clause.push_back(literal());
                for (const int32_t l : clause) {
                    ipamir_add_hard(solver, l);
                    mirror.variables.insert(l < 0 ? -l : l);
                }
                ipamir_add_hard(solver, 0);
                mirror.hard.push_back(clause);
            }
            for (int k = static_cast<int>(random() % 4); k > 0; --k) {
                const int32_t l = literal();
                const uint64_t weight = random() % 5 == 0 ? 0 : 1 + random() % (step % 2 ? 9 : 1000000007);
                ipamir_add_soft_lit(solver, l, weight);
                mirror.soft[l] = weight;
                mirror.variables.insert(l < 0 ? -l : l);
            }
            std::vector<int32_t> assumptions;
            for (int k = static_cast<int>(random() % 3); k > 0; --k) {
                const int32_t l = literal();
                ipamir_assume(solver, l);
                assumptions.push_back(l);
                mirror.variables.insert(l < 0 ? -l : l);
            }
            const int code = ipamir_solve(solver);
            const std::optional<uint64_t> optimum = mirror.optimum(assumptions);
            if (!optimum) {
                ASSERT_EQ(code, 10);
                continue;
            }
            ASSERT_EQ(code, 30);
            EXPECT_EQ(ipamir_val_obj(solver), *optimum);
            std::vector<bool> model(static_cast<size_t>(mirror.count) + 1);
            for (int32_t v = 1; v <= mirror.count; ++v) {
                const int32_t value = ipamir_val_lit(solver, v);
                if (mirror.variables.count(v) == 0) {
                    EXPECT_EQ(value, 0) << "variable " << v << " occurs nowhere";
                    continue;
                }
                ASSERT_TRUE(value == v || value == -v) << value;
                EXPECT_EQ(ipamir_val_lit(solver, -v), value);  // the same literal, true either way
                model[static_cast<size_t>(v)] = value > 0;
            }
            EXPECT_EQ(mirror.costOf(model, assumptions), *optimum);
        }
        ipamir_release(solver);
    }
}

// Every assignment of the hard clauses satisfies every kept clause: a
// clause learnt under an assumption, or from a bound, that were kept as it
// is would cut off assignments that a later solve may need.
void expectKeptClausesImplied(void* solver, const Mirror& mirror) {
    std::vector<bool> model(static_cast<size_t>(mirror.count) + 1);
    const auto kept = ipamirKeptClauses(solver);
    for (uint32_t bits = 0; bits < (uint32_t{1} << mirror.count); ++bits) {
        for (int32_t v = 1; v <= mirror.count; ++v) model[static_cast<size_t>(v)] = (bits >> (v - 1)) & 1;
        if (!mirror.costOf(model, {})) continue;
        for (const auto& clause : kept) {
            bool satisfied = false;
            for (const int32_t l : clause) satisfied = satisfied || mirror.holds(model, l);
            ASSERT_TRUE(satisfied) << "a kept clause of " << clause.size() << " literals cuts off assignment "
                                   << bits;
        }
    }
}

// Sequences made to catch a kept clause that still depends on what an
// earlier solve assumed: each round solves under assumptions that force
// literals, raise the cost or refute the hard clauses, then solves again
// without them, on clause sets dense enough for the CDCL solver to learn
// units and binary clauses. Every answer is checked against brute force,
// and after every solve each kept clause against the hard clauses alone.
TEST(Ipamir, KeptClausesFollowFromTheHardClausesAlone) {
    std::mt19937 random(29);
    size_t keptSeen = 0, binarySeen = 0, givenSeen = 0, unsatisfiable = 0;
    for (int sequence = 0; sequence < 60; ++sequence) {
        SCOPED_TRACE("sequence " + std::to_string(sequence));
        void* solver = ipamir_init();
        Mirror mirror;
        mirror.count = 9 + sequence % 3;
        std::uniform_int_distribution<int32_t> variable(1, mirror.count);
        const auto literal = [&] { return random() % 2 ? variable(random) : -variable(random); };
        for (int32_t v = 1; v <= mirror.count; ++v) {
            const uint64_t weight = 1 + random() % 7;
            ipamir_add_soft_lit(solver, v, weight);
            mirror.soft[v] = weight;
            mirror.variables.insert(v);
        }
        for (int step = 0; step < 8; ++step) {
            SCOPED_TRACE("step " + std::to_string(step));
            for (int k = 2 * mirror.count / 3 + static_cast<int>(random() % 3); k > 0; --k) {
                std::vector<int32_t> clause;
                for (int n = 2 + static_cast<int>(random() % 2); n > 0; --n) clause.push_back(literal());
                for (const int32_t l : clause) ipamir_add_hard(solver, l);
                ipamir_add_hard(solver, 0);
                mirror.hard.push_back(clause);
            }
            if (!mirror.optimum({})) break;  // nothing is left to assume away
            if (step % 3 == 2) {
                // A weight changes: kept clauses hold whatever the weights.
                const int32_t v = variable(random);
                mirror.soft[v] = 1 + random() % 20;
                ipamir_add_soft_lit(solver, v, mirror.soft[v]);
            }
            std::vector<std::vector<int32_t>> rounds(2);
            for (int k = 1 + static_cast<int>(random() % 3); k > 0; --k) rounds[0].push_back(literal());
            for (const std::vector<int32_t>& assumptions : rounds) {
                for (const int32_t l : assumptions) ipamir_assume(solver, l);
                const int code = ipamir_solve(solver);
                const std::optional<uint64_t> optimum = mirror.optimum(assumptions);
                if (!optimum) {
                    ASSERT_EQ(code, 10);
                    ++unsatisfiable;
                } else {
                    ASSERT_EQ(code, 30);
                    EXPECT_EQ(ipamir_val_obj(solver), *optimum);
                    std::vector<bool> model(static_cast<size_t>(mirror.count) + 1);
                    for (int32_t v = 1; v <= mirror.count; ++v) model[static_cast<size_t>(v)] = ipamir_val_lit(solver, v) > 0;
                    EXPECT_EQ(mirror.costOf(model, assumptions), *optimum);
                }
                expectKeptClausesImplied(solver, mirror);
                for (const auto& clause : ipamirKeptClauses(solver)) {
                    ++keptSeen;
                    binarySeen += clause.size() == 2;
                }
                givenSeen += ipamirClausesGivenToLastSolve(solver);
            }
        }
        ipamir_release(solver);
    }
    // The sequences did keep clauses, binary ones among them, and hand them
    // on, and some solves were refuted under their assumptions.
    EXPECT_GT(keptSeen, binarySeen);
    EXPECT_GT(binarySeen, 0u);
    EXPECT_GT(givenSeen, 0u);
    EXPECT_GT(unsatisfiable, 0u);
}

TEST(Ipamir, KeptClausesCarryTheNegatedAssumptionsAndReachTheNextSolve) {
    using Clauses = std::vector<std::vector<int32_t>>;
    const auto contains = [](const Clauses& clauses, const std::vector<int32_t>& clause) {
        return std::find(clauses.begin(), clauses.end(), clause) != clauses.end();
    };
    void* solver = ipamir_init();
    // 3 -> 1 and 3 -> 2 -> 4, 1 or 5; every variable costs when true, 1 the
    // most.
    for (const std::vector<int32_t>& clause : Clauses{{-3, 1}, {-3, 2}, {-2, 4}, {1, 5}}) {
        for (const int32_t l : clause) ipamir_add_hard(solver, l);
        ipamir_add_hard(solver, 0);
    }
    for (int32_t v = 1; v <= 5; ++v) ipamir_add_soft_lit(solver, v, v == 1 ? 2 : 1);
    ipamir_assume(solver, 3);
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamir_val_obj(solver), 5u);
    // What the assumption forced is kept only as a consequence of it.
    const Clauses afterAssuming = ipamirKeptClauses(solver);
    EXPECT_TRUE(contains(afterAssuming, {-3, 1}));
    EXPECT_TRUE(contains(afterAssuming, {-3, 4}));
    for (const int32_t unit : {1, 2, 3, 4}) EXPECT_FALSE(contains(afterAssuming, {unit})) << unit;
    // Refuted assumptions are kept as the clause that excludes them.
    ipamir_assume(solver, 3);
    ipamir_assume(solver, -4);
    ASSERT_EQ(ipamir_solve(solver), 10);
    EXPECT_TRUE(contains(ipamirKeptClauses(solver), {-3, 4}));
    ipamir_assume(solver, -1);
    ipamir_assume(solver, -5);
    ASSERT_EQ(ipamir_solve(solver), 10);
    EXPECT_TRUE(contains(ipamirKeptClauses(solver), {1, 5}));
    // The next solve is given every clause kept; without assumptions the
    // optimum makes 5 alone true.
    const size_t kept = ipamirKeptClauses(solver).size();
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamirClausesGivenToLastSolve(solver), kept);
    EXPECT_EQ(ipamir_val_obj(solver), 1u);
    EXPECT_EQ(ipamir_val_lit(solver, 5), 5);
    // Switched off, nothing is kept or given.
    ipamirKeepLearntClauses(solver, false);
    EXPECT_TRUE(ipamirKeptClauses(solver).empty());
    ipamir_assume(solver, 3);
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamirClausesGivenToLastSolve(solver), 0u);
    EXPECT_TRUE(ipamirKeptClauses(solver).empty());
    ipamir_release(solver);
}

// Once a solve without assumptions has refuted the hard clauses, every
// later one answers 10, also after clauses that a model would satisfy and
// under assumptions; a solve under assumptions that refutes them does not
// decide the next.
TEST(Ipamir, ARefutationWithoutAssumptionsHoldsForEveryLaterSolve) {
    void* solver = ipamir_init();
    const auto addHard = [solver](std::initializer_list<int32_t> clause) {
        for (const int32_t l : clause) ipamir_add_hard(solver, l);
        ipamir_add_hard(solver, 0);
    };
    addHard({1, 2});
    ipamir_add_soft_lit(solver, 1, 1);
    for (const int32_t l : {-1, -2}) ipamir_assume(solver, l);
    ASSERT_EQ(ipamir_solve(solver), 10);
    ASSERT_EQ(ipamir_solve(solver), 30);
    addHard({-1});
    addHard({-2});
    ASSERT_EQ(ipamir_solve(solver), 10);
    addHard({3});
    ipamir_assume(solver, 3);
    EXPECT_EQ(ipamir_solve(solver), 10);
    EXPECT_EQ(ipamir_solve(solver), 10);
    ipamir_release(solver);
}

TEST(Ipamir, AssumptionsHoldForOneSolveOnly) {
    void* solver = ipamir_init();
    ipamir_add_hard(solver, 1);
    ipamir_add_hard(solver, 2);
    ipamir_add_hard(solver, 0);
    ipamir_add_soft_lit(solver, 1, 5);
    ipamir_add_soft_lit(solver, 2, 3);
    ipamir_assume(solver, 1);
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamir_val_obj(solver), 5u);
    EXPECT_EQ(ipamir_val_lit(solver, 1), 1);
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamir_val_obj(solver), 3u);
    EXPECT_EQ(ipamir_val_lit(solver, 2), 2);
    // Assuming the negation of a soft literal hardens it.
    ipamir_assume(solver, -2);
    ASSERT_EQ(ipamir_solve(solver), 30);
    EXPECT_EQ(ipamir_val_obj(solver), 5u);
    ipamir_assume(solver, -1);
    ipamir_assume(solver, -2);
    EXPECT_EQ(ipamir_solve(solver), 10);
    ipamir_release(solver);
}

// Each case ends in ERROR: solve returns 40, and keeps returning it.
TEST(Ipamir, UnsupportedCallSequencesAreErrors) {
    const std::vector<std::function<void(void*)>> cases = {
        [](void* s) { ipamir_add_hard(s, 1); },  // a clause without its 0
        [](void* s) { ipamir_add_soft_lit(s, 0, 1); },
        [](void* s) { ipamir_assume(s, INT32_MIN); },
        [](void* s) { ipamir_add_hard(s, INT32_MIN), ipamir_add_hard(s, 0); },
    };
    for (size_t k = 0; k < cases.size(); ++k) {
        SCOPED_TRACE("case " + std::to_string(k));
        void* solver = ipamir_init();
        ipamir_add_hard(solver, 2);
        ipamir_add_hard(solver, 0);
        cases[k](solver);
        EXPECT_EQ(ipamir_solve(solver), 40);
        ipamir_add_hard(solver, 0);
        EXPECT_EQ(ipamir_solve(solver), 40);
        ipamir_release(solver);
    }
}

int stopAtOnce(void* state) {
    static_cast<std::atomic<int>*>(state)->fetch_add(1);
    return 1;
}

TEST(Ipamir, TerminateAnswersWithTheBestSoFar) {
    void* solver = ipamir_init();
    // A ring of 30 clauses; the terminate callback stops the solve at its
    // first poll: 20 with a solution, 0 without one, or 30 when the proof
    // came first.
    for (int32_t v = 1; v <= 30; ++v) {
        ipamir_add_hard(solver, v);
        ipamir_add_hard(solver, v % 30 + 1);
        ipamir_add_hard(solver, 0);
        ipamir_add_soft_lit(solver, v, static_cast<uint64_t>(v));
    }
    std::atomic<int> calls{0};
    ipamir_set_terminate(solver, &calls, stopAtOnce);
    const int code = ipamir_solve(solver);
    EXPECT_GE(calls.load(), 1);
    ASSERT_TRUE(code == 20 || code == 30 || code == 0) << code;
    if (code != 0) {
        // The answer satisfies every hard clause and costs what val_obj says.
        uint64_t cost = 0;
        for (int32_t v = 1; v <= 30; ++v) {
            const bool value = ipamir_val_lit(solver, v) > 0;
            const bool next = ipamir_val_lit(solver, v % 30 + 1) > 0;
            EXPECT_TRUE(value || next);
            if (value) cost += static_cast<uint64_t>(v);
        }
        EXPECT_EQ(cost, ipamir_val_obj(solver));
    }
    ipamir_set_terminate(solver, nullptr, nullptr);
    EXPECT_EQ(ipamir_solve(solver), 30);
    ipamir_release(solver);
}

}  // namespace
