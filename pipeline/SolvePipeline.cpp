#include "pipeline/SolvePipeline.hpp"

#include <valgrind/callgrind.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <utility>

#include "instance/AssignmentFile.hpp"
#include "instance/Evaluation.hpp"
#include "instance/PackedVariableMaps.hpp"
#include "instance/SatInstanceLoader.hpp"
#include "instance/StartAssignment.hpp"
#include "instance/WcnfReader.hpp"
#include "localsearch/SrSolver.hpp"
#include "localsearch/WeightingSolver.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/EvaluationOutput.hpp"
#include "pipeline/GreedyAssignment.hpp"
#include "pipeline/HeapRelease.hpp"
#include "pipeline/ImprovedAssignment.hpp"
#include "pipeline/LearntClauseExchange.hpp"
#include "instance/LabelPolish.hpp"
#include "pipeline/ProcessEnd.hpp"
#include "pipeline/Restoration.hpp"
#include "pipeline/ResultOutput.hpp"
#include "pipeline/SatImprovementRun.hpp"
#include "pipeline/TerminationSignal.hpp"
#include "pipeline/WcnfDump.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"
#include "run/RunEnd.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"
#include "satsearch/CoreGuidedPhase.hpp"

// Everything the run owns. The program allocates it once and never frees
// it: the process ends by immediate termination, and the termination
// handler may reach the local search through activeLocalSearch until then.
// A library's solve frees it after the run; the members that refer to
// others are declared after them, so they go first.
struct SolveRun {
    MaxSatInstance workingInstance;
    MaxSatInstance originalInstance;  // the instance before simplification, if any
    BitVector initialAssignment;      // per internal variable of workingInstance
    BitVector originalAssignment;     // per original variable
    VerifiedAnswer answer;            // option mse: the last assignment that passed the check
    std::unique_ptr<Glucose::Solver> satSolver;
    std::unique_ptr<SoftLiterals> softLiterals;  // shared by the SAT-based phases
    std::unique_ptr<SatImprovement> improvement;
    std::unique_ptr<CoreGuidedPhase> cores;
    SearchTurns phases;  // the two above, where they exist
    std::unique_ptr<SrSolver> srSearch;
    std::unique_ptr<WeightingSolver> weightingSearch;
    BitVector weightingResult;
};

