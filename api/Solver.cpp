// The library's Solver: its instance model, its options and limits, and
// the solve, which runs the program's pipeline on the calling thread with
// the library's sink and ending rules (run/OutputSink.hpp, run/RunEnd.hpp).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <ctime>
#include <exception>
#include <istream>
#include <mutex>
#include <thread>

#include "anymaxsat/anymaxsat.hpp"
#include "api/InstanceModel.hpp"
#include "api/MemoryFile.hpp"
#include "api/OptionWords.hpp"
#include "instance/WcnfReader.hpp"
#include "localsearch/SrSolver.hpp"
#include "options/OptionTable.hpp"
#include "pipeline/HeapRelease.hpp"
#include "pipeline/ImprovedAssignment.hpp"
#include "pipeline/SolvePipeline.hpp"
#include "run/ImprovementReport.hpp"
#include "run/OutputSink.hpp"
#include "run/RunClock.hpp"
#include "run/RunEnd.hpp"
#include "run/RunState.hpp"
#include "run/StageDeadline.hpp"

namespace anymaxsat {

namespace {

// The option table and the run state are process-wide: one solve at a time.
// Raised while a solve runs.
std::atomic<bool> processSolving{false};

// How often the watcher of a solve looks at the interrupt, the terminate
// callback and the time limit.
constexpr auto kWatchInterval = std::chrono::milliseconds(2);

// With ImproveModel::Given an improvement is held back, not delivered, when
// it comes sooner after the end of the last delivery than this many times
// that delivery's own duration (the model built, counted on the clauses and
// handed to the callback): deliveries then take at most about a tenth of
// the solve, however often the search improves. Both are measured in the
// solving thread's processor time, which a loaded machine does not stretch.
constexpr int kDeliverySpacing = 9;

std::chrono::nanoseconds threadTime() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// The clause lines of a file into the model.
class ModelFiller : public WcnfClauseConsumer {
public:
    explicit ModelFiller(InstanceModel& model) : model_(model) {}
    void clause(std::span<const int32_t> literals, uint64_t weight, bool hard) override {
        model_.addClause(literals, weight, hard);
    }
    void finish(int32_t declaredVariables, bool topStated, uint64_t topWeight) override {
        if (declaredVariables > model_.highestVariable) model_.highestVariable = declaredVariables;
        if (topStated && (!model_.topStated || topWeight > model_.statedTop)) {
            model_.topStated = true;
            model_.statedTop = topWeight;
        }
    }

private:
    InstanceModel& model_;
};

}  // namespace

struct Solver::State {
    InstanceModel model;
    std::vector<std::string> optionWords;
    Limits limits;
    std::function<void(const Improvement&)> onImprove;
    ImproveModel improveModel = ImproveModel::Omitted;
    std::function<void(std::string_view)> onLog;
    std::function<bool()> terminate;
    std::atomic<bool> interrupted{false};

    // During a solve.
    std::chrono::steady_clock::time_point solveStart;
    std::exception_ptr callbackFailure;
    std::exception_ptr terminateFailure;  // read after the watcher has ended
    // With ImproveModel::Given: the assignment handed to the callback, the
    // lowest cost delivered, and an improvement whose assignment comes only
    // at the next hand-over (its time and bound as reported).
    std::vector<bool> improvedModel;
    bool delivered = false;
    uint64_t lowestDelivered = 0;
    bool handOverPending = false;
    Improvement pending;
    // The improvement held back (kDeliverySpacing), the latest one, with
    // its assignment as the stage had it: the next delivery replaces it,
    // the end of the run's sources (before solve() returns) delivers it.
    // `taken` receives each improvement's assignment; holding one swaps it
    // in.
    bool held = false;
    ImprovementSnapshot heldSnapshot;
    Improvement heldImprovement;
    ImprovementSnapshot taken;
    BitVector originalAssignment;
    // In the solving thread's processor time (threadTime).
    std::chrono::nanoseconds lastDeliveryEnd{};
    std::chrono::nanoseconds lastDeliveryTook{};

