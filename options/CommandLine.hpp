#pragma once
// The command line: turns the process arguments into option values, answers
// help requests, validates the positional argument and starts the solve
// pipeline.
//
// The steps are separate functions so that tests can drive them one by one;
// `runCommandLine` strings them together in the order `main` needs and ends
// the process itself (the pipeline never returns).

#include <string>
#include <vector>

#include "options/Option.hpp"

namespace Solvers {

// "Usage: <program> <INSTANCEFILE> [OPTIONS]": the program name followed by
// every positional entry of the registry ("[<name>]" when optional).
std::string& usageLine();
void buildUsageLine(const std::string& programName);

// What parsing the argument list ended with.
enum class ParseOutcome {
    Parsed,        // every argument was taken or silently dropped
    Help,          // "-h" or "-help" seen
    VerboseHelp,   // "-H" or "-help-verb" seen
    UnknownFlag,   // an argument starting with '-' that no option took
};

struct ParseResult {
    ParseOutcome outcome = ParseOutcome::Parsed;
    std::string argument;  // the unknown flag, for UnknownFlag
};

// Offers every argument after the program name to the registry entries in
// order. Help requests are recognised before any option is tried. An
// argument that nothing takes and that does not begin with '-' (a second
// positional argument, an empty argument, a refused value) is removed from
// `arguments` without a message. Stops at the first help request or
// unknown flag.
ParseResult parseArguments(std::vector<std::string>& arguments);

// Checks the registry after parsing: positional arguments that are required
// and missing or that follow an optional one (message on stdout, followed by
// the usage line), repeated short names and repeated names (message on
// stderr). Returns false after printing the first error found.
bool validateRegistry();

// -vvv implies -vv and -verbose; -vv implies -verbose.
void deriveVerbosity();

// Prints the usage line, the options grouped by category and then by type
// text (stable sort: registry order within a group) and the help block.
// Sorts the registry in place.
void printHelpText(bool verbose);

// The help printer of the command line: prints the help and ends the
// process with status 0.
[[noreturn]] void printUsageAndOptions(bool verbose);

// The whole command line as `main` runs it; ends the process.
[[noreturn]] void runCommandLine(int argc, char** argv);

}  // namespace Solvers
