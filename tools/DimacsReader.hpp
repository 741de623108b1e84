#pragma once
// Reader of DIMACS CNF files (plain or gzip) for the stand-alone solver
// driver. The formula is kept as read, so that it can be loaded into any
// solver of the Glucose family and the model checked against it.

#include <cstdint>
#include <string>
#include <vector>

struct CnfFormula {
    int32_t declaredVariables = 0;
    int32_t declaredClauses = 0;
    std::vector<std::vector<int32_t>> clauses;  // DIMACS literals, no terminating 0
};

// Reads `path`; on malformed input returns false with a message naming the
// line in `error`.
bool readDimacsCnf(const std::string& path, CnfFormula& formula, std::string& error);