namespace {

SearchParameters searchParametersFromOptions() {
    SearchParameters parameters{};
    parameters.innerMaxIterations = Solvers::innermaxit.value;
    parameters.geomParameter = Solvers::geom.value;
    parameters.maxStepsWorse = Solvers::maxstepsworse.value;
    parameters.maxRandomClauses = Solvers::maxrandomclauses.value;
    parameters.perturbToWeights = Solvers::perturbtoweights.value;
    parameters.autoParamOff = Solvers::autoparam.value;
    parameters.maxStepsPerturbToSat = Solvers::maxstepsperturbtosat.value;
    parameters.iterLimitGlucose = Solvers::iterLimitGlucose.value;
    parameters.approxTimeFactor = Solvers::approxtime.value;
    parameters.maxIterations = Solvers::maxit.value;
    parameters.timeoutSeconds = Solvers::timeout.value;
    parameters.seed = Solvers::seed.value;
    parameters.verbose = Solvers::verbose.value;
    parameters.veryVerbose = Solvers::vv.value;
    parameters.evaluationOutput = evaluationOutput.load();
    return parameters;
}

// Under option verbose: every hard clause (weight at least topWeight) that
// the local search's result leaves unsatisfied, in internal numbering.
void checkSearchResult(const MaxSatInstance& workingInstance, const BitVector& result) {
    logInfo("check solution");
    const uint64_t unsatisfied =
        checkHardClauses(workingInstance, result, AssignmentNumbering::Internal, LogKind::Error);
    logInfo(formatText("num_unsat = %lu", static_cast<unsigned long>(unsatisfied)));
}

// The time limit is a promise: a run ends, with its result lines, by the
// limit plus one second. The CDCL start (loading, simplification, solve and
// rebuild) may use the first half of the limit, so that the search keeps at
// least the other half. An instance whose hard clauses the greedy start
// satisfies anyway (every hard clause a label clause, or none at all) gives
// it a tenth only: the CDCL start is then worth its time only when it is
// quick, and on a large one no solver is built at all (runsWithoutCdclSolver).
// The search and its repairs end at the limit, the restoration of
// eliminated variables half a second after it, which leaves the other half
// for the result lines. On large instances both end earlier by the time the
// search's set-up took, since what follows them walks the clauses a few
// times too. Without a limit (the default value
// of option timeout) no deadline is armed.
constexpr int64_t kStartShareDivisor = 2;
constexpr int64_t kGreedySatisfiedStartShareDivisor = 10;
constexpr int64_t kRestorationGraceMilliseconds = 500;

bool runHasTimeLimit() { return Solvers::timeout.value < 2147483647; }

int64_t limitMilliseconds() { return int64_t{Solvers::timeout.value} * 1000; }

void armDeadlineIfLimited(int64_t milliseconds) {
    if (runHasTimeLimit()) armStageDeadline(milliseconds);
}

// Without a time limit the opt-in searches (option search 1, satimprove, mse)
// have an answer within moments of reading all the same: the CDCL start's
// solve is bounded by a conflict budget that grows with the instance
// (kStartConflictsBase plus one conflict per kStartLiteralsPerConflict
// literals), after which the search starts from the greedy assignment; and
// under option mse a greedy start that satisfies every hard clause is the
// first answer before the CDCL start begins. Counting conflicts keeps such
// a run the same on every machine. The default run keeps its unbounded
// start.
constexpr uint64_t kStartConflictsBase = 20000;
constexpr uint64_t kStartLiteralsPerConflict = 16;
// The variable elimination of such a start is bounded by work too: at most
// kEliminationPairsBase plus kEliminationPairsPerLiteral resolution pairs
// per literal of the instance (EliminationBudget.hpp).
constexpr uint64_t kEliminationPairsBase = 1000000;
constexpr uint64_t kEliminationPairsPerLiteral = 8;

// A SAT-based phase that would build its own solver for an instance without
// hard clauses of its own is off from this many literals on: its solver
// would hold a clause per soft clause.
constexpr uint64_t kOwnPhaseSolverLiteralLimit = 500000;

bool startBoundedByWork() {
    return !runHasTimeLimit() && (Solvers::search.value == 1 || Solvers::satimprove.value || Solvers::mse.value);
}

uint64_t startConflictBudget(const MaxSatInstance& instance) {
    return kStartConflictsBase + instance.clauses.literalTotal() / kStartLiteralsPerConflict;
}

uint64_t startEliminationBudget(const MaxSatInstance& instance) {
    return kEliminationPairsBase + instance.clauses.literalTotal() * kEliminationPairsPerLiteral;
}

// The search and its repairs stop before the limit by the time the search's
// set-up took: what follows (the search's statistics and final check, the
// restoration, the cost, the result lines and the end of the process) walks
// the clauses a few times too and must fit into the second after the limit.
// On small instances this is the limit itself.
void armSearchDeadline(int64_t setupMilliseconds) { armDeadlineIfLimited(limitMilliseconds() - setupMilliseconds); }

// The search runners below measure the search's set-up time
// (`setupMilliseconds`) and arm the search's deadline by it. Their repairs
// load the hard clauses of `repairInstance` when no solver is handed over;
// without it they have none.

// The default search; its result is its current assignment. With `phases`
// (options satimprove, cores) it alternates with the SAT-based phases.
BitVector& runSrSearch(SolveRun& run, const SearchParameters& parameters, MaxSatInstance* repairInstance,
                       BitVector start, int64_t& setupMilliseconds) {
    const SearchTurns& phases = run.phases;
    const int64_t setupStart = elapsedMilliseconds();
    run.srSearch = std::make_unique<SrSolver>(run.workingInstance, parameters, run.satSolver.get(), repairInstance);
    SrSolver* search = run.srSearch.get();
    improvementSources.srSearch = search;
    improvementSources.searchHolder = ImprovementHolder::SrSearch;
    improvementSources.holder = ImprovementHolder::SrSearch;
    setupMilliseconds = elapsedMilliseconds() - setupStart;
    // The plateau-move draw keeps its fixed parameter; option plateau is
    // parsed and range-checked only.
    search->plateauParameter = 0.01;
    activeLocalSearch = search;
    armSearchDeadline(setupMilliseconds);
    CALLGRIND_START_INSTRUMENTATION;
    if (phases.any())
        solveWithSatImprovement(*search, phases, std::move(start));
    else
        search->solve(std::move(start));
    CALLGRIND_STOP_INSTRUMENTATION;
    improvementSources.holder = ImprovementHolder::None;
    return search->currentAssignment;
}

// The weighting search (option search 1): one round to the limits, or
// rounds alternated with the SAT-based phases (`phases`, options satimprove
// and cores); its result is the best assignment. From its construction on a
// termination signal lets it finish with its best. Without repairs and
// phases nothing reads the variable maps until the search ends or a phase
// that builds its own solver first runs, unless a library asks for the
// assignment of each improvement: a large instance holds them packed
// meanwhile (PackedVariableMaps.hpp).
BitVector& runWeightingSearch(SolveRun& run, MaxSatInstance* repairInstance, BitVector start,
                              int64_t& setupMilliseconds) {
    const SearchTurns& phases = run.phases;
    MaxSatInstance& workingInstance = run.workingInstance;
    WeightingSettings settings;
    settings.scheme = static_cast<WeightingScheme>(Solvers::weighting.value);
    // The default iteration limit is no limit; any other counts flips.
    if (Solvers::maxit.value != 2147483647) settings.maxFlips = static_cast<uint64_t>(Solvers::maxit.value);
    settings.timeoutSeconds = Solvers::timeout.value;
    settings.seed = Solvers::seed.value;
    settings.repairRestartLimit = Solvers::iterLimitGlucose.value;
    settings.restartFlips = static_cast<uint64_t>(Solvers::restartflips.value);
    settings.verbose = Solvers::verbose.value;
    // The working instance lives, unchanged, until the process ends.
    settings.shareInstanceArrays = true;
    localSearchStarted.store(true);
    const int64_t setupStart = elapsedMilliseconds();
    // A SAT-based phase that builds its own solver reads them first when it
    // first runs, and unpacks them then.
    SatImprovement* const lateImprovement =
        phases.improvement != nullptr && !phases.improvement->isSetUp() ? phases.improvement : nullptr;
    const bool mapsUnread = repairInstance == nullptr && phases.improvement == lateImprovement &&
                            phases.cores == nullptr && !improvedAssignmentsWatched() &&
                            workingInstance.clauses.literalTotal() >= kPackedStartLiteralThreshold;
    PackedVariableMaps packedMaps(workingInstance, mapsUnread);
    if (lateImprovement != nullptr) lateImprovement->unpackMapsBeforeSetUp(&packedMaps);
    run.weightingSearch =
        std::make_unique<WeightingSolver>(workingInstance, settings, run.satSolver.get(), repairInstance);
    WeightingSolver* search = run.weightingSearch.get();
    improvementSources.weightingSearch = search;
    improvementSources.searchHolder = ImprovementHolder::WeightingSearch;
    improvementSources.holder = ImprovementHolder::WeightingSearch;
    setupMilliseconds = elapsedMilliseconds() - setupStart;
    armSearchDeadline(setupMilliseconds);
    CALLGRIND_START_INSTRUMENTATION;
    if (phases.any())
        runWeightingWithSatImprovement(*search, phases, start);
    else
        search->runRound(start);
    CALLGRIND_STOP_INSTRUMENTATION;
    if (lateImprovement != nullptr) lateImprovement->unpackMapsBeforeSetUp(nullptr);
    improvementSources.holder = ImprovementHolder::None;
    improvementSources.weightingSearch = nullptr;
    search->printStatistics();
    run.weightingResult = search->bestAssignment();
    // Nothing refers to the search any more (the termination handler knows
    // only the other one): its arrays leave before the result is written.
    run.weightingSearch.reset();
    packedMaps.unpack();
    polishLabels(workingInstance, run.weightingResult);
    return run.weightingResult;
}

}  // namespace

