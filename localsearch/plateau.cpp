// Plateau moves: a geometrically distributed number of trial flips of random
// variables (mean 99 with the parameter 0.01). Only flips that break nothing
// happen, so the objective never falls; it may rise when a flip satisfies
// clauses, which the end of the iteration records. The queue is not touched.

#include "localsearch/Random.hpp"
#include "localsearch/SrSolver.hpp"

void SrSolver::plateauMoves() {
    const int32_t moves = geometricDraw(searchRng, plateauParameter);
    const uint32_t nVars = numVars();
    if (nVars == 0) return;
    for (int32_t i = 0; i < moves; ++i) tryFreeFlip(lehmerIndex(searchRng, nVars));
}
