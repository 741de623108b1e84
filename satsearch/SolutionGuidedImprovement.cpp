// Solution-guided improvement: the first method of a SAT-based improvement
// phase.
//
// The solver's phases are the best assignment, so a solve that is asked to
// satisfy one more soft clause (by an assumption on its literal) tends to
// find a model next to the best that differs only where that clause needs
// it. The soft clauses the best falsifies are tried heaviest first, those of
// equal weight in an order shuffled with the run's seed, each with one solve
// of at most kConflictBudget conflicts; a cheaper model becomes the best at
// once, so the later solves of the pass start from it. A pass that improved
// is followed by another one over the clauses the new best falsifies. A soft
// clause refuted under its assumption alone can never be satisfied and is
// not tried again. When the solves yield fewer than kMinimumModelRate
// models per second (measured after the first second), the instance is too
// large for this method to pay and the phase ends.

#include <algorithm>

#include "run/RunClock.hpp"
#include "satsearch/SatImprovement.hpp"

namespace {

constexpr uint64_t kConflictBudget = 1000;
constexpr uint64_t kMinimumModelRate = 10;
constexpr int64_t kRateGraceMilliseconds = 1000;

uint64_t nextSplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

}  // namespace

bool SatImprovement::runSolutionGuided() {
    const int64_t started = elapsedMilliseconds();
    const uint64_t modelsBefore = modelCount;
    std::vector<uint32_t> order;
    Glucose::SolverVector<Glucose::Literal> assumption;
    auto falsifiedByBest = [this](uint32_t i) {
        for (const ModelLiteral literal : instance_.clauses[soft_.clause[i]].literals)
            if (best_[literalVariable(literal)] == literalIsPositive(literal)) return false;
        return true;
    };

    for (;;) {
        order.clear();
        for (uint32_t i = 0; i < soft_.clause.size(); ++i)
            if (!softNeverSatisfiable_[i] && falsifiedByBest(i)) order.push_back(i);
        if (order.empty()) return true;
        std::stable_sort(order.begin(), order.end(), [this](uint32_t a, uint32_t b) {
            return soft_.weightOf(instance_, a) > soft_.weightOf(instance_, b);
        });
        // Fisher-Yates within every run of equal weight.
        for (size_t runStart = 0; runStart < order.size();) {
            const uint64_t weight = soft_.weightOf(instance_, order[runStart]);
            size_t runEnd = runStart + 1;
            while (runEnd < order.size() && soft_.weightOf(instance_, order[runEnd]) == weight) ++runEnd;
            for (size_t j = runEnd - 1; j > runStart; --j)
                std::swap(order[j], order[runStart + nextSplitMix(rngState_) % (j - runStart + 1)]);
            runStart = runEnd;
        }

        bool passImproved = false;
        for (const uint32_t i : order) {
            if (!phaseTimeLeft()) return false;
            if (!falsifiedByBest(i)) continue;  // a model of this pass satisfied it already
            assumption.clear();
            assumption.push(soft_.satisfied[i]);
            bool improved = false;
            const Glucose::TruthValue answer = solveOnce(assumption, kConflictBudget, improved);
            passImproved = passImproved || improved;
            if (answer == Glucose::truthFalse) {
                if (solver_.failedAssumptions.empty()) return false;  // the hard clauses are refuted
                softNeverSatisfiable_.set(i, true);
            }
            const int64_t spent = elapsedMilliseconds() - started;
            if (spent >= kRateGraceMilliseconds &&
                (modelCount - modelsBefore) * 1000 < kMinimumModelRate * static_cast<uint64_t>(spent))
                return false;
        }
        if (!passImproved) return true;
    }
}