bool greedyStartSatisfiesHardClauses(const MaxSatInstance& instance) {
    return instance.numHardClauses == 0;
}

bool runsWithoutCdclSolver(const MaxSatInstance& instance) {
    return greedyStartSatisfiesHardClauses(instance) && instance.clauses.literalTotal() > kSolverFreeLiteralThreshold;
}

BitVector computeSimpleStartAssignment(const MaxSatInstance& instance, int method) {
    const size_t variableCount = instance.nVars > 0 ? static_cast<size_t>(instance.nVars) : 0;
    switch (method) {
        case 0: return BitVector(variableCount, false);
        case 1: return BitVector(variableCount, true);
        default: return computeGreedyAssignment(instance);
    }
}

void overlayAssignment(const MaxSatInstance& instance, const BitVector& fileValues,
                       BitVector& initialAssignment) {
    forEachInternalValue(instance, fileValues, [&](int32_t internal, bool value) {
        if (static_cast<size_t>(internal) < initialAssignment.size())
            initialAssignment.set(static_cast<size_t>(internal), value);
    });
}

BitVector deriveOriginalAssignment(const MaxSatInstance& instance,
                                   const BitVector& initialAssignment) {
    const size_t originalCount = instance.originalToInternal.size();
    BitVector values(originalCount);
    for (size_t original = 0; original < originalCount; ++original) {
        const int32_t internal = instance.originalToInternal[original];
        if (internal >= 0) {
            if (static_cast<size_t>(internal) < initialAssignment.size())
                values.set(original, initialAssignment[static_cast<size_t>(internal)]);
        } else if (original < instance.originalFixedValues.size()) {
            values.set(original, instance.originalFixedValues[original] == 1);
        }
    }
    return values;
}

