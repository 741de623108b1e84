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
#include <cassert>
#include <cinttypes>

#include "instance/Evaluation.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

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

Glucose::Literal solverLiteralOf(const std::vector<int32_t>& solverVariableOf, ModelLiteral literal) {
    return Glucose::makeLiteral(solverVariableOf[literalVariable(literal)], !literalIsPositive(literal));
}

}  // namespace

SatImprovement::SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               Glucose::Solver& solver, const SatImprovementSettings& settings)
    : instance_(workingInstance),
      solverInstance_(solverInstance),
      solver_(solver),
      settings_(settings),
      rngState_(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(settings.seed) + 1)),
      linearConflictBudget_(kFirstLinearConflictBudget) {
    setUp();
}

SatImprovement::SatImprovement(const MaxSatInstance& workingInstance, const MaxSatInstance& solverInstance,
                               const SatImprovementSettings& settings)
    : instance_(workingInstance),
      solverInstance_(solverInstance),
      ownedSolver_(std::make_unique<Glucose::Solver>()),
      solver_(*ownedSolver_),
      settings_(settings),
      rngState_(0x9E3779B97F4A7C15ull * (static_cast<uint64_t>(settings.seed) + 1)),
      linearConflictBudget_(kFirstLinearConflictBudget) {}

void SatImprovement::setUp() {
    setUp_ = true;
    if (ownedSolver_ != nullptr) {
        SatInstanceLoader loader("", solverInstance_);
        loader.solver = ownedSolver_.get();
        prepareSolver(loader, true);
        // Loading stops at the stage deadline (the end of the search): a
        // solver that lacks hard clauses must not give models.
        if (stageDeadlineReached()) {
            loadingStopped_ = true;
            return;
        }
    }
    const auto variableCount = static_cast<size_t>(std::max(instance_.nVars, 0));
    solverVariableOf_.resize(variableCount);
    for (size_t v = 0; v < variableCount; ++v) {
        const auto original = static_cast<size_t>(instance_.internalToOriginal[v]);
        solverVariableOf_[v] = solverInstance_.originalToInternal[original];
        assert(solverVariableOf_[v] >= 0 && solverVariableOf_[v] < solver_.numberOfVariables());
    }

    // The weight the instance counts but no longer holds as clauses.
    uint64_t heldWeight = 0;
    for (const auto clause : instance_.clauses) heldWeight += clause.weight;
    constantCost_ = instance_.totalWeight - heldWeight;

    Glucose::SolverVector<Glucose::Literal> buffer;
    for (size_t k = 0; k < instance_.clauses.size(); ++k) {
        const auto clause = instance_.clauses[k];
        if (instance_.isHard(clause) || clause.weight == 0) continue;
        if (clause.literals.empty()) {
            constantCost_ += clause.weight;
            continue;
        }
        Glucose::Literal satisfied;
        if (clause.literals.size() == 1) {
            satisfied = solverLiteralOf(solverVariableOf_, clause.literals[0]);
        } else {
            const Glucose::Variable r = solver_.createVariable(false, true);
            satisfied = Glucose::makeLiteral(r);
            buffer.clear();
            buffer.push(Glucose::negate(satisfied));
            for (const ModelLiteral literal : clause.literals)
                buffer.push(solverLiteralOf(solverVariableOf_, literal));
            solver_.insertClause(buffer);
        }
        softClause_.push_back(static_cast<uint32_t>(k));
        softWeight_.push_back(clause.weight);
        softSatisfied_.push_back(satisfied);
    }
    softNeverSatisfiable_.assign(softClause_.size(), false);
}

uint64_t SatImprovement::softCostOf(const BitVector& assignment) const {
    if (instance_.falsifiedHardClauses > 0) return kInfeasible;
    uint64_t cost = 0;
    for (const auto clause : instance_.clauses) {
        if (clauseSatisfied(instance_, clause, assignment, AssignmentNumbering::Internal)) continue;
        if (instance_.isHard(clause)) return kInfeasible;
        if (!clause.literals.empty()) cost += clause.weight;
    }
    return cost;
}

void SatImprovement::setPhasesToBest() {
    for (size_t v = 0; v < solverVariableOf_.size(); ++v)
        solver_.phasePreference[solverVariableOf_[v]] = best_[v] ? 0 : 1;
    // A fresh variable of a longer soft clause follows the clause's value.
    for (size_t i = 0; i < softClause_.size(); ++i) {
        const auto clause = instance_.clauses[softClause_[i]];
        if (clause.literals.size() < 2) continue;
        const Glucose::Variable r = Glucose::variableOf(softSatisfied_[i]);
        const bool satisfied = clauseSatisfied(instance_, clause, best_, AssignmentNumbering::Internal);
        solver_.phasePreference[r] = satisfied ? 0 : 1;
    }
}

bool SatImprovement::phaseTimeLeft() const {
    return !runStopRequested.load(std::memory_order_relaxed) && elapsedMilliseconds() < phaseDeadline_;
}

Glucose::TruthValue SatImprovement::solveOnce(const Glucose::SolverVector<Glucose::Literal>& assumptions,
                                              uint64_t conflictBudget, bool& improvedBest) {
    improvedBest = false;
    setPhasesToBest();
    solver_.assumptionLiterals.clear();
    for (const Glucose::Literal a : assumptions) solver_.assumptionLiterals.push(a);
    solver_.conflictLimit = conflictBudget;
    solver_.deadlineMilliseconds = std::max<int64_t>(phaseDeadline_, 1);
    solver_.interruptFlag = &runStopRequested;
    solver_.silentRun = true;
    solver_.noTimeLimit = false;
    const Glucose::TruthValue answer = solver_.solveWithAssumptions(false, false);
    solver_.silentRun = false;
    solver_.conflictLimit = 0;
    solver_.deadlineMilliseconds = 0;
    solver_.interruptFlag = nullptr;
    solver_.assumptionLiterals.clear();
    ++solveCount;
    if (answer != Glucose::truthTrue) return answer;

    ++modelCount;
    BitVector model(solverVariableOf_.size());
    for (size_t v = 0; v < solverVariableOf_.size(); ++v)
        model.set(v, solver_.modelValues[solverVariableOf_[v]] == Glucose::truthTrue);
    // Values the instance fixed are the search's too.
    const size_t fixedCount = std::min(model.size(), instance_.fixedValues.size());
    for (size_t v = 0; v < fixedCount; ++v)
        if (instance_.fixedValues[v] != 0) model.set(v, instance_.fixedValues[v] == 1);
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
