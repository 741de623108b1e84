#pragma once
// The starting-assignment file of option initsol, in the format solvers
// print their results in: comment ("c"), status ("s") and cost ("o") lines,
// then "v" and the signed 1-based literals, across as many lines as they
// need, up to the end of the file. Zeros are ignored.

#include <string>

#include "instance/BitVector.hpp"

// The values by original 0-based variable, as long as the largest variable
// mentioned (variables not mentioned are false). A file that cannot be
// opened gives no values, after a warning. A line that starts with anything
// else before the "v" ends the process with an error line and status 1; a
// token after the "v" that is not a number (a second "v", for example) ends
// it with the tokeniser's parse error and status 3.
BitVector readAssignmentFile(const std::string& path);
