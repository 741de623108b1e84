// The anymaxsat program: the command line starts the solve pipeline, which
// ends the process itself.
#include "options/CommandLine.hpp"

int main(int argc, char** argv) { Solvers::runCommandLine(argc, argv); }
