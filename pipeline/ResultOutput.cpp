#include "pipeline/ResultOutput.hpp"

#include <algorithm>
#include <cinttypes>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "instance/Evaluation.hpp"
#include "options/OptionTable.hpp"
#include "run/LogLine.hpp"
#include "run/OutputSink.hpp"
#include "run/RunEnd.hpp"
#include "run/RunState.hpp"

namespace {

// The decimal digits of a number that counts up by one: the v line names its
// variables in order, and counting in text is cheaper than converting each
// number afresh, which matters for a line of billions of literals.
class DecimalCounter {
public:
    // Room for every digit of a 64-bit count, and for the fixed-width copy
    // of writeInto.
    static constexpr size_t kWidth = 24;

    const char* begin() const { return digits_; }
    size_t size() const { return length_; }
    void increment() {
        size_t i = length_;
        while (i > 0 && digits_[i - 1] == '9') digits_[--i] = '0';
        if (i > 0) {
            ++digits_[i - 1];
        } else {
            digits_[0] = '1';
            digits_[length_++] = '0';
        }
    }
    // Writes the digits at `out` (which has kWidth bytes of room) with one
    // fixed-width copy, and returns the end of the digits.
    char* writeInto(char* out) const {
        std::memcpy(out, digits_, kWidth);
        return out + length_;
    }

private:
    char digits_[kWidth] = {'1'};
    size_t length_ = 1;
};

}  // namespace

void printSolutionLine(const BitVector& originalAssignment, const MaxSatInstance& instance,
                       FILE* stream) {
    // Signed arithmetic: an assignment shorter than the label count prints
    // no literal from it at all.
    const int64_t fromAssignment =
        static_cast<int64_t>(originalAssignment.size()) - instance.numAddedLabels;
    // The declared variables beyond the assignment occur in no clause.
    const int64_t printed = std::max<int64_t>(fromAssignment, instance.numDeclaredVars);
    // Written in pieces, so that the line never has to be held whole.
    constexpr size_t kPieceBytes = size_t{1} << 16;
    std::vector<char> piece(kPieceBytes + 2 + DecimalCounter::kWidth);
    char* const start = piece.data();
    char* end = start;
    *end++ = 'v';
    DecimalCounter number;
    // Standard output is the run's output sink (a library's solve has one
    // of its own).
    const auto emit = [&](size_t length) {
        if (stream == stdout)
            writeOutput(std::string_view(start, length));
        else
            std::fwrite(start, 1, length, stream);
    };
    const auto flushFull = [&] {
        if (static_cast<size_t>(end - start) < kPieceBytes) return;
        emit(static_cast<size_t>(end - start));
        end = start;
    };
    int64_t i = 0;
    for (; i < std::max<int64_t>(fromAssignment, 0); ++i, number.increment()) {
        *end++ = ' ';
        if (!originalAssignment[static_cast<size_t>(i)]) *end++ = '-';
        end = number.writeInto(end);
        flushFull();
    }
    for (; i < printed; ++i, number.increment()) {
        *end++ = ' ';
        *end++ = '-';
        end = number.writeInto(end);
        flushFull();
    }
    *end++ = '\n';
    emit(static_cast<size_t>(end - start));
    if (stream == stdout)
        flushOutput();
    else
        std::fflush(stream);
}

void mapResultToOriginal(const MaxSatInstance& workingInstance, const BitVector& result,
                         BitVector& originalAssignment) {
    for (size_t original = 0; original < originalAssignment.size(); ++original) {
        if (original >= workingInstance.originalToInternal.size()) break;
        const int32_t internal = workingInstance.originalToInternal[original];
        if (internal >= 0 && static_cast<size_t>(internal) < result.size())
            originalAssignment.set(original, result[static_cast<size_t>(internal)]);
    }
}

