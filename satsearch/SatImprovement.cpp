// The SAT-based improvement phase: set-up, evaluation of models, the one
// solve call every method goes through, and the order of the methods.
//
// A phase runs for at most a quarter of the time left and at most as long as
// the run so far (so the early phases, while the search still improves
// quickly, stay short), at least 200 ms, and never past the time limit;
// every solve ends at that deadline, at its conflict budget or at a stop
// request, whichever comes first.

#include "satsearch/SatImprovement.hpp"

#include <algorithm>
#include <cinttypes>

#include "instance/PackedVariableMaps.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"
#include "satsearch/BudgetedSolve.hpp"

namespace {

// The phase's share of the time left, and its least length.
constexpr int64_t kPhaseShareDivisor = 4;
constexpr int64_t kMinimumPhaseMilliseconds = 200;
// Every solve ends this long before the time limit, so the search can still
// finish and print in time.
constexpr int64_t kLimitMarginMilliseconds = 100;
// The first conflict budget of a linear-search solve; doubled whenever one
// runs out, up to the cap.
constexpr uint64_t kFirstLinearConflictBudget = 10000;

}  // namespace

SatImprovement::SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               Glucose::Solver& solver, const SatImprovementSettings& settings,
                               const SoftLiterals* shared)
    : instance_(workingInstance),
      solverInstance_(solverInstance),
      solver_(solver),
      settings_(settings),
      ownSoft_(shared != nullptr ? SoftLiterals{} : buildSoftLiterals(workingInstance, solverInstance, solver)),
      soft_(shared != nullptr ? *shared : ownSoft_),
      rngState_(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(settings.seed) + 1)),
      linearConflictBudget_(kFirstLinearConflictBudget) {
    setUp_ = true;
    softNeverSatisfiable_.assign(soft_.clause.size(), false);
}

SatImprovement::SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               const SatImprovementSettings& settings)
    : instance_(workingInstance),
      solverInstance_(solverInstance),
      ownedSolver_(std::make_unique<Glucose::Solver>()),
      solver_(*ownedSolver_),
      settings_(settings),
      soft_(ownSoft_),
      rngState_(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(settings.seed) + 1)),
      linearConflictBudget_(kFirstLinearConflictBudget) {}

void SatImprovement::setUp() {
    setUp_ = true;
    const size_t literals = solverInstance_.clauses.literalTotal();
    if (settings_.ownSolverLiteralLimit != 0 && literals >= settings_.ownSolverLiteralLimit) {
        logInfo(formatText("sat improvement: no solver of its own for %zu literals; the phase is off", literals));
        loadingStopped_ = true;
        return;
    }
    if (packedMaps_ != nullptr) packedMaps_->unpack();
    SatInstanceLoader loader("", solverInstance_);
    loader.solver = ownedSolver_.get();
    // The search holds an answer meanwhile: a termination signal must not
    // wait for the loading of a large instance.
    loader.stopOnRequest = true;
    prepareSolver(loader, true);
    // Loading stops at the stage deadline (the end of the search) and at a
    // stop request: a solver that lacks hard clauses or soft literals must
    // not give models.
    if (loadingStopped(loader) || !buildSoftLiteralsUnlessStopped(instance_, solverInstance_, solver_, ownSoft_)) {
        loadingStopped_ = true;
        return;
    }
    softNeverSatisfiable_.assign(soft_.clause.size(), false);
}

uint64_t SatImprovement::softCostOf(const BitVector& assignment) const {
    return soft_.softCostOf(instance_, assignment);
}

void SatImprovement::setPhasesToBest() { soft_.setPhases(instance_, best_, solver_); }

bool SatImprovement::phaseTimeLeft() const {
    return !runStopRequested.load(std::memory_order_relaxed) && elapsedMilliseconds() < phaseDeadline_;
}

Glucose::TruthValue SatImprovement::solveOnce(const Glucose::SolverVector<Glucose::Literal>& assumptions,
                                              uint64_t conflictBudget, bool& improvedBest) {
    improvedBest = false;
    setPhasesToBest();
    const Glucose::TruthValue answer =
        solveWithinBudget(solver_, {assumptions.data(), static_cast<size_t>(assumptions.size())}, conflictBudget,
                          phaseDeadline_);
    ++solveCount;
    if (answer != Glucose::truthTrue) return answer;

    ++modelCount;
    BitVector model = soft_.modelOf(instance_, solver_);
    const uint64_t cost = softCostOf(model);
    if (cost == kInfeasible) {
        logWarning("sat improvement: a model of the solver falsifies a hard clause of the instance; ignored");
        return answer;
    }
    if (cost < bestSoft_) {
        best_ = std::move(model);
        bestSoft_ = cost;
        improvedBest = true;
        improvedInPhase_ = true;
        ++improvementCount;
        reportImprovedCost(reportedCost(cost));
    }
    return answer;
}

bool SatImprovement::improve(const BitVector& best, BitVector& improved) {
    if (!setUp_) setUp();
    if (loadingStopped_ || provedOptimal_ || !solver_.consistent || instance_.falsifiedHardClauses > 0) return false;
    const int64_t now = elapsedMilliseconds();
    const int64_t limit = static_cast<int64_t>(settings_.timeoutSeconds) * 1000 - kLimitMarginMilliseconds;
    if (now >= limit) return false;
    const int64_t share =
        std::max(kMinimumPhaseMilliseconds, std::min((limit - now) / kPhaseShareDivisor, now));
    phaseDeadline_ = std::min(limit, now + share);

    best_ = best;
    bestSoft_ = softCostOf(best_);
    const uint64_t startSoft = bestSoft_;
    improvedInPhase_ = false;
    const uint64_t solvesBefore = solveCount;
    const uint64_t modelsBefore = modelCount;

    // A best that breaks a hard clause is replaced by any model first.
    if (bestSoft_ == kInfeasible) {
        bool taken = false;
        solveOnce({}, linearConflictBudget_, taken);
    }
    if (bestSoft_ != kInfeasible && runSolutionGuided()) runLinearSearch();

    if (settings_.verbose || improvedInPhase_ || provedOptimal_) {
        const auto shown = [this](uint64_t soft) {
            return soft == kInfeasible ? std::string("none") : formatText("%" PRIu64, reportedCost(soft));
        };
        logInfo(formatText("sat improvement: cost %s to %s, %" PRIu64 " solves, %" PRIu64 " models, %" PRId64
                           " ms%s",
                           shown(startSoft).c_str(), shown(bestSoft_).c_str(), solveCount - solvesBefore,
                           modelCount - modelsBefore, elapsedMilliseconds() - now,
                           provedOptimal_ ? ", proved optimal" : ""));
    }
    if (!improvedInPhase_) return false;
    improved = best_;
    return true;
}
