#pragma once
// The starting-assignment file of option initsol: comment, status and cost
// lines (first byte 'c', 's' or 'o'), then a 'v' followed by signed
// variable numbers up to the end of the file, across lines, as a solver
// prints its model. A positive number sets the variable true, a negative
// one false; 0 is ignored. The file may be compressed like an instance
// file: it is read through the same buffered tokeniser.

#include <string>

#include "instance/BitVector.hpp"

// Bit o is the value of original variable o (0-based); the vector is as long
// as the largest variable number mentioned. A file that cannot be opened
// gets a warning line naming it and reads as empty. A line before the 'v'
// that is none of the above ends the run with an error line (status 1); a
// token after the 'v' that is no number ends it with the tokeniser's parse
// error (status 3).
BitVector readAssignmentFile(const std::string& path);
