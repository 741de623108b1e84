// The C++ API on small instances: results against brute force, input in
// every form, errors that leave the solver usable, interrupts, callbacks,
// one solve at a time in a process, and no output of its own.

#include <gtest/gtest.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <limits>
#include <mutex>
#include <sstream>
#include <thread>

#include "LibraryTestSupport.hpp"

namespace {

// Enough flips for instances of a dozen variables, and the SAT-based phase
// that can prove the optimum.
constexpr const char* kProvingOptions = "-satimprove -seed 3";
constexpr uint64_t kFlips = 200000;

// The flip limit bounds the run here, with seconds left at 0. Counting work and not time is what
// lets two solves with equal options be compared exactly, whatever the speed or load of the
// machine.
anymaxsat::Result solveWith(anymaxsat::Solver& solver, const char* options = kProvingOptions,
                            uint64_t flips = kFlips) {
    solver.set_options(options);
    solver.set_limits({.seconds = 0, .flips = flips});
    return solver.solve();
}

// Checks a result against brute force, so the instance must be small: the work doubles with each
// variable. When no assignment satisfies the hard clauses, the status may be anything that does
// not claim a solution. Otherwise the model is costed anew from the clauses, and that cost must
// equal both the reported one and the optimum. Feasible is accepted beside Optimum, since a search
// can reach the best cost without proving it.
void expectOptimal(const TestInstance& instance, const anymaxsat::Result& result) {
    const std::optional<uint64_t> optimum = bruteForceOptimum(instance);
    if (!optimum) {
        EXPECT_NE(result.status, anymaxsat::Status::Feasible);
        EXPECT_NE(result.status, anymaxsat::Status::Optimum);
        return;
    }
    ASSERT_TRUE(result.status == anymaxsat::Status::Optimum || result.status == anymaxsat::Status::Feasible);
    const std::optional<uint64_t> cost = costOf(instance, result.model);
    // This has to be an ASSERT: it leaves the function before the next line dereferences an empty
    // optional.
    ASSERT_TRUE(cost.has_value()) << "the model falsifies a hard clause";
    EXPECT_EQ(*cost, result.cost);
    EXPECT_EQ(*optimum, result.cost);
    EXPECT_LE(result.lower_bound, result.cost);
}

// A Solver made by a static initialiser of this file, which runs before
// those of the library linked after it: its options do not exist yet when
// it is made, and it takes options and solves later all the same.
anymaxsat::Solver madeBeforeTheOptions;

// The optimum is 3 and is reached in two ways: 1 and 3 true cost 2 + 1, and 2 alone true costs 3.
TEST(LibrarySolver, ASolverMadeBeforeTheOptionsSolves) {
    const TestInstance instance{3, {{{1, 2}, 0}, {{-1, 3}, 0}, {{-1}, 2}, {{-2}, 3}, {{-3}, 1}}};
    addTo(madeBeforeTheOptions, instance);
    expectOptimal(instance, solveWith(madeBeforeTheOptions, "-seed 4 -satimprove"));
    // Refusing an unknown word shows that this early-made solver does consult the option table by
    // now, and does not merely ignore what it is given.
    EXPECT_THROW(madeBeforeTheOptions.set_options("-nosuchoption"), anymaxsat::Error);
}

TEST(LibrarySolver, RandomInstancesReachTheOptimum) {
    std::mt19937 random(11);
    for (int round = 0; round < 30; ++round) {
        // The rounds go through 0, 3, 6 and 9 hard clauses. Odd rounds draw weights up to 5, which
        // gives many ties; even rounds draw up to 2^40, where twelve soft clauses sum to at most
        // 12 * 2^40, far beyond 32 bits but well within 64.
        const TestInstance instance = randomInstance(random, 8, round % 4 * 3, 12, round % 2 ? 5 : (uint64_t{1} << 40));
        anymaxsat::Solver solver;
        addTo(solver, instance);
        SCOPED_TRACE("round " + std::to_string(round));
        expectOptimal(instance, solveWith(solver));
    }
}

// The core-guided phase's bound reaches the callbacks and the result: never
// above the optimum, and only with option cores.
TEST(LibrarySolver, LowerBoundsOfTheCorePhaseAreReportedAndSound) {
    for (const char* options : {"-cores -seed 3", "-seed 3"}) {
        const bool cores = std::string(options).find("-cores") != std::string::npos;
        // Seeded anew for each option set, so that both runs see the same 20 instances and differ
        // in the options alone.
        std::mt19937 random(17);
        uint64_t positiveBounds = 0;
        for (int round = 0; round < 20; ++round) {
            const TestInstance instance = randomInstance(random, 10, 6 + round % 3 * 4, 14, round % 2 ? 9 : 1000);
            const std::optional<uint64_t> optimum = bruteForceOptimum(instance);
            // Without a feasible assignment there is no optimum to hold a bound against, so the
            // round is skipped.
            if (!optimum) continue;
            anymaxsat::Solver solver;
            addTo(solver, instance);
            std::vector<uint64_t> bounds;
            solver.on_improve([&](const anymaxsat::Improvement& improvement) {
                bounds.push_back(improvement.lower_bound);
            });
            const anymaxsat::Result result = solveWith(solver, options);
            SCOPED_TRACE(std::string(options) + ", round " + std::to_string(round));
            // The bounds are compared only after the solve, but each one that a callback received
            // counts, not just the last: a bound above the optimum would be wrong even if a later
            // one corrected it.
            for (const uint64_t bound : bounds) {
                EXPECT_LE(bound, *optimum);
                if (bound > 0) ++positiveBounds;
            }
            EXPECT_LE(result.lower_bound, *optimum);
        }
        // A bound of 0 is sound but says nothing, so the checks above would pass even if no bound
        // ever arrived. With -cores at least one positive bound must therefore turn up over all
        // the rounds together; without it there must be none.
        if (cores)
            EXPECT_GT(positiveBounds, 0u) << "no improvement carried a bound of the core phase";
        else
            EXPECT_EQ(positiveBounds, 0u);
    }
}

// The optimum is 2^62, with 1 true and 2 false. Making 2 true instead costs 2^62 + 5 + 7, only 12
// more, while neighbouring doubles of that size lie 1024 apart: a cost that passed through
// floating point could not tell the two apart.
TEST(LibrarySolver, WeightsNearTheSixtyFourBitLimit) {
    // Two soft clauses that cannot both hold, weights whose sum needs 63 bits.
    TestInstance instance{2, {{{1, 2}, 0}, {{-1}, uint64_t{1} << 62}, {{-2}, (uint64_t{1} << 62) + 5}, {{1, -2}, 7}}};
    anymaxsat::Solver solver;
    addTo(solver, instance);
    expectOptimal(instance, solveWith(solver));
}

// Here the status Infeasible itself is demanded, where expectOptimal would be content with any
// status that claims no solution.
TEST(LibrarySolver, InfeasibleHardClauses) {
    anymaxsat::Solver solver;
    solver.add_hard({1});
    solver.add_hard({-1});
    solver.add_soft({2}, 1);
    const anymaxsat::Result result = solveWith(solver);
    EXPECT_EQ(result.status, anymaxsat::Status::Infeasible);
    EXPECT_TRUE(result.model.empty());
}

// The first optimum is 3, with 2 true. The added hard clause forbids that, so 1 must be true and
// the optimum rises to 4: a solver that held on to its first answer would fail. The clause goes
// into the instance and the solver alike, as expectOptimal compares the two.
TEST(LibrarySolver, SolvesAgainAfterMoreClauses) {
    TestInstance instance{4, {{{1, 2}, 0}, {{-1}, 4}, {{-2}, 3}, {{3, 4}, 2}}};
    anymaxsat::Solver solver;
    addTo(solver, instance);
    expectOptimal(instance, solveWith(solver));
    instance.clauses.push_back({{-2}, 0});
    solver.add_hard({-2});
    expectOptimal(instance, solveWith(solver));
}

// With 40 variables brute force is out of reach, so two solvers are compared with each other
// instead. They solve one after the other in the same process, so state that the first solve left
// behind and the second picked up could show as a difference.
TEST(LibrarySolver, TheSameOptionsGiveTheSameResult) {
    std::mt19937 random(5);
    const TestInstance instance = randomInstance(random, 40, 20, 120, 30);
    for (const char* options : {"-seed 1", "-search 1 -seed 2", "-calcinitsol 2 -noelim"}) {
        anymaxsat::Solver first, second;
        addTo(first, instance);
        addTo(second, instance);
        const anymaxsat::Result a = solveWith(first, options, 3000);
        const anymaxsat::Result b = solveWith(second, options, 3000);
        ASSERT_EQ(a.status, b.status) << options;
        EXPECT_EQ(a.cost, b.cost) << options;
        EXPECT_EQ(a.model, b.model) << options;
        if (a.status == anymaxsat::Status::Feasible) {
            EXPECT_EQ(costOf(instance, a.model), a.cost) << options;
        }
    }
}

// --- input -----------------------------------------------------------------

std::string temporaryPath(const std::string& name) {
    // The process id keeps test processes that run side by side from overwriting each other's
    // files. Within one process the same name gives the same path, so a file must be done with
    // before its name is used again.
    return (testing::TempDir().empty() ? std::string("/tmp/") : testing::TempDir()) + "anymaxsat-" +
           std::to_string(getpid()) + "-" + name;
}

// The stream is a temporary that is destroyed at the end of the statement, so the text is flushed
// and the file closed before a caller reads it.
void writeFile(const std::string& path, const std::string& text) { std::ofstream(path) << text; }

// gzclose writes out the last compressed block and the trailer; without it the reader would meet a
// truncated file.
void writeGzip(const std::string& path, const std::string& text) {
    gzFile file = gzopen(path.c_str(), "wb");
    gzwrite(file, text.data(), static_cast<unsigned>(text.size()));
    gzclose(file);
}

// `hard` and `soft` are the counts expected after reading. The first text declares 4 clauses, but
// the one of weight 0 does not count, which leaves 1 hard and 2 soft.
struct FormCase {
    const char* name;
    std::string text;
    size_t hard, soft;
};

TEST(LibrarySolver, ReadsEveryFormTheProgramReads) {
    // One instance: hard (1 v 2), soft -1 (weight 3), soft (-2 v 3) (weight 2),
    // and a clause of weight 0 that is dropped.
    const std::vector<FormCase> cases = {
        {"weighted", "c comment\np wcnf 3 4 10\n10 1 2 0\n3 -1 0\n2 -2 3 0\n0 3 0\n", 1, 2},
        {"hard-marked", "h 1 2 0\n3 -1 0\n2 -2 3 0\n0 3 0\n", 1, 2},
        {"all soft", "p wcnf 3 2\n3 -1 0\n2 -2 3 0\n", 0, 2},
        {"unweighted", "p cnf 3 2\n-1 0\n-2 3 0\n", 0, 2},
    };
    for (const FormCase& form : cases) {
        SCOPED_TRACE(form.name);
        const std::string plain = temporaryPath("plain.wcnf");
        const std::string packed = temporaryPath("packed.wcnf.gz");
        writeFile(plain, form.text);
        writeGzip(packed, form.text);
        anymaxsat::Solver fromPlain, fromGzip, fromStream;
        fromPlain.read(plain);
        fromGzip.read(packed);
        std::istringstream stream(form.text);
        fromStream.read(stream);
        for (anymaxsat::Solver* solver : {&fromPlain, &fromGzip, &fromStream}) {
            EXPECT_EQ(solver->num_vars(), 3);
            EXPECT_EQ(solver->num_hard(), form.hard);
            EXPECT_EQ(solver->num_soft(), form.soft);
        }
        // The three solves are run in turn, as a process allows only one at a time; the commas of
        // a declaration guarantee that order.
        const anymaxsat::Result a = solveWith(fromPlain), b = solveWith(fromGzip), c = solveWith(fromStream);
        EXPECT_EQ(a.cost, b.cost);
        EXPECT_EQ(a.cost, c.cost);
        std::remove(plain.c_str());
        std::remove(packed.c_str());
    }
}

// The file declares 2 variables and an added clause brings in a third, so the count in the header
// must not limit later clauses. The optimum is 5: 1 and 3 true and 2 false, which breaks only the
// soft clause from the file.
TEST(LibrarySolver, FileClausesAndAddedClausesTogether) {
    const std::string path = temporaryPath("part.wcnf");
    writeFile(path, "p wcnf 2 2 100\n100 1 2 0\n5 -1 0\n");
    anymaxsat::Solver solver;
    solver.read(path);
    solver.add_soft({-2}, 7);
    solver.add_hard({3, -1});
    const TestInstance instance{3, {{{1, 2}, 0}, {{-1}, 5}, {{-2}, 7}, {{3, -1}, 0}}};
    expectOptimal(instance, solveWith(solver));
    std::remove(path.c_str());
}

// --- errors ------------------------------------------------------------------

// Each bad input gives an Error whose text contains `words`; the solver
// keeps what it had and still solves it.
struct BadInputCase {
    const char* name;
    // Takes the solver as an argument because each case is run on a fresh one that already holds
    // clauses.
    std::function<void(anymaxsat::Solver&)> call;
    const char* words;
};

TEST(LibrarySolver, BadInputIsAnErrorAndLeavesTheSolverUsable) {
    const std::string malformed = temporaryPath("malformed.wcnf");
    writeFile(malformed, "p wcnf 2 2 10\n10 1 2 0\n5 -3 0\n");
    const std::string badByte = temporaryPath("badbyte.wcnf");
    writeFile(badByte, "p wcnf 2 1 10\n10 1 x 0\n");
    const std::vector<BadInputCase> cases = {
        {"zero literal", [](anymaxsat::Solver& s) { s.add_hard({1, 0, 2}); }, "literal 0"},
        {"literal beyond the range",
         [](anymaxsat::Solver& s) { s.add_soft({std::numeric_limits<int32_t>::min()}, 1); }, "-2147483648"},
        {"missing file", [](anymaxsat::Solver& s) { s.read("/nonexistent/file.wcnf"); },
         "could not open file /nonexistent/file.wcnf"},
        {"undeclared variable", [&](anymaxsat::Solver& s) { s.read(malformed); },
         "line 3: literal -3 exceeds the declared variable count 2"},
        {"unexpected byte", [&](anymaxsat::Solver& s) { s.read(badByte); }, "PARSE ERROR! Unexpected char: x"},
        {"unknown option", [](anymaxsat::Solver& s) { s.set_options("-seed 1 -nosuchoption"); }, "-nosuchoption"},
        {"option out of range", [](anymaxsat::Solver& s) { s.set_options("-calcinitsol 7"); },
         "ERROR value 7 for option calcinitsol is not in range"},
        {"not an integer", [](anymaxsat::Solver& s) { s.set_options("-maxit ten"); }, "option maxit is not an integer"},
        {"double out of range", [](anymaxsat::Solver& s) { s.set_options("-geom 2"); }, "option geom is not in range"},
        {"instance file among the options", [](anymaxsat::Solver& s) { s.set_options("some.wcnf"); }, "some.wcnf"},
        {"evaluation output", [](anymaxsat::Solver& s) { s.set_options("-mse"); }, "-mse"},
        {"negative time", [](anymaxsat::Solver& s) { s.set_limits({.seconds = -1}); }, "time limit"},
        {"NaN time", [](anymaxsat::Solver& s) { s.set_limits({.seconds = std::nan("")}); }, "time limit"},
        {"too many flips", [](anymaxsat::Solver& s) { s.set_limits({.flips = uint64_t{1} << 31}); }, "flip limit"},
    };
    for (const BadInputCase& bad : cases) {
        SCOPED_TRACE(bad.name);
        anymaxsat::Solver solver;
        solver.add_hard({1, 2});
        solver.add_soft({-1}, 2);
        solver.add_soft({-2}, 3);
        solver.set_options("-seed 4");
        try {
            bad.call(solver);
            ADD_FAILURE() << "no error";
        } catch (const anymaxsat::Error& error) {
            // Only anymaxsat::Error is caught, so an exception of another type fails the test. The
            // text is searched for a part and not compared whole, which leaves the rest of the
            // message free to change.
            EXPECT_NE(std::string(error.what()).find(bad.words), std::string::npos) << error.what();
        }
        EXPECT_EQ(solver.num_hard(), 1u);
        EXPECT_EQ(solver.num_soft(), 2u);
        EXPECT_EQ(solver.num_vars(), 2);
        // These are the clauses added before the bad call, with optimum 2 when 1 alone is true.
        // Solving them shows that the solver still works, beyond its counts being right.
        const TestInstance instance{2, {{{1, 2}, 0}, {{-1}, 2}, {{-2}, 3}}};
        expectOptimal(instance, solveWith(solver, "-seed 4"));
    }
    std::remove(malformed.c_str());
    std::remove(badByte.c_str());
}

// The option words are separated by any white space of the "C" locale: a
// word and its value that stayed together would be an unknown flag, and
// the range error names the value only when it was split off.
TEST(LibrarySolver, OptionWordsSplitAtEveryWhiteSpace) {
    struct SplitCase {
        const char* words;
        const char* error;  // nullptr: accepted
    };
    const std::vector<SplitCase> cases = {
        {"", nullptr},
        {" \t\n\v\f\r", nullptr},
        {"-seed 4", nullptr},
        {"\t-seed\t4\n", nullptr},
        {"-seed\v4\f-maxit\r\n3", nullptr},
        {"  -calcinitsol\t7  ", "value 7 for option calcinitsol"},
        {"-calcinitsol\n7\n-seed 4", "value 7 for option calcinitsol"},
        {"-seed4", "unknown flag -seed4"},
    };
    for (const SplitCase& c : cases) {
        // PrintToString writes tabs, newlines and the like as escapes, so that a failing case can
        // be recognised in the trace.
        SCOPED_TRACE(testing::PrintToString(std::string(c.words)));
        anymaxsat::Solver solver;
        try {
            solver.set_options(c.words);
            EXPECT_EQ(c.error, nullptr) << "accepted";
        } catch (const anymaxsat::Error& error) {
            // An ASSERT, since the next line would otherwise search for a null pointer. It prints
            // the message of the error that an accepted case should not have raised.
            ASSERT_NE(c.error, nullptr) << error.what();
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
        }
    }
}

// Were weight 0 taken to mean hard, as it does in TestClause, 1 would be forced and the cost would
// be 2 instead of 0. Optimum can be demanded because solveWith uses the proving options by
// default.
TEST(LibrarySolver, WeightZeroDropsTheSoftClause) {
    anymaxsat::Solver solver;
    solver.add_soft({1}, 0);
    solver.add_soft({-1}, 2);
    EXPECT_EQ(solver.num_soft(), 1u);
    const anymaxsat::Result result = solveWith(solver);
    EXPECT_EQ(result.cost, 0u);
    EXPECT_EQ(result.status, anymaxsat::Status::Optimum);
}

// --- interrupts and callbacks -----------------------------------------------

// Soft clauses that cannot all hold and no option that could prove the
// optimum: without limits the solve goes on until interrupted.
void addEndlessInstance(anymaxsat::Solver& solver, TestInstance& instance) {
    // No assignment costs less than 3: clauses 1 and -1 exclude each other, which costs at least
    // 2, and (2 v 3), -2 and -3 cannot all hold, which costs at least 1 more. Making 2 alone true
    // reaches 3. As the cost can never be 0, reaching 0 cannot end the search either.
    instance = {3, {{{1}, 2}, {{-1}, 3}, {{2, 3}, 1}, {{-2}, 1}, {{-3}, 1}, {{1, 2}, 0}}};
    addTo(solver, instance);
}

TEST(LibrarySolver, InterruptFromAnotherThread) {
    anymaxsat::Solver solver;
    TestInstance instance;
    addEndlessInstance(solver, instance);
    std::mutex lock;
    std::condition_variable improved;
    bool seen = false;
    // The stopper waits for the first improvement, so a solution exists before the interrupt and
    // the status must be Feasible.
    solver.on_improve([&](const anymaxsat::Improvement&) {
        std::lock_guard<std::mutex> guard(lock);
        seen = true;
        improved.notify_all();
    });
    std::thread stopper([&] {
        std::unique_lock<std::mutex> guard(lock);
        // The predicate covers the case where the improvement came before this thread began to
        // wait: the notification is then gone, but `seen` is already true.
        improved.wait(guard, [&] { return seen; });
        solver.interrupt();
    });
    const anymaxsat::Result result = solver.solve();
    stopper.join();
    ASSERT_EQ(result.status, anymaxsat::Status::Feasible);
    EXPECT_EQ(costOf(instance, result.model), result.cost);
    EXPECT_EQ(bruteForceOptimum(instance), result.cost);
}

TEST(LibrarySolver, InterruptFromTheCallback) {
    anymaxsat::Solver solver;
    TestInstance instance;
    addEndlessInstance(solver, instance);
    std::vector<uint64_t> costs;
    solver.on_improve([&](const anymaxsat::Improvement& improvement) {
        costs.push_back(improvement.cost);
        EXPECT_GE(improvement.seconds, 0.0);
        solver.interrupt();
    });
    const anymaxsat::Result result = solver.solve();
    ASSERT_FALSE(costs.empty());
    // The solve need not stop at the very call that interrupts it, so more improvements may
    // follow. Each must be strictly cheaper than the one before, and the final result no worse
    // than the last one reported.
    for (size_t i = 1; i < costs.size(); ++i) EXPECT_LT(costs[i], costs[i - 1]);
    ASSERT_EQ(result.status, anymaxsat::Status::Feasible);
    EXPECT_EQ(costOf(instance, result.model), result.cost);
    EXPECT_LE(result.cost, costs.back());
}

TEST(LibrarySolver, InterruptBeforeSolveStopsTheNextSolveOnly) {
    anymaxsat::Solver solver;
    TestInstance instance;
    addEndlessInstance(solver, instance);
    solver.interrupt();
    const anymaxsat::Result stopped = solver.solve();
    // An interrupt this early may leave the solve with or without a solution, so the model is
    // checked only if there is one.
    if (stopped.status == anymaxsat::Status::Feasible) {
        EXPECT_EQ(costOf(instance, stopped.model), stopped.cost);
    }
    // The flag went with that solve: a flip limit ends this one.
    const anymaxsat::Result limited = solveWith(solver, "-seed 2", 5000);
    ASSERT_EQ(limited.status, anymaxsat::Status::Feasible);
    EXPECT_EQ(bruteForceOptimum(instance), limited.cost);
}

TEST(LibrarySolver, TerminateCallbackStopsTheSolve) {
    anymaxsat::Solver solver;
    TestInstance instance;
    addEndlessInstance(solver, instance);
    // Atomic because the terminate callback may be asked on another thread than the one that
    // reports improvements. It answers true only after the first improvement, which is why a
    // solution can be demanded below.
    std::atomic<bool> improved{false};
    solver.on_improve([&](const anymaxsat::Improvement&) { improved.store(true); });
    solver.set_terminate([&] { return improved.load(); });
    const anymaxsat::Result result = solver.solve();
    ASSERT_EQ(result.status, anymaxsat::Status::Feasible);
    EXPECT_EQ(costOf(instance, result.model), result.cost);
}

TEST(LibrarySolver, AnExceptionOfTheCallbackComesOutOfSolve) {
    anymaxsat::Solver solver;
    TestInstance instance;
    addEndlessInstance(solver, instance);
    solver.on_improve([](const anymaxsat::Improvement&) { throw std::runtime_error("enough"); });
    EXPECT_THROW(solver.solve(), std::runtime_error);
    // And the process's solve is free again.
    solver.on_improve(nullptr);
    // If the failed solve still held the process's single slot, this one would throw BusyError.
    // The callback is removed first, as it would otherwise throw again at the next improvement.
    const anymaxsat::Result result = solveWith(solver, "-seed 1", 2000);
    EXPECT_EQ(result.status, anymaxsat::Status::Feasible);
}

// The terminate callback throws at its first ask (on the calling thread)
// or at a later one (on the watcher's thread): the exception comes out of
// solve(), the process goes on, and the solver solves again.
TEST(LibrarySolver, AnExceptionOfTheTerminateCallbackComesOutOfSolve) {
    for (const int throwingAsk : {1, 3}) {
        SCOPED_TRACE("throws at ask " + std::to_string(throwingAsk));
        anymaxsat::Solver solver;
        TestInstance instance;
        addEndlessInstance(solver, instance);
        int asks = 0;
        solver.set_terminate([&] {
            if (++asks == throwingAsk) throw std::runtime_error("stop here");
            return false;
        });
        EXPECT_THROW(solver.solve(), std::runtime_error);
        // The count ends exactly at the ask that threw: a callback that has thrown is not asked
        // again, neither in the first case nor in the third ask's.
        EXPECT_EQ(asks, throwingAsk);
        solver.set_terminate(nullptr);
        const anymaxsat::Result result = solveWith(solver, "-seed 1", 2000);
        EXPECT_EQ(result.status, anymaxsat::Status::Feasible);
    }
}

TEST(LibrarySolver, ASecondConcurrentSolveFailsClearly) {
    anymaxsat::Solver running;
    TestInstance instance;
    addEndlessInstance(running, instance);
    std::mutex lock;
    std::condition_variable improved;
    bool seen = false;
    running.on_improve([&](const anymaxsat::Improvement&) {
        std::lock_guard<std::mutex> guard(lock);
        seen = true;
        improved.notify_all();
    });
    anymaxsat::Result first;
    std::thread runner([&] { first = running.solve(); });
    {
        // Waiting for an improvement makes sure that the first solve is under way before the
        // second is tried, and the endless instance keeps it there, so the outcome does not hang
        // on timing. The block ends to release the lock, which the callback needs for any further
        // improvement.
        std::unique_lock<std::mutex> guard(lock);
        improved.wait(guard, [&] { return seen; });
    }
    anymaxsat::Solver other;
    other.add_soft({1}, 1);
    try {
        other.solve();
        ADD_FAILURE() << "no error";
    } catch (const anymaxsat::BusyError& error) {
        EXPECT_NE(std::string(error.what()).find("one at a time"), std::string::npos);
    }
    // The interrupt must come before the join, which would otherwise wait for a solve that never
    // ends. `first` is read only after the join, when the other thread has finished writing it.
    running.interrupt();
    runner.join();
    ASSERT_EQ(first.status, anymaxsat::Status::Feasible);
    EXPECT_EQ(costOf(instance, first.model), first.cost);
}

// --- output ------------------------------------------------------------------

// Standard output into a file while `run` runs; returns what was written.
std::string captureStdout(const std::function<void()>& run) {
    // Text that is still buffered from before belongs to the real output; unflushed, it would land
    // in the file and be taken for output of `run`.
    std::fflush(stdout);
    const std::string path = temporaryPath("stdout.txt");
    const int saved = dup(STDOUT_FILENO);
    FILE* file = std::fopen(path.c_str(), "w");
    // The redirection is made at the descriptor, not at the stream, so it also catches output that
    // bypasses stdio and writes to the descriptor directly.
    dup2(fileno(file), STDOUT_FILENO);
    run();
    // Flushed again before the descriptor is restored: what `run` left in the buffer would
    // otherwise go to the real output and be missing from the result.
    std::fflush(stdout);
    dup2(saved, STDOUT_FILENO);
    close(saved);
    std::fclose(file);
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    std::remove(path.c_str());
    return text.str();
}

TEST(LibrarySolver, WritesNothingUnlessALogCallbackIsGiven) {
    std::mt19937 random(2);
    const TestInstance instance = randomInstance(random, 30, 10, 60, 9);
    std::string logged;
    // Both solvers run inside the capture, so the one with a log callback is held to silence too:
    // its text must go to the callback and not to standard output as well.
    const std::string written = captureStdout([&] {
        anymaxsat::Solver quiet, talking;
        addTo(quiet, instance);
        addTo(talking, instance);
        solveWith(quiet, "-satimprove -search 1", 20000);
        talking.on_log([&](std::string_view text) { logged += text; });
        solveWith(talking, "-satimprove", 20000);
    });
    EXPECT_EQ(written, "");
    // rfind with position 0 matches only at the very start, so the log has to open with a comment
    // line. The search for "\no " below likewise demands a line that begins with o, not merely the
    // letter somewhere in the text.
    EXPECT_EQ(logged.rfind("c ", 0), 0u) << logged;
    EXPECT_NE(logged.find("start maxsat solver"), std::string::npos);
    EXPECT_NE(logged.find("\no "), std::string::npos);
}

}  // namespace
