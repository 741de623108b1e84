#pragma once
// The starting-assignment file of option initsol: comment, status and cost
// lines (first byte 'c', 's' or 'o'), then a 'v' followed by signed
// variable numbers up to the end of the file, across lines, as a solver
// prints its model. A positive number sets the variable true, a negative
// one false; 0 is ignored. The file may be compressed like an instance
// file: it is read through the same buffered tokeniser.

#include <algorithm>
#include <cstdint>
#include <string>

#include "instance/BitVector.hpp"
#include "instance/MaxSatInstance.hpp"

// Bit o is the value of original variable o (0-based); the vector is as long
// as the largest variable number mentioned. A file that cannot be opened
// gets a warning line naming it and reads as empty. A line before the 'v'
// that is none of the above ends the run with an error line (status 1); a
// token after the 'v' that is no number ends it with the tokeniser's parse
// error (status 3).
BitVector readAssignmentFile(const std::string& path);

// Hands visit(internal, value) every value of such a file (bit o for
// original variable o) whose original variable has an internal variable in
// `instance`; values of variables the instance dropped are skipped. Callers
// check the internal index against their own arrays.
template <class Visit>
void forEachInternalValue(const MaxSatInstance& instance, const BitVector& fileValues, Visit&& visit) {
    const size_t listed = std::min<uint64_t>(fileValues.size(), instance.listedCount());
    for (size_t position = 0; position < listed; ++position) {
        const int64_t original = instance.originalIndexOfListed(position);
        if (original < 0) continue;
        const int32_t internal = instance.originalToInternal[static_cast<size_t>(original)];
        if (internal >= 0) visit(internal, static_cast<bool>(fileValues[position]));
    }
}