    // The terminate callback's answer; what it throws stops the solve and
    // comes out of solve() (the watcher's thread must not let it escape).
    // Asked by one thread at a time: the solving thread before the watcher
    // starts, then the watcher.
    bool askTerminate() {
        try {
            return terminate();
        } catch (...) {
            terminateFailure = std::current_exception();
            interrupted.store(true);
            return true;
        }
    }

    void callImprove(const Improvement& improvement) {
        try {
            onImprove(improvement);
        } catch (...) {
            callbackFailure = std::current_exception();
            interrupted.store(true);
        }
    }

    // The caller's variables of `snapshot` (the labels left out) become
    // improvedModel; its cost on the clauses as given is delivered when it
    // is lower than every one before. An assignment that falsifies a hard
    // clause is never handed over (the stages report only ones that satisfy
    // them all). The run's sources must still be set.
    void deliverWithModel(const ImprovementSnapshot& snapshot, Improvement improvement) {
        const std::chrono::nanoseconds start = threadTime();
        originalAssignmentOf(snapshot, originalAssignment);
        const MaxSatInstance& working = *improvementSources.working;
        const size_t labels = static_cast<size_t>(std::max<int64_t>(working.numAddedLabels, 0));
        const size_t covered = originalAssignment.size() > labels ? originalAssignment.size() - labels : 0;
        improvedModel.assign(static_cast<size_t>(model.highestVariable), false);
        for (size_t v = 0; v < covered && v < improvedModel.size(); ++v) improvedModel[v] = originalAssignment[v];
        uint64_t cost = 0;
        if (model.evaluate(improvedModel, cost) && (!delivered || cost < lowestDelivered)) {
            delivered = true;
            lowestDelivered = cost;
            improvement.cost = cost;
            improvement.model = &improvedModel;
            callImprove(improvement);
        }
        lastDeliveryEnd = threadTime();
        lastDeliveryTook = lastDeliveryEnd - start;
    }

    // An improvement with its assignment in `taken`: delivered at once, or
    // held back while the last delivery is recent. A held one that it
    // replaces is older and dearer.
    void offer(const Improvement& improvement) {
        if (threadTime() - lastDeliveryEnd < kDeliverySpacing * lastDeliveryTook) {
            std::swap(heldSnapshot, taken);
            heldImprovement = improvement;
            held = true;
            return;
        }
        held = false;
        deliverWithModel(taken, improvement);
    }

    // Delivers the improvement held back, if any.
    void deliverHeld() {
        if (!held) return;
        held = false;
        if (!callbackFailure) deliverWithModel(heldSnapshot, heldImprovement);
    }

    OutputSink sink() {
        OutputSink s;
        if (onLog) {
            s.context = this;
            s.write = [](void* context, std::string_view text) { static_cast<State*>(context)->onLog(text); };
        }
        return s;
    }

    void readFile(const std::string& path) {
        const InstanceModel::Mark mark = model.mark();
        LibraryRunScope library;
        ScopedOutputSink output(sink());
        ModelFiller filler(model);
        try {
            readWcnfClauses(path, filler);
        } catch (const RunFailure& failure) {
            model.rollBack(mark);
            throw Error(failure.what());
        } catch (...) {
            model.rollBack(mark);
            throw;
        }
    }
};

namespace {

// Stops the pipeline's stages: the stop request that the searches and the
// SAT-based phase poll, the stage deadline that the CDCL solver polls, the
// local search's own flag.
void stopRunningStages() {
    runStopRequested.store(true);
    stageDeadlinePassed.store(true);
    if (SrSolver* search = activeLocalSearch) search->stopRequested.store(true, std::memory_order_relaxed);
}

// A thread that watches one solve until it is told to end.
class SolveWatcher {
public:
    SolveWatcher(Solver::State& state, double seconds) : state_(state), seconds_(seconds) {
        thread_ = std::thread([this] { watch(); });
    }
    ~SolveWatcher() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        wake_.notify_all();
        thread_.join();
    }

private:
    void watch() {
        std::unique_lock<std::mutex> guard(lock_);
        while (!done_) {
            wake_.wait_for(guard, kWatchInterval);
            if (done_) break;
            const double elapsed =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - state_.solveStart).count();
            bool stop = state_.interrupted.load() || (seconds_ > 0 && elapsed >= seconds_);
            if (!stop && state_.terminate) stop = state_.askTerminate();
            // Raised again at every look: a stage that arms its deadline
            // lowers the flag.
            if (stop) stopRunningStages();
        }
    }

