#pragma once
// The diagnostic dump of an instance as WCNF (`tmp.wcnf` under option
// verbose). Literals are written in original numbering, so the file is
// itself a valid input for the reader: a comment line, the problem line
// with the number of original variables (labels included), the clause count
// and topWeight, then one line per clause "weight lit lit ... 0". The stream
// is flushed after every clause, so a run that is stopped still leaves every
// finished line on disk.

#include <string>

#include "instance/MaxSatInstance.hpp"

// False when the file cannot be opened for writing.
bool writeWcnfDump(const MaxSatInstance& instance, const std::string& path);