ResultVerdict judgeResult(const MaxSatInstance& checkInstance,
                          const BitVector& originalAssignment) {
    ResultVerdict verdict;
    // Hard clauses that preprocessing found falsified are no longer held,
    // but they still break the verdict.
    verdict.hardSatisfied = checkInstance.falsifiedHardClauses == 0;
    uint64_t satisfied = 0;
    const size_t clauseCount =
        std::min(checkInstance.clauses.size(),
                 static_cast<size_t>(checkInstance.nClauses > 0 ? checkInstance.nClauses : 0));
    for (size_t k = 0; k < clauseCount; ++k) {
        const ClauseView clause = checkInstance.clauses[k];
        if (clauseSatisfied(checkInstance, clause, originalAssignment, AssignmentNumbering::Original))
            satisfied += clause.weight;
        else if (clause.weight == checkInstance.topWeight)
            verdict.hardSatisfied = false;
    }
    verdict.cost = checkInstance.totalWeight - satisfied;
    return verdict;
}

bool hardClausesProvedUnsatisfiable(const MaxSatInstance& checkInstance) {
    if (hardClausesRefuted || checkInstance.falsifiedHardClauses > 0) return true;
    for (const auto clause : checkInstance.clauses)
        if (clause.literals.empty() && clause.weight == checkInstance.topWeight) return true;
    return false;
}

namespace {

// True when `result` (internal numbering) satisfies every clause of the
// working instance. Its cost is then the weight of the soft clauses that
// preprocessing found falsified by values the hard clauses force, which
// every solution falsifies too: the result is optimal.
bool satisfiesEveryWorkingClause(const MaxSatInstance& workingInstance, const BitVector& result) {
    for (const auto clause : workingInstance.clauses)
        if (!clauseSatisfied(workingInstance, clause, result, AssignmentNumbering::Internal)) return false;
    return true;
}

void checkFinalAssignment(const MaxSatInstance& checkInstance,
                          const BitVector& originalAssignment) {
    logInfo("check solution original model");
    const uint64_t unsatisfied =
        checkHardClauses(checkInstance, originalAssignment, AssignmentNumbering::Original, LogKind::Error);
    logInfo(formatText("num_unsat = %lu", static_cast<unsigned long>(unsatisfied)));
}

}  // namespace

void finishRun(const MaxSatInstance& workingInstance, const MaxSatInstance& checkInstance,
               const BitVector& result, BitVector& originalAssignment, RunOutcome* outcome) {
    mapResultToOriginal(workingInstance, result, originalAssignment);
    if (Solvers::verbose.value) checkFinalAssignment(checkInstance, originalAssignment);

    const ResultVerdict verdict = judgeResult(checkInstance, originalAssignment);
    if (!verdict.hardSatisfied) {
        // Only a proof makes the hard clauses unsatisfiable; a search that
        // ended without a solution proves nothing.
        if (hardClausesProvedUnsatisfiable(checkInstance))
            logInfo("finished solver, Model is UNSAT");
        else
            logInfo("finished solver, no assignment satisfying the hard clauses was found within the limits");
    } else {
        logInfo(formatText("final_clique_gap = %lu", static_cast<unsigned long>(verdict.cost)));
        char line[32];
        std::snprintf(line, sizeof line, "o %" PRIu64 "\n", verdict.cost);
        writeOutput(line, true);
        logInfo("finished solver");
        if (!outputDropped()) printSolutionLine(originalAssignment, workingInstance, stdout);
    }
    if (outcome != nullptr) {
        outcome->feasible = verdict.hardSatisfied;
        outcome->refuted = !verdict.hardSatisfied && hardClausesProvedUnsatisfiable(checkInstance);
        outcome->cost = verdict.cost;
        outcome->optimal = verdict.hardSatisfied && (verdict.cost == 0 || bestProvedOptimal.load() ||
                                                     satisfiesEveryWorkingClause(workingInstance, result));
    }

    if (!Solvers::outsol.empty()) {
        FILE* file = std::fopen(Solvers::outsol.c_str(), "w");
        if (file == nullptr) {
            logError("could not open file " + Solvers::outsol.text());
            failRun("could not open file " + Solvers::outsol.text(), 1);
        }
        printSolutionLine(originalAssignment, workingInstance, file);
        // A full disk shows only when the line is flushed or the file
        // closed; a solution file that silently lost its line would pass
        // for a result.
        const bool writeFailed = std::ferror(file) != 0;
        if (std::fclose(file) != 0 || writeFailed) {
            logError("could not write file " + Solvers::outsol.text());
            failRun("could not write file " + Solvers::outsol.text(), 1);
        }
    }
}