    Solver::State& state_;
    const double seconds_;
    std::mutex lock_;
    std::condition_variable wake_;
    bool done_ = false;
    std::thread thread_;
};

void onImprovement(void* context, uint64_t cost) {
    auto& state = *static_cast<Solver::State*>(context);
    if (!state.onImprove || state.callbackFailure) return;
    Improvement improvement;
    improvement.cost = cost;
    improvement.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - state.solveStart).count();
    improvement.lower_bound = provedLowerBound;
    if (state.improveModel == ImproveModel::Omitted) {
        state.callImprove(improvement);
        return;
    }
    if (snapshotImprovedAssignment(state.taken)) {
        state.offer(improvement);
    } else if (improvementSources.holder == ImprovementHolder::HandOver) {
        state.handOverPending = true;
        state.pending = improvement;
    }
}

void onHandOver(void* context, const BitVector& originalAssignment) {
    auto& state = *static_cast<Solver::State*>(context);
    if (!state.handOverPending || !state.onImprove || state.callbackFailure) return;
    state.handOverPending = false;
    state.taken.bits = originalAssignment;
    state.taken.internal = false;
    state.offer(state.pending);
}

// The limits as option values; the watcher holds the exact time limit.
void applyLimits(const Limits& limits) {
    if (limits.flips > 0) Solvers::maxit.value = static_cast<int>(limits.flips);
    if (limits.seconds > 0) {
        const double whole = std::ceil(limits.seconds);
        if (whole < Solvers::timeout.value) Solvers::timeout.value = static_cast<int>(whole);
    }
    globalTimeLimit = Solvers::timeout.value;
}

}  // namespace

Solver::Solver() : state_(std::make_unique<State>()) { prepareOptionWords(); }
Solver::~Solver() = default;
Solver::Solver(Solver&&) noexcept = default;
Solver& Solver::operator=(Solver&&) noexcept = default;

void Solver::add_hard(std::span<const int32_t> clause) { state_->model.addClause(clause, 0, true); }

void Solver::add_soft(std::span<const int32_t> clause, uint64_t weight) {
    state_->model.addClause(clause, weight, false);
}

void Solver::read(const std::string& path) { state_->readFile(path); }

void Solver::read(std::istream& in) {
    MemoryFile file;
    std::string piece(size_t{1} << 20, '\0');
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        file.append(std::string_view(piece.data(), static_cast<size_t>(in.gcount())));
    }
    if (in.bad()) throw Error("could not read the stream");
    state_->readFile(file.path());
}

int32_t Solver::num_vars() const { return state_->model.highestVariable; }
size_t Solver::num_hard() const { return state_->model.hardCount(); }
size_t Solver::num_soft() const { return state_->model.softCount; }

void Solver::set_options(const std::string& words) {
    std::vector<std::string> split = splitOptionWords(words);
    checkOptionWords(split);
    state_->optionWords = std::move(split);
}

void Solver::set_limits(const Limits& limits) {
    if (!(limits.seconds >= 0) || std::isinf(limits.seconds))
        throw Error("the time limit must be a non-negative number of seconds");
    if (limits.flips > 2147483647u) throw Error("the flip limit must be at most 2147483647");
    state_->limits = limits;
}

