#pragma once
// The diagnostic CNF files written under option verbose. No solve reads
// them: the solver always gets its clauses in memory. They are left in the
// working directory for inspection; a later run overwrites them.

#include <string>

#include "instance/MaxSatInstance.hpp"
#include "instance/PackedClauses.hpp"
#include "sat/Solver.hpp"

// The hard clauses (weight at least topWeight) as loaded into the solver,
// in internal numbering: "p cnf <nVars> <hard clauses>", then each clause
// as its literals (v + 1 or -(v + 1)), each followed by a blank, and "0".
// Logs "write tmp file start" and "write tmp file done". A file that cannot
// be opened gives an error log line and exit status 1. The clauses are read
// from `packed` when the instance holds them packed there.
void writeHardClauseCnf(const MaxSatInstance& instance, const std::string& path,
                        const PackedClauses* packed = nullptr);

// The solver's clause set as it stands at level 0 after simplification:
// the assumptions as unit clauses, then every problem clause without a
// true literal, without its false literals, over densely renumbered
// variables. An inconsistent solver gives the fixed contradiction
// "p cnf 1 2 / 1 0 / -1 0". A file that cannot be opened is reported on
// standard error and ends the run with status 1.
void writeSimplifiedCnf(const Glucose::Solver& solver, const std::string& path);
