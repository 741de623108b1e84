#pragma once
// The WCNF reader: reads one instance file (plain or gzip-compressed) into
// a raw instance, records the bookkeeping that preprocessing needs, and
// runs preprocessing, which fills the working instance.

#include <cstdint>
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
