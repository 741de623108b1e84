/*
 * Settles what a run prints last. The final assignment is judged against the clauses of
 * checkInstance and compared with the lowest cost reported so far; if it fails, whatever
 * acceptAnswer stored in the VerifiedAnswer earlier is used. That one struct then decides the
 * status line, the value line, the optional solution file and the exit status, so these cannot
 * disagree. finishEvaluationRun drives the sequence and does not return.
 */
#include "pipeline/EvaluationOutput.hpp"

#include <algorithm>
#include <cinttypes>
#include <string>

#include "options/OptionTable.hpp"
#include "pipeline/ProcessEnd.hpp"
#include "pipeline/ResultOutput.hpp"
#include "run/ImprovementReport.hpp"
#include "run/LogLine.hpp"
#include "run/RunState.hpp"

size_t coveredVariableCount(const MaxSatInstance& checkInstance) {
    const size_t mapped = checkInstance.originalToInternal.size();
    const auto labels = static_cast<size_t>(checkInstance.numAddedLabels > 0 ? checkInstance.numAddedLabels : 0);
    // Comparing before subtracting keeps the unsigned result from wrapping: 10 mapped variables
    // with 3 labels give 7, and more labels than variables give 0.
    return mapped > labels ? mapped - labels : 0;
}

size_t declaredVariableCount(const MaxSatInstance& checkInstance) {
    const auto declared =
        static_cast<size_t>(checkInstance.numDeclaredVars > 0 ? checkInstance.numDeclaredVars : 0);
    // Clauses may use variables above the declared count: 7 covered and 5 declared give 7, while 7
    // covered and 9 declared give 9.
    return std::max(coveredVariableCount(checkInstance), declared);
}

bool acceptAnswer(const MaxSatInstance& checkInstance, const BitVector& originalAssignment,
                  VerifiedAnswer& answer, bool explain) {
    const ResultVerdict verdict = judgeResult(checkInstance, originalAssignment);
    if (!verdict.hardSatisfied) {
        if (explain) logError("the final assignment falsifies a hard clause");
        return false;
    }
    // An equal cost passes. Until a cost has been reported there is nothing to compare with, hence
    // the test of costReported first.
    if (costReported && verdict.cost > lowestReportedCost) {
        if (explain)
            logError(formatText("the final assignment costs %" PRIu64 ", not the %" PRIu64 " of the last o line",
                                verdict.cost, lowestReportedCost));
        return false;
    }
    reportImprovedCost(verdict.cost);
    answer.present = true;
    answer.cost = verdict.cost;
    answer.assignment = originalAssignment;
    return true;
}

void writeBinarySolutionLine(const BitVector& assignment, size_t coveredVariables, size_t declaredVariables,
                             FILE* stream) {
    constexpr size_t kBlock = size_t{1} << 16;
    // Static, so two calls must not run at the same time.
    static char buffer[kBlock];
    buffer[0] = 'v';
    buffer[1] = ' ';
    size_t used = 2;
    // The minimum keeps the index below inside the assignment. With 6 bits, 5 covered and 8
    // declared variables, positions 0 to 4 come from the assignment and 5 to 7 are '0'.
    const size_t covered = std::min({assignment.size(), coveredVariables, declaredVariables});
    for (size_t i = 0; i < declaredVariables; ++i) {
        if (used == kBlock) {
            std::fwrite(buffer, 1, used, stream);
            used = 0;
        }
        buffer[used++] = i < covered && assignment[i] ? '1' : '0';
    }
    // With 65534 variables the prefix and digits fill the block exactly, and the end of line would
    // land one past the buffer without this write.
    if (used == kBlock) {
        std::fwrite(buffer, 1, used, stream);
        used = 0;
    }
    buffer[used++] = '\n';
    std::fwrite(buffer, 1, used, stream);
    std::fflush(stream);
}

namespace {

// Option outsol: the answer in the signed-literal form that option initsol
// reads. A failure is logged; the answer is still printed with its status.
void writeSolutionFile(const MaxSatInstance& checkInstance, const BitVector& assignment) {
    FILE* file = std::fopen(Solvers::outsol.c_str(), "w");
    if (file == nullptr) {
        logError("could not open file " + Solvers::outsol.text());
        return;
    }
    printSolutionLine(assignment, checkInstance, file);
    // The error flag has to be read before fclose, which ends the stream's life. fclose still runs
    // in either case and can fail itself while flushing.
    const bool writeFailed = std::ferror(file) != 0;
    if (std::fclose(file) != 0 || writeFailed) logError("could not write file " + Solvers::outsol.text());
}

// Cost 0, or the cost that the SAT-based improvement proved optimal.
bool provedOptimal(const VerifiedAnswer& answer) {
    // The proof counts only for an answer of that very cost: with 10 proved optimal, an answer of
    // cost 12 stays merely satisfiable.
    return answer.cost == 0 || (bestProvedOptimal.load() && answer.cost == provedOptimalCost);
}

}  // namespace

const char* statusLineOf(const VerifiedAnswer& answer, bool refuted) {
    if (answer.present) return provedOptimal(answer) ? "s OPTIMUM FOUND" : "s SATISFIABLE";
    return refuted ? "s UNSATISFIABLE" : "s UNKNOWN";
}

// Tests the same conditions in the same order as statusLineOf; a change to one needs the same
// change in the other.
int exitStatusOf(const VerifiedAnswer& answer, bool refuted) {
    if (answer.present) return provedOptimal(answer) ? 30 : 10;
    return refuted ? 20 : 0;
}

void finishEvaluationRun(const MaxSatInstance& checkInstance, VerifiedAnswer& answer,
                         const BitVector* finalAssignment) {
    // From here on a signal changes nothing: the answer is written whole.
    resultOutputStarted.store(true);
    // After an "o" line the final assignment must pass; before one, failing
    // only means that nothing feasible was found.
    if (finalAssignment != nullptr && !acceptAnswer(checkInstance, *finalAssignment, answer, costReported)) {
        // A rejected assignment leaves the answer untouched, so an earlier accepted one is still
        // here to print.
        if (answer.present)
            logError(formatText("printing the last assignment that passed the check instead, of cost %" PRIu64,
                                answer.cost));
        else if (costReported)
            logError("no assignment passed the check");
    }
    // Refutation is considered only without an answer, so an accepted assignment is never printed
    // as unsatisfiable.
    const bool refuted = !answer.present && hardClausesProvedUnsatisfiable(checkInstance);
    if (!answer.present && !refuted)
        logInfo("no assignment satisfying the hard clauses was found within the limits");
    if (answer.present && !Solvers::outsol.empty()) writeSolutionFile(checkInstance, answer.assignment);
    std::printf("%s\n", statusLineOf(answer, refuted));
    if (answer.present) writeBinarySolutionLine(answer.assignment, coveredVariableCount(checkInstance),
                                                    declaredVariableCount(checkInstance), stdout);
    endRunImmediately(exitStatusOf(answer, refuted));
}
