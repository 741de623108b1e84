#include "pipeline/SatBasedStart.hpp"

#include <cstdlib>

#include "pipeline/LogLine.hpp"

// The CDCL solver is not part of the program yet. Until it is, this start
// refuses to run instead of handing the search a start assignment that
// nobody computed, and names the starts that work.
SatBasedStart computeSatBasedStart(MaxSatInstance&, BitVector&, MaxSatInstance&) {
    logError("the SAT-based start assignment (-calcinitsol 3, the default) is not available yet; "
             "use -calcinitsol 0 (all false), 1 (all true) or 2 (greedy)");
    std::exit(1);
}
