#include "pipeline/Restoration.hpp"

#include <cstdlib>

#include "options/OptionTable.hpp"
#include "pipeline/LogLine.hpp"

std::unordered_set<uint32_t> eliminatedVariables;

void restoreEliminated(const MaxSatInstance&, const MaxSatInstance&, BitVector&, BitVector&) {
    if (!Solvers::elim.value || eliminatedVariables.empty()) return;
    // Only the SAT-based start eliminates variables, and the solver that
    // gives them values back is not part of the program yet. Printing the
    // result without them would show an assignment that may break clauses
    // of the instance as read, so the run stops instead.
    logError("eliminated variables cannot be restored yet; no result is printed");
    std::exit(1);
}
