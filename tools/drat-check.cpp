// drat-check: checks a DRAT refutation of a DIMACS CNF formula.
//
//   drat-check FORMULA.cnf[.gz] PROOF.drat[.gz]
//
// Built as build/drat-check. The formula and the proof may each be plain or
// gzip-compressed. The proof is in text form: a line of literals ending in 0
// adds that clause (a lemma), a line "d lit ... 0" deletes a clause, lines
// starting with "c" are comments. Variables beyond the formula's may occur
// in the proof (fresh variables of extended resolution).
//
// Every lemma is checked, in the order of the proof, to be implied by
// reverse unit propagation (RUP) or, failing that, to be a resolution
// asymmetric tautology (RAT) on its first literal. The proof is accepted
// once unit propagation on the formula and the lemmas so far reaches a
// conflict: when the empty clause is added, or earlier (also when the
// formula itself is conflicting by unit propagation, with any proof).
//
// Deletions follow the usual conventions of DRAT checkers: a deletion of a
// clause that is the reason of a literal of the top-level assignment (a
// unit clause, or a clause that became unit) is ignored, and a deletion of
// a clause that is not in the formula is ignored with a warning; both are
// counted. Deleting one copy of a clause present twice leaves the other.
//
// Output: "s VERIFIED" and exit status 0 when the proof refutes the formula;
// "s NOT VERIFIED" and status 1 otherwise, after a line naming the first
// proof line that fails (or saying that the proof ends without a
// refutation); a clear message and status 2 for unreadable or malformed
// input and bad usage. The checker shares no code with the solver.

#include "tools/DratChecker.hpp"
#include "tools/DratInput.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Every diagnostic line: a comment line on standard output.
void note(const char* format, ...) {
    std::va_list arguments;
    va_start(arguments, format);
    std::fputs("c ", stdout);
    std::vfprintf(stdout, format, arguments);
    std::fputc('\n', stdout);
    va_end(arguments);
}

// The literals of a proof line as written, shortened when long.
std::string clauseText(const drat::ProofInput& proof, const drat::ClauseSpan& step) {
    std::string text;
    const uint32_t shown = std::min<uint32_t>(step.size, 12);
    for (uint32_t i = 0; i < shown; ++i) text += std::to_string(proof.literals[step.begin + i]) + " ";
    if (shown < step.size) text += "... ";
    return text + "0";
}

void noteCounts(const drat::CheckCounts& counts) {
    note("lemmas %llu RUP %llu RAT, deletions %llu (%llu of reason clauses ignored, %llu not found)",
         static_cast<unsigned long long>(counts.rupLemmas),
         static_cast<unsigned long long>(counts.ratLemmas),
         static_cast<unsigned long long>(counts.deletions),
         static_cast<unsigned long long>(counts.ignoredReasonDeletions),
         static_cast<unsigned long long>(counts.unmatchedDeletions));
    note("propagations %llu", static_cast<unsigned long long>(counts.propagations));
}

int verified(const drat::CheckCounts& counts) {
    noteCounts(counts);
    std::puts("s VERIFIED");
    return 0;
}

int notVerified(const drat::CheckCounts& counts) {
    noteCounts(counts);
    std::puts("s NOT VERIFIED");
    return 1;
}

// Warnings about deletions of clauses that are not there are printed for
// the first few only; the count covers all.
constexpr uint64_t kShownUnmatchedDeletions = 5;

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s FORMULA.cnf[.gz] PROOF.drat[.gz]\n", argv[0]);
        return 2;
    }
    drat::CnfInput cnf;
    drat::ProofInput proof;
    std::string error;
    if (!drat::readCnf(argv[1], cnf, error) || !drat::readProof(argv[2], proof, error)) {
        std::fprintf(stderr, "drat-check: %s\n", error.c_str());
        return 2;
    }
    if (static_cast<int64_t>(cnf.clauses.size()) != cnf.declaredClauses) {
        note("warning: the formula declares %lld clauses and has %zu",
             static_cast<long long>(cnf.declaredClauses), cnf.clauses.size());
    }

    drat::DratChecker checker(std::max(cnf.declaredVariables, proof.largestVariable));
    for (const drat::ClauseSpan& clause : cnf.clauses) {
        checker.addFormulaClause(cnf.literals.data() + clause.begin, clause.size, clause.line);
        if (checker.conflicting()) {
            note("the formula is conflicting by unit propagation (line %lld)",
                 static_cast<long long>(clause.line));
            return verified(checker.counts());
        }
    }

    for (const drat::ClauseSpan& step : proof.steps) {
        const int32_t* literals = proof.literals.data() + step.begin;
        if (step.deletion) {
            if (checker.deleteClause(literals, step.size) == drat::DeletionOutcome::notFound &&
                checker.counts().unmatchedDeletions <= kShownUnmatchedDeletions) {
                note("warning: proof line %lld deletes a clause that is not in the formula: %s",
                     static_cast<long long>(step.line), clauseText(proof, step).c_str());
            }
            continue;
        }
        if (checker.addLemma(literals, step.size, step.line) == drat::LemmaVerdict::failed) {
            if (step.size == 0) {
                note("proof line %lld fails: the empty clause is not implied by unit propagation",
                     static_cast<long long>(step.line));
            } else if (const drat::StoredClause* partner = checker.failedRatPartner()) {
                note("proof line %lld fails: lemma %s is not RUP, and not RAT on %d: its resolvent "
                     "with the clause of %s line %lld is not RUP",
                     static_cast<long long>(step.line), clauseText(proof, step).c_str(),
                     proof.literals[step.begin], partner->fromProof ? "proof" : "formula",
                     static_cast<long long>(partner->line));
            } else {
                note("proof line %lld fails: lemma %s is neither RUP nor RAT on %d",
                     static_cast<long long>(step.line), clauseText(proof, step).c_str(),
                     proof.literals[step.begin]);
            }
            return notVerified(checker.counts());
        }
        if (checker.conflicting()) {
            note("conflict by unit propagation after proof line %lld", static_cast<long long>(step.line));
            return verified(checker.counts());
        }
    }
    if (proof.steps.empty()) {
        note("the proof is empty and the formula is not conflicting by unit propagation");
    } else {
        note("the proof ends (last step on line %lld) without deriving the empty clause",
             static_cast<long long>(proof.steps.back().line));
    }
    return notVerified(checker.counts());
}
