// The command line: parsing over the registry of the 31 command-line
// entries, validation, derived verbosity and the grouping of the help.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "options/CommandLine.hpp"
#include "options/OptionTable.hpp"
#include "tests/options/OptionSnapshot.hpp"

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace {

// Rebuilds the global option registry and the usage line around an INSTANCEFILE entry that the
// fixture itself owns, then runs parsing, validation, verbosity derivation and help printing
// against those shared globals. The registry stores pointers, so options declared in a test act on
// the same objects that the parser and the checks see. The usage line is derived from the
// registry, which is why a test that swaps the entries and expects a new line has to build it
// again. Messages are checked by capturing stdout or stderr around a single call.
class CommandLineTest : public testing::Test {
protected:
    CommandLineTest() : instanceFile("INSTANCEFILE", "", "solver", "") {
        Solvers::optionRegistry() = Solvers::commandLineOptions(instanceFile);
        Solvers::buildUsageLine("prog");
    }

    // Declared before instanceFile, so it is constructed first and destroyed last; the constructor
    // body changes the registry only once both members exist.
    OptionSnapshot snapshot_;
    Solvers::OrderedOption instanceFile;
};

TEST_F(CommandLineTest, RegistryHoldsTheCommandLineEntriesInParsingOrder) {
    std::vector<std::string> names;
    for (const Solvers::Option* option : Solvers::optionRegistry()) names.push_back(option->name);
    // The whole vector is compared, so an entry that is added, dropped or moved fails here and the
    // list has to follow.
    const std::vector<std::string> expected = {
        "seed", "preproc", "maxit", "timeout", "INSTANCEFILE", "verbose", "vv", "tempdelete",
        "vvv", "outsol", "geom", "innermaxit", "maxstepsworse", "maxrandomclauses",
        "perturbtoweights", "calcinitsol", "autoparam", "plateau", "elim",
        "maxstepsperturbtosat", "iterLimitGlucose", "initsol", "approxtime", "mse", "search",
        "weighting", "restartflips", "satimprove", "cores", "cdclmode", "softlabels"};
    EXPECT_EQ(names, expected);
    EXPECT_EQ(Solvers::usageLine(), "Usage: prog <INSTANCEFILE> [OPTIONS]");
}

// One command line with the state expected after it; flag is compared only when the outcome is not
// Parsed.
struct ParseCase {
    std::vector<std::string> arguments;
    Solvers::ParseOutcome outcome;
    std::string flag;          // the unknown flag
    std::string instanceFile;  // INSTANCEFILE afterwards
    int timeout;
    std::string output;        // stdout of the parsing itself
};

TEST_F(CommandLineTest, ParsingTakesOptionsAndPositionalsInAnyOrder) {
    using Solvers::ParseOutcome;
    // The largest 32-bit signed value, expected wherever a case leaves timeout unset.
    const int noLimit = 2147483647;
    // Parsing stops at the first help request or unknown flag, and what came earlier keeps its
    // effect: "-bogus a.wcnf" leaves INSTANCEFILE empty, while "a.wcnf -timeout" has already
    // stored a.wcnf when the missing value is met. In the third case -z is the short name of
    // timeout, so 5 is its value and not another positional.
    const ParseCase cases[] = {
        {{"prog", "a.wcnf", "-timeout", "100"}, ParseOutcome::Parsed, "", "a.wcnf", 100, ""},
        {{"prog", "-timeout", "100", "a.wcnf"}, ParseOutcome::Parsed, "", "a.wcnf", 100, ""},
        // A second positional argument and an empty argument are dropped.
        {{"prog", "a.wcnf", "b.wcnf", "", "-z", "5"}, ParseOutcome::Parsed, "", "a.wcnf", 5, ""},
        {{"prog", "a.wcnf", "-timeout"}, ParseOutcome::UnknownFlag, "-timeout", "a.wcnf", noLimit, ""},
        {{"prog", "-"}, ParseOutcome::UnknownFlag, "-", "", noLimit, ""},
        {{"prog", "-bogus", "a.wcnf"}, ParseOutcome::UnknownFlag, "-bogus", "", noLimit, ""},
        // A refused value: the option's own message, then the flag is unknown.
        {{"prog", "-maxit", "abc", "a.wcnf"}, ParseOutcome::UnknownFlag, "-maxit", "", noLimit,
         "ERROR value abc for option maxit is not an integer\n"},
        {{"prog", "-calcinitsol", "4"}, ParseOutcome::UnknownFlag, "-calcinitsol", "", noLimit,
         "ERROR value 4 for option calcinitsol is not in range. Use -h for help.\n"},
        // Help requests are recognised before any option is tried; what
        // came before them has been parsed already.
        {{"prog", "a.wcnf", "-h"}, ParseOutcome::Help, "-h", "a.wcnf", noLimit, ""},
        {{"prog", "-help", "-bogus"}, ParseOutcome::Help, "-help", "", noLimit, ""},
        {{"prog", "-bogus", "-h"}, ParseOutcome::UnknownFlag, "-bogus", "", noLimit, ""},
        {{"prog", "-H"}, ParseOutcome::VerboseHelp, "-H", "", noLimit, ""},
        {{"prog", "-help-verb"}, ParseOutcome::VerboseHelp, "-help-verb", "", noLimit, ""},
        {{"prog"}, ParseOutcome::Parsed, "", "", noLimit, ""},
    };
    for (const ParseCase& c : cases) {
        std::string trace;
        for (const std::string& a : c.arguments) trace += "[" + a + "]";
        SCOPED_TRACE(trace);
        // Cases expect defaults whatever ran before, such as timeout back at 2147483647 after a
        // case that set it to 5, so each iteration has its own snapshot. The fixture's
        // INSTANCEFILE is cleared by hand, since a positional still marked as set could make the
        // next file name count as a second one.
        OptionSnapshot reset;
        instanceFile.isSet = false;
        instanceFile.value.clear();
        // parseArguments edits the list it is given, so it works on a copy of the const case.
        std::vector<std::string> arguments = c.arguments;
        CaptureStdout();
        const Solvers::ParseResult result = Solvers::parseArguments(arguments);
        EXPECT_EQ(GetCapturedStdout(), c.output);
        EXPECT_EQ(result.outcome, c.outcome);
        if (c.outcome != ParseOutcome::Parsed) {
            EXPECT_EQ(result.argument, c.flag);
        }
        EXPECT_EQ(instanceFile.value, c.instanceFile);
        EXPECT_EQ(Solvers::timeout.value, c.timeout);
    }
}

TEST_F(CommandLineTest, DroppedArgumentsAreRemovedFromTheList) {
    std::vector<std::string> arguments = {"prog", "a.wcnf", "b.wcnf", "-v", "", "c.wcnf"};
    EXPECT_EQ(Solvers::parseArguments(arguments).outcome, Solvers::ParseOutcome::Parsed);
    // The program name, the accepted positional and the option stay in their order; b.wcnf, the
    // empty string and c.wcnf are gone.
    EXPECT_EQ(arguments, (std::vector<std::string>{"prog", "a.wcnf", "-v"}));
    EXPECT_TRUE(Solvers::verbose.value);
}

TEST_F(CommandLineTest, ValidationReportsAMissingInstanceFileWithTheUsageLine) {
    CaptureStdout();
    EXPECT_FALSE(Solvers::validateRegistry());
    EXPECT_EQ(GetCapturedStdout(),
              "ERROR: non-optional argument <INSTANCEFILE> is not set, use -h for help\n"
              "Usage: prog <INSTANCEFILE> [OPTIONS]\n");
    // Setting the flag alone satisfies the check; no value is assigned here.
    instanceFile.isSet = true;
    EXPECT_TRUE(Solvers::validateRegistry());
}

TEST_F(CommandLineTest, ValidationRejectsARequiredPositionalAfterAnOptionalOne) {
    Solvers::OrderedOption optionalFirst("FIRST", "", "solver", "");
    optionalFirst.optional = true;
    Solvers::OrderedOption requiredSecond("SECOND", "", "solver", "");
    // Marked as set so that the missing-argument error cannot apply and the wrong order is what
    // gets reported.
    requiredSecond.isSet = true;
    Solvers::optionRegistry() = {&optionalFirst, &requiredSecond};
    Solvers::buildUsageLine("prog");
    CaptureStdout();
    EXPECT_FALSE(Solvers::validateRegistry());
    EXPECT_EQ(GetCapturedStdout(),
              "ERROR: non-optional argument <SECOND> after optional argument\n"
              "Usage: prog [<FIRST>] <SECOND> [OPTIONS]\n");
}

TEST_F(CommandLineTest, ValidationRejectsRepeatedShortNamesAndNames) {
    instanceFile.isSet = true;
    // Nothing here adds this option to the registry, yet validation finds it: constructing an
    // option is enough to register it.
    Solvers::BoolOption clash("Global", "zero", 'z', "", false);
    CaptureStderr();
    EXPECT_FALSE(Solvers::validateRegistry());  // 'z' is also timeout's short name
    EXPECT_EQ(GetCapturedStderr(), "ERROR: duplicated shortname -z\n");

    Solvers::BoolOption again("Global", "maxit", 0, "", false);
    // Starts from a fresh registry without the -z clash, which would otherwise still be there to
    // report. The new option has 0 as its short name, so only its long name collides.
    Solvers::optionRegistry() = Solvers::commandLineOptions(instanceFile);
    Solvers::optionRegistry().push_back(&again);
    CaptureStderr();
    EXPECT_FALSE(Solvers::validateRegistry());
    EXPECT_EQ(GetCapturedStderr(), "ERROR: duplicated name -maxit\n");
}

TEST_F(CommandLineTest, VerbosityLevelsImplyTheLowerOnes) {
    // Derivation runs after the whole line is parsed. With "-vv -noverbose", parsing leaves vv on
    // and verbose off, and derivation turns verbose on again. It works downwards only: "-verbose
    // -novv" leaves vv off.
    const struct {
        std::vector<std::string> arguments;
        bool vv, verbose;
    } cases[] = {
        {{"prog", "-vvv"}, true, true},
        {{"prog", "-vv"}, true, true},
        {{"prog", "-vv", "-noverbose"}, true, true},  // the negation only clears its own option
        {{"prog", "-vvv", "-novv"}, true, true},
        {{"prog", "-verbose", "-novv"}, false, true},
        {{"prog"}, false, false},
    };
    for (const auto& c : cases) {
        OptionSnapshot reset;
        std::vector<std::string> arguments = c.arguments;
        Solvers::parseArguments(arguments);
        Solvers::deriveVerbosity();
        EXPECT_EQ(Solvers::vv.value, c.vv) << c.arguments.back();
        EXPECT_EQ(Solvers::verbose.value, c.verbose) << c.arguments.back();
    }
}

TEST_F(CommandLineTest, HelpGroupsByCategoryThenTypeKeepingRegistryOrder) {
    Solvers::IntOption late("beta", "late", 0, "", {0, 9}, 1);
    Solvers::BoolOption flag("beta", "flag", 0, "", true);
    Solvers::IntOption early("beta", "early", 0, "", {0, 9}, 2);
    Solvers::BoolOption first("alpha", "first", 'f', "", false);
    // Replaces whatever construction registered with a deliberately mixed order. In the output
    // alpha precedes beta although it was added last, the bool flag precedes both ints although it
    // stood between them, and late stays ahead of early because registry order, not the alphabet,
    // decides within a type.
    Solvers::optionRegistry() = {&late, &flag, &early, &first};
    Solvers::usageLine() = "Usage: prog [OPTIONS]";
    CaptureStdout();
    Solvers::printHelpText(false);
    EXPECT_EQ(GetCapturedStdout(),
              "Usage: prog [OPTIONS]\n"
              "\nalpha OPTIONS:\n\n"
              "  -first -f, -nofirst -nf (default: false)\n"
              "\nbeta OPTIONS:\n\n"
              "  -flag, -noflag (default: true)\n"
              "\n"
              "  -late = <int> [0,9](default: 1)\n"
              "  -early = <int> [0,9](default: 2)\n"
              "\nHELP OPTIONS:\n\n"
              "  -help -h         Print help message.\n"
              "  -help-verb -H    Print verbose help message.\n\n\n");
}

}  // namespace