void Solver::on_improve(std::function<void(const Improvement&)> callback, ImproveModel model) {
    state_->onImprove = std::move(callback);
    state_->improveModel = model;
}
void Solver::on_log(std::function<void(std::string_view)> callback) { state_->onLog = std::move(callback); }
void Solver::set_terminate(std::function<bool()> terminate) { state_->terminate = std::move(terminate); }

void Solver::interrupt() { state_->interrupted.store(true); }

Result Solver::solve() {
    State& state = *state_;
    if (processSolving.exchange(true, std::memory_order_acquire))
        throw BusyError(
            "another solve is running in this process: the solver's state is process-wide, so solves run one at a "
            "time");
    struct EndSolving {
        ~EndSolving() { processSolving.store(false, std::memory_order_release); }
    } endSolving;
    // The interrupt flag is cleared when the solve ends, whatever happens.
    struct ClearInterrupt {
        State& state;
        ~ClearInterrupt() { state.interrupted.store(false); }
    } clearInterrupt{state};

    // What the caller freed before (a file read, its own parse) leaves the
    // heap before the solve builds its instance on top of it.
    releaseFreeHeapPages();
    MemoryFile instance;
    state.model.writeWcnf(instance);

    LibraryRunScope library;
    ScopedOutputSink output(state.sink());
    resetRunState();
    applyOptionWords(state.optionWords);
    applyLimits(state.limits);
    state.callbackFailure = nullptr;
    state.terminateFailure = nullptr;
    state.delivered = false;
    state.handOverPending = false;
    state.held = false;
    state.lastDeliveryTook = {};
    state.solveStart = std::chrono::steady_clock::now();
    setImprovementObserver(onImprovement, &state);
    if (state.improveModel == ImproveModel::Given) {
        setHandOverObserver(onHandOver, &state);
        // The run's last improvement, when it was held back, is delivered
        // while the assignments can still be read.
        setSourcesEndObserver([](void* context) { static_cast<State*>(context)->deliverHeld(); }, &state);
    }
    struct ClearObserver {
        Solver::State& state;
        ~ClearObserver() {
            setImprovementObserver(nullptr, nullptr);
            setHandOverObserver(nullptr, nullptr);
            state.improvedModel = {};
            setSourcesEndObserver(nullptr, nullptr);
            state.taken = {};
            state.heldSnapshot = {};
            state.originalAssignment = {};
        }
    } clearObserver{state};

    LibraryRunResult run;
    // The first look at the terminate callback, before the watcher's
    // thread starts: a solve that ends before the watcher's first look
    // still asks it, and never from two threads at once.
    const bool stopAtOnce = state.interrupted.load() || (state.terminate && state.askTerminate());
    {
        SolveWatcher watcher(state, state.limits.seconds);
        if (stopAtOnce || state.interrupted.load()) stopRunningStages();
        try {
            // The text leaves memory as soon as the reader has built the
            // solve's instance from it.
            const InstanceReadNotice read{[](void* file) { static_cast<MemoryFile*>(file)->clear(); }, &instance};
            run = solveInstanceForLibrary(instance.path(), read);
        } catch (const RunFailure& failure) {
            resetRunState();
            throw Error(failure.what());
        }
    }
    const uint64_t lowerBound = provedLowerBound;
    resetRunState();
    if (state.callbackFailure) std::rethrow_exception(state.callbackFailure);
    if (state.terminateFailure) std::rethrow_exception(state.terminateFailure);

    Result result;
    const RunOutcome& outcome = run.outcome;
    if (outcome.optimal)
        result.status = Status::Optimum;
    else if (outcome.feasible)
        result.status = Status::Feasible;
    else if (outcome.refuted)
        result.status = Status::Infeasible;
    if (outcome.feasible) {
        result.cost = outcome.cost;
        result.model.assign(static_cast<size_t>(state.model.highestVariable), false);
        for (size_t v = 0; v < run.values.size() && v < result.model.size(); ++v) result.model[v] = run.values[v];
    }
    result.lower_bound = outcome.optimal ? outcome.cost : lowerBound;
    return result;
}

}  // namespace anymaxsat
