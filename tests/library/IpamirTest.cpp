// The IPAMIR functions against brute force: random sequences of hard
// clauses, soft literals, weight changes, assumptions and solves on a few
// variables, every solve checked for its return code, val_obj, val_lit and
// the state it leaves; then the documented errors.

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <functional>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <vector>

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