namespace {

// What the assignments of the improvements are read against once the start
// is there (ImprovedAssignment.hpp).
void noteImprovementBasis(SolveRun& run, Glucose::SimpSolver* preprocessingSolver) {
    improvementSources.working = &run.workingInstance;
    improvementSources.original = run.originalInstance.originalToInternal.empty() ? nullptr : &run.originalInstance;
    improvementSources.originalStart = &run.originalAssignment;
    improvementSources.preprocessing = Solvers::elim.value ? preprocessingSolver : nullptr;
}

// The whole run. A normal end returns (the caller ends the process, a
// library's solve returns too: an exception thrown for it would make its
// caller's process load the unwinding tables of the whole library, some
// hundreds of kilobytes resident, at the end of a first solve). The form
// of option mse ends in finishEvaluationRun, failures through failRun.
void runPipeline(const std::string& instanceFile, SolveRun& run, RunOutcome* outcome, InstanceReadNotice read = {}) {
    std::srand(static_cast<unsigned>(Solvers::seed.value));
    logInfo("start maxsat solver");

    // The one place that reads option mse: every stage asks evaluationOutput.
    const bool evaluation = Solvers::mse.value;
    evaluationOutput.store(evaluation);
    if (evaluation && !runEndsByException()) installInterruptHandler();
    const SearchParameters parameters = searchParametersFromOptions();

    // The SAT-based start simplifies the hard clauses itself; the reader's
    // unit and pure propagation is then skipped.
    const int startMethod = Solvers::calcinitsol.value;
    if (startMethod == 3) Solvers::preproc.value = false;

    if (!readWcnfFile(instanceFile, run.workingInstance, Solvers::timeout.value)) {
        // The reader stopped building clauses at the time limit: there is no
        // instance to search and no assignment to print.
        logWarning("no solution found: reading the instance stopped at the time limit");
        if (evaluation) finishEvaluationRun(run.workingInstance, run.answer, nullptr);
        return;
    }
    if (read.call != nullptr) read.call(read.context);
    MaxSatInstance& workingInstance = run.workingInstance;
    logInfo(formatText("model has nClauses: %d nVars: %d", workingInstance.nClauses,
                       workingInstance.nVars));
    // The reader's buffers and bookkeeping are gone.
    releaseFreeHeapPages();

    // The SAT-based start leaves its solver behind for the repairs of the
    // search and, when it is the preprocessing solver, for the restoration.
    Glucose::SimpSolver* preprocessingSolver = nullptr;
    // Options satimprove and cores need the solver for their phases, and the
    // repairs then share it. Option satimprove alone builds the solver of its
    // phase when the phase first runs; the core-guided phase shares the
    // solver and the soft literals with it, so option cores builds it here.
    // On a large instance without hard clauses of its own that solver would
    // hold a clause per soft clause besides its label clauses: the core-guided
    // phase is off there, as a phase on a solver of its own is, and the run
    // goes on as without it.
    const bool coresTooLarge = Solvers::cores.value && runsWithoutCdclSolver(workingInstance) &&
                               workingInstance.clauses.literalTotal() >= kOwnPhaseSolverLiteralLimit;
    if (coresTooLarge)
        logInfo(formatText("cores: %zu literals without a hard clause of their own: the phase's solver would "
                           "hold a clause per soft clause; the phase is off",
                           workingInstance.clauses.literalTotal()));
    const bool withCores = Solvers::cores.value && !coresTooLarge;
    const bool satPhases = Solvers::satimprove.value || withCores;
    const bool withoutSolver = !withCores && runsWithoutCdclSolver(workingInstance);
    if (withoutSolver)
        logInfo(formatText("no CDCL solver for %zu literals without a hard clause of their own: %s%s",
                           workingInstance.clauses.literalTotal(),
                           startMethod == 3 ? "no CDCL start, no repairs" : "no repairs",
                           Solvers::satimprove.value ? "; the SAT-based phase loads the clauses when it first runs"
                                                     : ""));
    const bool boundedByWork = startBoundedByWork();
    // The greedy start per original variable when it was the first answer.
    BitVector greedyAnswer;
    if (startMethod == 3 && !withoutSolver) {
        const bool greedySatisfies = greedyStartSatisfiesHardClauses(workingInstance);
        if (evaluation && boundedByWork && greedySatisfies) {
            // The greedy start is an answer at once; the CDCL start may still
            // find a cheaper one.
            const BitVector greedy = computeSimpleStartAssignment(workingInstance, 2);
            greedyAnswer = deriveOriginalAssignment(workingInstance, greedy);
            mapResultToOriginal(workingInstance, greedy, greedyAnswer);
            if (!acceptAnswer(workingInstance, greedyAnswer, run.answer, false)) greedyAnswer.clear();
            else if (!Solvers::verbose.value) answerAvailable.store(true);
        }
        const int64_t share =
            limitMilliseconds() / (greedySatisfies ? kGreedySatisfiedStartShareDivisor : kStartShareDivisor);
        armDeadlineIfLimited(share);
        const uint64_t conflictBudget = boundedByWork ? startConflictBudget(workingInstance) : 0;
        const uint64_t eliminationBudget = boundedByWork ? startEliminationBudget(workingInstance) : 0;
        StartAssignment start = computeStartAssignment(workingInstance, run.originalAssignment,
                                                       run.originalInstance, conflictBudget, eliminationBudget);
        disarmStageDeadline();
        // The preprocessing structures and the clauses that elimination
        // removed are gone.
        releaseFreeHeapPages();
        run.initialAssignment = std::move(start.assignment);
        run.satSolver = std::move(start.solver);
        preprocessingSolver = start.simpSolver;
        if (start.stoppedAtDeadline) {
            logInfo(formatText("the CDCL start used up its share of the time limit (%d.%03d s): the search starts "
                               "from the greedy assignment%s",
                               static_cast<int>(share / 1000), static_cast<int>(share % 1000),
                               greedySatisfies ? ", which satisfies every hard clause" : ""));
            run.initialAssignment = computeSimpleStartAssignment(workingInstance, 2);
        } else if (start.stoppedAtBudget) {
            logInfo(formatText("the CDCL start used up its budget of %llu conflicts: the search starts from the "
                               "greedy assignment%s",
                               static_cast<unsigned long long>(conflictBudget),
                               greedySatisfies ? ", which satisfies every hard clause" : ""));
            run.initialAssignment = computeSimpleStartAssignment(workingInstance, 2);
        }
    } else {
        // Without a solver the SAT-based start falls back to the greedy one.
        run.initialAssignment = computeSimpleStartAssignment(workingInstance, startMethod);
    }
    // Under option mse the start assignment is checked below, and a signal
    // from here on lets the run print it when it passes: the steps up to the
    // search take time in proportion to the instance only.
    if (evaluation && !Solvers::verbose.value) answerAvailable.store(true);

    if (!Solvers::initsol.empty())
        overlayAssignment(workingInstance, readAssignmentFile(Solvers::initsol.text()),
                          run.initialAssignment);

    if (run.originalAssignment.empty())
        run.originalAssignment = deriveOriginalAssignment(workingInstance, run.initialAssignment);

    if (Solvers::verbose.value && !writeWcnfDump(workingInstance, "tmp.wcnf")) {
        logError("could not open file tmp.wcnf");
        failRun("could not open file tmp.wcnf", 1);
    }

    // The final check and the cost refer to the instance as read: the one
    // before simplification when there is one.
    MaxSatInstance& checkInstance = run.originalInstance.originalToInternal.empty()
                                        ? run.workingInstance
                                        : run.originalInstance;

    if (runEndsByException() && !evaluation) {
        // A library's solve has nothing left to search for once the hard
        // clauses are refuted (the program searches on to its limits).
        if (hardClausesProvedUnsatisfiable(checkInstance)) runStopRequested.store(true);
        // Its caller hears of the start assignment as its first improvement
        // when it satisfies the hard clauses: the searches report only what
        // improves on it.
        BitVector start = run.originalAssignment;
        mapResultToOriginal(workingInstance, run.initialAssignment, start);
        const ResultVerdict verdict = judgeResult(checkInstance, start);
        noteImprovementBasis(run, preprocessingSolver);
        improvementSources.start = &start;
        improvementSources.holder = ImprovementHolder::Start;
        if (verdict.hardSatisfied) reportImprovedCost(verdict.cost);
        improvementSources.holder = ImprovementHolder::None;
        improvementSources.start = nullptr;
    }

    if (evaluation) {
        // A proof ends the run at once; otherwise the start assignment is the
        // first answer when it satisfies the hard clauses. A stop requested
        // by now leaves it the only one.
        if (hardClausesProvedUnsatisfiable(checkInstance)) {
            answerAvailable.store(true);
            finishEvaluationRun(checkInstance, run.answer, nullptr);
        }
        BitVector start = run.originalAssignment;
        mapResultToOriginal(workingInstance, run.initialAssignment, start);
        if (!acceptAnswer(checkInstance, start, run.answer, false) && !greedyAnswer.empty() &&
            Solvers::initsol.empty()) {
            // The CDCL start costs more than the greedy answer before it: the
            // search starts from the greedy one, so that its result is never
            // above the last o line. That one satisfies every hard clause of
            // a rebuilt instance too (its clauses are resolvents of the
            // clauses it satisfies).
            for (int32_t i = 0; i < workingInstance.nVars; ++i)
                run.initialAssignment.set(static_cast<size_t>(i),
                                          greedyAnswer[static_cast<size_t>(workingInstance.internalToOriginal[i])]);
        }
        if (runStopRequested.load()) finishEvaluationRun(checkInstance, run.answer, nullptr);
    }

    // The SAT-based phases need a solver with the hard clauses even without
    // the SAT-based start; the search's repairs then share it, and both
    // phases share the soft clauses' literals on it. Without repairs (no hard
    // clause of its own) and without the core-guided phase nothing else
    // needs the solver before the improvement phase: that phase builds it
    // when it first runs.
    if (satPhases) {
        SatImprovementSettings phaseSettings{parameters.timeoutSeconds, parameters.seed, parameters.verbose};
        if (run.satSolver == nullptr && withoutSolver) {
            // On a large one it builds none (SatImprovementSettings).
            phaseSettings.ownSolverLiteralLimit = kOwnPhaseSolverLiteralLimit;
            run.improvement = std::make_unique<SatImprovement>(workingInstance, checkInstance, phaseSettings);
            run.phases.improvement = run.improvement.get();
        } else {
            if (run.satSolver == nullptr) {
                SatInstanceLoader loader("", checkInstance);
                run.satSolver = createPlainSolver(loader, true);
            }
            run.softLiterals =
                std::make_unique<SoftLiterals>(buildSoftLiterals(workingInstance, checkInstance, *run.satSolver));
            if (Solvers::satimprove.value) {
                run.improvement = std::make_unique<SatImprovement>(workingInstance, checkInstance, *run.satSolver,
                                                                   phaseSettings, run.softLiterals.get());
                run.phases.improvement = run.improvement.get();
            }
            if (withCores) {
                CoreGuidedSettings settings;
                settings.timeoutSeconds = parameters.timeoutSeconds;
                settings.verbose = parameters.verbose;
                settings.instanceLiterals = checkInstance.clauses.literalTotal();
                run.cores =
                    std::make_unique<CoreGuidedPhase>(workingInstance, *run.softLiterals, *run.satSolver, settings);
                run.phases.cores = run.cores.get();
            }
        }
    }

    // A library's caller may hand clauses to the phases' solver.
    if (const LearntClauseExchange* exchange = learntClauseExchange(); exchange != nullptr && run.satSolver != nullptr)
        giveLearntClauses(*run.satSolver, checkInstance, *exchange);

    // The SAT-based phases report models of the run's solver; the
    // improvement phase on a solver of its own hands them over only.
    if (run.phases.any()) {
        improvementSources.phaseHolder =
            run.satSolver != nullptr ? ImprovementHolder::SolverModel : ImprovementHolder::HandOver;
        improvementSources.phaseSolver = run.satSolver.get();
        improvementSources.softLiterals = run.softLiterals.get();
    }

    int64_t setupMilliseconds = 0;
    MaxSatInstance* repairInstance = withoutSolver ? nullptr : &checkInstance;
    BitVector& result = Solvers::search.value == 1
                            ? runWeightingSearch(run, repairInstance, std::move(run.initialAssignment), setupMilliseconds)
                            : runSrSearch(run, parameters, repairInstance, std::move(run.initialAssignment),
                                          setupMilliseconds);
    if (run.phases.cores != nullptr) run.phases.cores->logFinalStatistics(result);
    // The restoration's deadline moves forward by the same reserve.
    armDeadlineIfLimited(limitMilliseconds() + kRestorationGraceMilliseconds - setupMilliseconds);
    resultOutputStarted.store(true);

    if (Solvers::verbose.value) checkSearchResult(workingInstance, result);
    restoreEliminated(workingInstance, run.originalInstance, preprocessingSolver, result,
                      run.originalAssignment);
    if (evaluation) {
        mapResultToOriginal(workingInstance, result, run.originalAssignment);
        finishEvaluationRun(checkInstance, run.answer, &run.originalAssignment);
    }
    finishRun(workingInstance, checkInstance, result, run.originalAssignment, outcome);
}

}  // namespace

