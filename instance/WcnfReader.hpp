#pragma once
// The WCNF reader: reads one instance file (plain or gzip-compressed) into
// a raw instance, records the bookkeeping that preprocessing needs, and
// runs preprocessing, which fills the working instance.

#include <cstdint>
#include <span>
#include <string>

#include "instance/MaxSatInstance.hpp"

// True: `workingInstance` holds the read and preprocessed instance. False:
// the time limit struck while reading; the rest of the file was only scanned
// for its weights, "skipped" was logged, and `workingInstance` holds just
// the counts of the problem line, topWeight and the total weight.
//
// Malformed input ends the process (InputFailure.hpp): an error line and
// status 1 (a file that cannot be opened, "wrong p line", counts out of
// range, a literal beyond the declared variables, a clause line before the
// problem line, ...), or the tokeniser's "PARSE ERROR!" and status 3.
bool readWcnfFile(const std::string& fileName, MaxSatInstance& workingInstance, int32_t timeLimitSeconds);

// The clauses of a file as they stand, for a caller that keeps its own
// copy of the instance (a library): every clause line of nonzero weight in
// file order, with its literals as written, then the file's counts. The
// same checks and failures as readWcnfFile; no time limit, no instance.
class WcnfClauseConsumer {
public:
    virtual ~WcnfClauseConsumer() = default;
    // `hard`: the line is a hard clause ('h', or the p line's top weight).
    virtual void clause(std::span<const int32_t> literals, uint64_t weight, bool hard) = 0;
    // After the last clause: the declared variable count (without a p
    // line the highest variable used) and, when the p line states one, the
    // top weight.
    virtual void finish(int32_t declaredVariables, bool topStated, uint64_t topWeight) = 0;
};

void readWcnfClauses(const std::string& fileName, WcnfClauseConsumer& consumer);
