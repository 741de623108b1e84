#pragma once
// Reads the benchmark inputs of the preprocessing benchmark: DIMACS CNF and
// WCNF files, plain or gzip. For a WCNF file only the hard clauses (weight
// equal to the top weight of the "p wcnf N M TOP" header) are kept, so both
// kinds of file turn into one plain clause set.

#include <string>
#include <vector>

struct HardClauseSet {
    int variableCount = 0;               // from the problem line
    std::vector<std::vector<int>> clauses;  // DIMACS literals (±(variable+1))
    std::vector<char> softVariable;         // per variable (0-based): occurs in a soft clause
};

// Returns false (and a message in error) when the file cannot be read or
// its problem line is missing or malformed.
bool readHardClauses(const std::string& path, HardClauseSet& result, std::string& error);