void solveInstanceFile(const std::string& instanceFile) {
    runPipeline(instanceFile, *new SolveRun, nullptr);
    endRunImmediately();
}

LibraryRunResult solveInstanceForLibrary(const std::string& instanceFile, InstanceReadNotice read) {
    LibraryRunResult result;
    // The CDCL start's record of the variables it removed, from a run before.
    eliminatedVariables.clear();
    propagatedValues.clear();
    clearImprovementSources();
    auto run = std::make_unique<SolveRun>();
    try {
        runPipeline(instanceFile, *run, &result.outcome, read);
    } catch (const RunEnded&) {
    }
    if (const LearntClauseExchange* exchange = learntClauseExchange(); exchange != nullptr && run->satSolver != nullptr) {
        // Not after a repair that lent the run's solver clauses of the search,
        // nor after the core phase hardened soft clauses into unit clauses:
        // what the solver learnt since holds for the assignments cheaper than
        // this solve's best only, not under the next solve's weights.
        uint64_t clausesBeyondHard = run->cores != nullptr ? run->cores->hardenedEntries : 0;
        if (run->srSearch != nullptr && run->srSearch->cdclRepair.satSolver == run->satSolver.get())
            clausesBeyondHard += run->srSearch->cdclRepair.insertedClauseCount;
        if (run->weightingSearch != nullptr && run->weightingSearch->cdclRepair.satSolver == run->satSolver.get())
            clausesBeyondHard += run->weightingSearch->cdclRepair.insertedClauseCount;
        const MaxSatInstance& solverInstance =
            run->originalInstance.originalToInternal.empty() ? run->workingInstance : run->originalInstance;
        if (clausesBeyondHard == 0) takeLearntClauses(*run->satSolver, solverInstance, *exchange);
    }
    // The handler's pointer must not outlive the search, nor the
    // improvements' sources the run.
    activeLocalSearch = nullptr;
    clearImprovementSources();
    eliminatedVariables = {};
    propagatedValues = {};
    if (result.outcome.feasible) {
        const size_t labels = static_cast<size_t>(std::max<int64_t>(run->workingInstance.numAddedLabels, 0));
        const BitVector& values = run->originalAssignment;
        const size_t covered = values.size() > labels ? values.size() - labels : 0;
        result.values.resize(covered);
        for (size_t v = 0; v < covered; ++v) result.values[v] = values[v];
    }
    return result;
}
