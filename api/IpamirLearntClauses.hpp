#pragma once
// The clauses an IPAMIR solver keeps from one solve to the next, seen from
// inside the library (its tests and benchmarks); include/ipamir.h shows
// nothing of them. Api/Ipamir.cpp describes what is kept and why it holds.

#include <cstddef>
#include <cstdint>
#include <vector>

// Whether the solver `s` (from ipamir_init) keeps clauses from its solves
// (the default) and gives them to the next ones, and answers every solve
// with 10 at once after one without assumptions refuted the hard clauses.
// Switching it off drops what was kept so far.
void ipamirKeepLearntClauses(void* s, bool keep);

// The clauses kept now, each sorted by literal.
std::vector<std::vector<int32_t>> ipamirKeptClauses(void* s);

// How many kept clauses the last solve was given.
size_t ipamirClausesGivenToLastSolve(void* s);
