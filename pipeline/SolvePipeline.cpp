#include "pipeline/SolvePipeline.hpp"

#include <valgrind/callgrind.h>

#include <cstdlib>
#include <utility>

#include "instance/AssignmentFile.hpp"
#include "instance/Evaluation.hpp"
#include "instance/StartAssignment.hpp"
#include "instance/WcnfReader.hpp"
#include "localsearch/SrSolver.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/GreedyAssignment.hpp"
#include "pipeline/LogLine.hpp"
#include "pipeline/ProcessEnd.hpp"
#include "pipeline/Restoration.hpp"
#include "pipeline/ResultOutput.hpp"
#include "pipeline/RunClock.hpp"
#include "pipeline/RunState.hpp"
#include "pipeline/StageDeadline.hpp"
#include "pipeline/WcnfDump.hpp"

namespace {

// Everything the run owns. Allocated once and never freed: the process ends
// by immediate termination, and the termination handler may reach the local
// search through activeLocalSearch until then.
struct SolveRun {
    MaxSatInstance workingInstance;
    MaxSatInstance originalInstance;  // the instance before simplification, if any
    BitVector initialAssignment;      // per internal variable of workingInstance
    BitVector originalAssignment;     // per original variable
};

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
// quick. The search and its repairs end at the limit, the restoration of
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

}  // namespace

bool greedyStartSatisfiesHardClauses(const MaxSatInstance& instance) {
    return instance.numHardClauses == 0;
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
    const size_t covered = std::min(fileValues.size(), instance.originalToInternal.size());
    for (size_t original = 0; original < covered; ++original) {
        const int32_t internal = instance.originalToInternal[original];
        if (internal >= 0 && static_cast<size_t>(internal) < initialAssignment.size())
            initialAssignment.set(static_cast<size_t>(internal), fileValues[original]);
    }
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

void solveInstanceFile(const std::string& instanceFile) {
    std::srand(static_cast<unsigned>(Solvers::seed.value));
    logInfo("start maxsat solver");

    SolveRun& run = *new SolveRun;
    const SearchParameters parameters = searchParametersFromOptions();

    // The SAT-based start simplifies the hard clauses itself; the reader's
    // unit and pure propagation is then skipped.
    const int startMethod = Solvers::calcinitsol.value;
    if (startMethod == 3) Solvers::preproc.value = false;

    if (!readWcnfFile(instanceFile, run.workingInstance, Solvers::timeout.value)) {
        // The reader stopped building clauses at the time limit: there is no
        // instance to search and no assignment to print.
        logWarning("no solution found: reading the instance stopped at the time limit");
        endRunImmediately();
    }
    MaxSatInstance& workingInstance = run.workingInstance;
    logInfo(formatText("model has nClauses: %d nVars: %d", workingInstance.nClauses,
                       workingInstance.nVars));

    // The SAT-based start leaves its solver behind for the repairs of the
    // search and, when it is the preprocessing solver, for the restoration.
    Glucose::Solver* satSolver = nullptr;
    Glucose::SimpSolver* preprocessingSolver = nullptr;
    if (startMethod == 3) {
        const bool greedySatisfies = greedyStartSatisfiesHardClauses(workingInstance);
        const int64_t share =
            limitMilliseconds() / (greedySatisfies ? kGreedySatisfiedStartShareDivisor : kStartShareDivisor);
        armDeadlineIfLimited(share);
        StartAssignment start =
            computeStartAssignment(workingInstance, run.originalAssignment, run.originalInstance);
        disarmStageDeadline();
        run.initialAssignment = std::move(start.assignment);
        satSolver = start.solver.release();
        preprocessingSolver = start.simpSolver;
        if (start.stoppedAtDeadline) {
            logInfo(formatText("the CDCL start used up its share of the time limit (%d.%03d s): the search starts "
                               "from the greedy assignment%s",
                               static_cast<int>(share / 1000), static_cast<int>(share % 1000),
                               greedySatisfies ? ", which satisfies every hard clause" : ""));
            run.initialAssignment = computeSimpleStartAssignment(workingInstance, 2);
        }
    } else {
        run.initialAssignment = computeSimpleStartAssignment(workingInstance, startMethod);
    }

    if (!Solvers::initsol.empty())
        overlayAssignment(workingInstance, readAssignmentFile(Solvers::initsol.text()),
                          run.initialAssignment);

    if (run.originalAssignment.empty())
        run.originalAssignment = deriveOriginalAssignment(workingInstance, run.initialAssignment);

    if (Solvers::verbose.value && !writeWcnfDump(workingInstance, "tmp.wcnf")) {
        logError("could not open file tmp.wcnf");
        std::exit(1);
    }

    // The final check and the cost refer to the instance as read: the one
    // before simplification when there is one.
    MaxSatInstance& checkInstance = run.originalInstance.originalToInternal.empty()
                                        ? run.workingInstance
                                        : run.originalInstance;

    const int64_t setupStart = elapsedMilliseconds();
    auto* search = new SrSolver(workingInstance, parameters, satSolver, &checkInstance);
    const int64_t setupMilliseconds = elapsedMilliseconds() - setupStart;
    // The plateau-move draw keeps its fixed parameter; option plateau is
    // parsed and range-checked only.
    search->plateauParameter = 0.01;
    activeLocalSearch = search;
    // The search and its repairs stop before the limit by the time the
    // search's set-up took: what follows (the search's statistics and final
    // check, the restoration, the cost, the result lines and the end of the
    // process) walks the clauses a few times too and must fit into the
    // second after the limit. On small instances this is the limit itself.
    armDeadlineIfLimited(limitMilliseconds() - setupMilliseconds);
    CALLGRIND_START_INSTRUMENTATION;
    search->solve(std::move(run.initialAssignment));
    CALLGRIND_STOP_INSTRUMENTATION;
    // The restoration's deadline moves forward by the same reserve.
    armDeadlineIfLimited(limitMilliseconds() + kRestorationGraceMilliseconds - setupMilliseconds);
    resultOutputStarted.store(true);
    BitVector& result = search->currentAssignment;

    if (Solvers::verbose.value) checkSearchResult(workingInstance, result);
    restoreEliminated(workingInstance, run.originalInstance, preprocessingSolver, result,
                      run.originalAssignment);
    finishRun(workingInstance, checkInstance, result, run.originalAssignment);
}
