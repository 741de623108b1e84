#include "options/CommandLine.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <set>

#include "options/OptionTable.hpp"
#include "pipeline/SolvePipeline.hpp"
#include "pipeline/TerminationSignal.hpp"
#include "run/RunClock.hpp"
#include "sat/SolverParameters.hpp"

namespace Solvers {

std::string& usageLine() {
    static std::string line;
    return line;
}

// Needs the registry already filled, since positional entries are found there by their dynamic
// type.
void buildUsageLine(const std::string& programName) {
    std::string line = "Usage: " + programName;
    for (const Option* option : optionRegistry()) {
        const auto* positional = dynamic_cast<const OrderedOption*>(option);
        if (positional == nullptr) continue;
        line += positional->optional ? " [<" + positional->name + ">]" : " <" + positional->name + ">";
    }
    usageLine() = line + " [OPTIONS]";
}

ParseResult parseArguments(std::vector<std::string>& arguments) {
    // `position` is the index of the argument under examination; valued
    // options advance it past the value they consume (even a refused one).
    int position = 1;
    while (position < static_cast<int>(arguments.size())) {
        // A refusing option may already have moved position, so the entry's own index is kept for
        // the erase below.
        const int entryIndex = position;
        const std::string entry = arguments[position];
        const std::string next =
            position + 1 < static_cast<int>(arguments.size()) ? arguments[position + 1] : "";

        if (entry == "-h" || entry == "-help") return {ParseOutcome::Help, entry};
        if (entry == "-H" || entry == "-help-verb") return {ParseOutcome::VerboseHelp, entry};

        bool taken = false;
        for (Option* option : optionRegistry()) {
            if (option->parseArgument(entry, next, &position)) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            // A flag whose value was refused also ends here: unless a later option takes it, the
            // caller gets UnknownFlag after any message the option printed.
            if (!entry.empty() && entry[0] == '-') return {ParseOutcome::UnknownFlag, entry};
            // A second positional argument, an empty argument or a value
            // that nothing consumed: dropped without a message.
            arguments.erase(arguments.begin() + entryIndex);
            // Cancels the increment below, because the erase moved the next argument into this
            // slot. With prog, a, b, -v the b at index 2 goes, and index 2 is examined again and
            // now holds -v.
            --position;
        }
        ++position;
    }
    return {};
}

namespace {

// The text in problem begins with the '>' that closes the name, so a caller has to supply it.
void reportPositionalError(const std::string& name, const char* problem) {
    std::cout << "ERROR: non-optional argument <" << name << problem << std::endl;
    if (!usageLine().empty()) std::cout << usageLine() << std::endl;
}

}  // namespace

bool validateRegistry() {
    bool optionalSeen = false;
    std::set<char> shortNames;
    std::set<std::string> names;
    for (const Option* option : optionRegistry()) {
        // Positional arguments: every required one must be given, and none
        // may follow an optional one.
        if (const auto* positional = dynamic_cast<const OrderedOption*>(option)) {
            if (positional->isSet) {
                if (positional->optional) {
                    optionalSeen = true;
                } else if (optionalSeen) {
                    reportPositionalError(positional->name, "> after optional argument");
                    return false;
                }
            } else if (!positional->optional) {
                reportPositionalError(positional->name, "> is not set, use -h for help");
                return false;
            } else {
                optionalSeen = true;
            }
        }
        // Zero means no short name and is skipped, or two such options would clash. The second
        // member of the insert result is false when the letter was already there.
        if (option->shortName != 0 && !shortNames.insert(option->shortName).second) {
            std::cerr << "ERROR: duplicated shortname -" << option->shortName << std::endl;
            return false;
        }
        if (!names.insert(option->name).second) {
            std::cerr << "ERROR: duplicated name -" << option->name << std::endl;
            return false;
        }
    }
    return true;
}

// Must run after parsing. It only switches levels on, so -vvv together with -noverbose still ends
// with verbose true.
void deriveVerbosity() {
    if (vvv.value) {
        vv.value = true;
        verbose.value = true;
    } else if (vv.value) {
        verbose.value = true;
    }
}

void printHelpText(bool verbose) {
    if (!usageLine().empty()) std::cout << usageLine() << std::endl;

    // Groups by category, subgroups by type text; the stable sort keeps the
    // registry order inside a subgroup.
    std::vector<Option*>& registry = optionRegistry();
    // Capitals sort before small letters in ASCII, so Global comes before solver. The parsing
    // order is gone afterwards, so parsing has to come before this call.
    std::stable_sort(registry.begin(), registry.end(), [](const Option* a, const Option* b) {
        if (a->category != b->category) return a->category < b->category;
        return a->typeName < b->typeName;
    });

    std::string previousCategory;
    std::string previousType;
    for (const Option* option : registry) {
        // Equal categories are adjacent after the sort, so comparing with the previous entry is
        // enough to find where a group starts.
        if (option->category != previousCategory) {
            std::cout << "\n" << option->category << " OPTIONS:\n" << std::endl;
        } else if (option->typeName != previousType) {
            std::cout << std::endl;
        }
        option->printHelp(verbose);
        previousCategory = option->category;
        previousType = option->typeName;
    }

    std::cout << "\nHELP OPTIONS:\n\n"
              << "  -help -h         Print help message.\n"
              << "  -help-verb -H    Print verbose help message.\n\n"
              << std::endl;
}

void printUsageAndOptions(bool verbose) {
    printHelpText(verbose);
    std::exit(0);
}

void runCommandLine(int argc, char** argv) {
    installTerminationHandler();

    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) arguments.emplace_back(argv[i] != nullptr ? argv[i] : "");

    // Registered off; the command line switches it on, so the effective
    // default is on and -nopreproc / -np turn it off.
    preproc.value = true;

    // The positional instance file lives as long as the process: the
    // pipeline below never returns.
    OrderedOption instanceFile("INSTANCEFILE", "", "solver", "");
    instanceFile.isSet = false;
    instanceFile.optional = false;
    optionRegistry() = commandLineOptions(instanceFile);
    buildUsageLine(arguments.empty() ? std::string() : arguments[0]);

    const ParseResult parsed = parseArguments(arguments);
    switch (parsed.outcome) {
        case ParseOutcome::Help: printUsageAndOptions(false);
        case ParseOutcome::VerboseHelp: printUsageAndOptions(true);
        case ParseOutcome::UnknownFlag:
            std::cout << "ERROR: unknown flag " << parsed.argument << ", use -h for help"
                      << std::endl;
            std::exit(1);
        case ParseOutcome::Parsed: break;
    }

    if (!validateRegistry()) std::exit(1);
    deriveVerbosity();
    globalTimeLimit = timeout.value;
    // Every CDCL solver of the run is built from these parameters.
    Glucose::solverParameters.cdclMode = cdclmode.value;
    solveInstanceFile(instanceFile.value);
}

}  // namespace Solvers
