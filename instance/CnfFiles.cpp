/*
 * Writes clause sets as DIMACS CNF text, one from a loaded instance and one from a solver's
 * current state. The format puts the clause count in its header, ahead of the clauses, so both
 * writers walk the clauses twice: first to count, then to print. The two walks must apply the same
 * filter, or the header would disagree with the body.
 */
#include "instance/CnfFiles.hpp"

#include <cstdio>

#include "run/LogLine.hpp"
#include "run/RunEnd.hpp"

void writeHardClauseCnf(const MaxSatInstance& instance, const std::string& path, const PackedClauses* packed) {
    FILE* file = std::fopen(path.c_str(), "w");
    logInfo("write tmp file start");
    if (file == nullptr) {
        logError("could not open file " + path);
        failRun("could not open file " + path, 1);
    }
    int64_t hardCount = 0;
    forEachClause(instance.clauses, packed, [&](const ClauseView clause) {
        // Soft clauses are left out of the count here and out of the body below by the same
        // threshold.
        if (clause.weight >= instance.topWeight) ++hardCount;
        return true;
    });
    std::fprintf(file, "p cnf %d %lld\n", instance.nVars, static_cast<long long>(hardCount));
    forEachClause(instance.clauses, packed, [&](const ClauseView clause) {
        if (clause.weight < instance.topWeight) return true;
        for (const ModelLiteral literal : clause.literals) {
            // Variables count from 0 inside, but 0 ends a clause in the file, so variable 0 is
            // written as 1 or -1.
            const long long number = static_cast<long long>(literalVariable(literal)) + 1;
            std::fprintf(file, "%lld ", literalIsPositive(literal) ? number : -number);
        }
        std::fputs("0\n", file);
        std::fflush(file);
        return true;
    });
    logInfo("write tmp file done");
    std::fclose(file);
}

void writeSimplifiedCnf(const Glucose::Solver& solver, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "w");
    if (file == nullptr) {
        if (!runEndsByException()) std::fprintf(stderr, "could not open file %s\n", path.c_str());
        failRun("could not open file " + path, 1);
    }
    if (!solver.consistent) {
        std::fputs("p cnf 1 2\n1 0\n-1 0\n", file);
        std::fclose(file);
        return;
    }

    // Dense numbers in order of first sight: the literals of the remaining
    // clauses first, then the assumptions.
    Glucose::SolverVector<int32_t> compact;
    // Grows as variables get their numbers; after this first walk it is the variable count for the
    // header.
    int32_t next = 0;
    int32_t count = 0;
    for (const Glucose::ClauseRef c : solver.clauseList) {
        if (solver.hasTrueLiteral(c)) continue;
        ++count;
        for (const Glucose::Literal l : solver.clauseArena[c])
            if (!solver.isFalse(l)) Glucose::Solver::compactVariableIndex(Glucose::variableOf(l), compact, next);
    }
    for (const Glucose::Literal a : solver.assumptionLiterals)
        Glucose::Solver::compactVariableIndex(Glucose::variableOf(a), compact, next);
    // Each assumption becomes a unit clause: 5 remaining clauses and 2 assumptions give a count of
    // 7.
    count += solver.assumptionLiterals.size();

    std::fprintf(file, "p cnf %d %d\n", next, count);
    // Printed first though numbered last; the numbers are already in compact, so this order
    // changes none of them.
    for (const Glucose::Literal a : solver.assumptionLiterals)
        std::fprintf(file, "%s%d 0\n", Glucose::isNegated(a) ? "-" : "",
                     Glucose::Solver::compactVariableIndex(Glucose::variableOf(a), compact, next) + 1);
    for (const Glucose::ClauseRef c : solver.clauseList) {
        if (solver.hasTrueLiteral(c)) continue;
        for (const Glucose::Literal l : solver.clauseArena[c])
            if (!solver.isFalse(l))
                std::fprintf(file, "%s%d ", Glucose::isNegated(l) ? "-" : "",
                             Glucose::Solver::compactVariableIndex(Glucose::variableOf(l), compact, next) + 1);
        std::fputs("0\n", file);
    }
    std::fclose(file);
}
