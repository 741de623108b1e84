// The option framework: matching of arguments, value conversion and range
// checks with their messages, and the help lines.

#include <gtest/gtest.h>

#include <string>

#include "options/OptionTable.hpp"
#include "tests/options/OptionSnapshot.hpp"

using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;

namespace {

struct ParseCall {
    bool taken;
    int position;        // caller's position after the call, starting at 1
    std::string output;  // everything printed on stdout
};

// Runs one parse with stdout captured. The position starts at 1, so a result of 2 means that the
// next argument was consumed, whether or not its value was accepted.
ParseCall offer(Solvers::Option& option, const std::string& argument, const std::string& next) {
    int position = 1;
    CaptureStdout();
    const bool taken = option.parseArgument(argument, next, &position);
    // Ends the capture begun above; googletest allows only one stdout capture at a time, so each
    // must be closed before the next begins.
    return {taken, position, GetCapturedStdout()};
}

// googletest builds a new fixture for each test, so the member saves the options before the body
// runs and puts them back after it, even when expectations fail.
class OptionTest : public testing::Test {
    OptionSnapshot snapshot_;
};

struct IntCase {
    Solvers::IntOption* option;
    const char* argument;
    const char* next;
    bool taken;
    int value;  // value afterwards
    int position;
    const char* output;
};

// The rows separate three outcomes: taken (true, position 2), value consumed but refused (false,
// 2), and nothing consumed (false, 1). A refused row expects the value the option had before:
// calcinitsol offered 4 stays at 3, because its range ends there, while 0 and 3 are both accepted.
TEST_F(OptionTest, IntegerOptionsMatchConvertAndCheckTheirRange) {
    const IntCase cases[] = {
        {&Solvers::timeout, "-timeout", "100", true, 100, 2, ""},
        {&Solvers::timeout, "-z", "100", true, 100, 2, ""},
        {&Solvers::timeout, "-zeta", "100", true, 100, 2, ""},  // second character is the short name
        {&Solvers::timeout, "-timeoutfoo", "7", true, 7, 2, ""},  // anything may follow the name
        {&Solvers::timeout, "-timeout=5", "9", true, 9, 2, ""},   // the value is always the next argument
        {&Solvers::timeout, "-time", "9", false, 2147483647, 1, ""},
        {&Solvers::timeout, "timeout", "9", false, 2147483647, 1, ""},
        {&Solvers::maxit, "-maxit", "12abc", true, 12, 2, ""},    // trailing text ignored
        {&Solvers::maxit, "-maxit", " +12", true, 12, 2, ""},     // leading blanks and a sign
        {&Solvers::maxit, "-maxit", "abc", false, 2147483647, 2,
         "ERROR value abc for option maxit is not an integer\n"},
        {&Solvers::maxit, "-maxit", "99999999999", false, 2147483647, 2,
         "ERROR value 99999999999 for option maxit is not an integer\n"},
        // A value can never begin with a dash; it is still consumed.
        {&Solvers::maxit, "-maxit", "-5", false, 2147483647, 2, ""},
        // No value at all: nothing consumed.
        {&Solvers::maxit, "-maxit", "", false, 2147483647, 1, ""},
        {&Solvers::calcinitsol, "-calcinitsol", "4", false, 3, 2,
         "ERROR value 4 for option calcinitsol is not in range. Use -h for help.\n"},
        {&Solvers::calcinitsol, "-calcinitsol", "0", true, 0, 2, ""},
        {&Solvers::calcinitsol, "-calcinitsol", "3", true, 3, 2, ""},
    };
    for (const IntCase& c : cases) {
        SCOPED_TRACE(std::string(c.argument) + " " + c.next);
        // Undoes each row before the next. Without it the 12 stored by "12abc" would still be in
        // maxit when the "abc" row expects 2147483647.
        OptionSnapshot reset;
        const ParseCall call = offer(*c.option, c.argument, c.next);
        EXPECT_EQ(call.taken, c.taken);
        EXPECT_EQ(c.option->value, c.value);
        EXPECT_EQ(call.position, c.position);
        EXPECT_EQ(call.output, c.output);
    }
}

// The calls share geom without a reset between them, so their order matters: 0.75 must survive the
// refused 1, and only the final 0.5 changes it. A number out of range is printed on a line of its
// own before the error, while text that does not convert, such as x1, gives the error alone.
TEST_F(OptionTest, DoubleOptionsExcludeOpenEndsAndPrintTheBareValueFirst) {
    ParseCall call = offer(Solvers::geom, "-geom", "1");
    EXPECT_FALSE(call.taken);
    EXPECT_EQ(call.position, 2);
    EXPECT_EQ(call.output,
              "1\nERROR value 1 for option geom is not in range (0.000000,1.000000). "
              "Use -h for help.\n");
    EXPECT_EQ(Solvers::geom.value, 0.75);

    call = offer(Solvers::geom, "-geom", "0");
    EXPECT_FALSE(call.taken);
    // Compares just the first line, the bare value; the range message was checked in full with the
    // value 1.
    EXPECT_EQ(call.output.substr(0, 2), "0\n");

    call = offer(Solvers::geom, "-geom", "x1");
    EXPECT_FALSE(call.taken);
    EXPECT_EQ(call.output, "ERROR value x1 for option geom is not a double\n");

    call = offer(Solvers::geom, "-geom", "0.5");
    EXPECT_TRUE(call.taken);
    EXPECT_EQ(call.output, "");
    EXPECT_EQ(Solvers::geom.value, 0.5);
}

// The two flags after the bounds say whether the lower and the upper end belong to the range. With
// 1 included, 1.0000005 (5e-7 above) passes and 1.00001 (1e-5 above) does not, so the tolerance
// lies between those distances. The excluded lower end of halfOpen refuses 0 itself.
TEST_F(OptionTest, InclusiveDoubleBoundsAcceptValuesWithinTheTolerance) {
    Solvers::DoubleOption closed("solver", "closedrange", "", {0.0, 1.0, true, true}, 0.5);
    Solvers::DoubleOption halfOpen("solver", "halfopen", "", {0.0, 1.0, false, true}, 0.5);
    const struct {
        Solvers::DoubleOption* option;
        const char* value;
        bool taken;
    } cases[] = {
        {&closed, "1", true},         {&closed, "1.0000005", true}, {&closed, "0", true},
        {&closed, "-0", false},  // begins with a dash
        {&closed, "1.00001", false},  {&halfOpen, "0", false},      {&halfOpen, "1", true},
    };
    // No reset is needed here: only acceptance is compared, and that depends on the offered text
    // and the range, not on the value left by an earlier row.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option->name + " " + c.value);
        const ParseCall call = offer(*c.option, "-" + c.option->name, c.value);
        EXPECT_EQ(call.taken, c.taken);
    }
    EXPECT_EQ(offer(halfOpen, "-halfopen", "0").output,
              "0\nERROR value 0 for option halfopen is not in range (0.000000,1.000000]. "
              "Use -h for help.\n");
    // Both local options registered themselves when constructed. Their two entries are the last
    // ones and must go before the objects leave scope, or the registry would point to dead
    // options.
    Solvers::optionRegistry().pop_back();
    Solvers::optionRegistry().pop_back();
}

// A flag carries its value in its own spelling, so the argument offered as next must stay
// unconsumed in every row. For a refused row the value column only sets the starting value and is
// not compared afterwards.
TEST_F(OptionTest, BooleanOptionsTakeOnlyTheirExactForms) {
    const struct {
        Solvers::BoolOption* option;
        const char* argument;
        bool taken;
        bool value;
    } cases[] = {
        {&Solvers::verbose, "-verbose", true, true},   {&Solvers::verbose, "-v", true, true},
        {&Solvers::verbose, "-noverbose", true, false}, {&Solvers::verbose, "-nv", true, false},
        {&Solvers::verbose, "-no-verbose", false, false}, {&Solvers::verbose, "-verbosex", false, false},
        {&Solvers::verbose, "verbose", false, false},
        {&Solvers::vv, "-vv", true, true},             {&Solvers::vv, "-novv", true, false},
        {&Solvers::elim, "-noelim", true, false},
        {&Solvers::elim, "-ne", false, true},  // no short name, so no short forms
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        OptionSnapshot reset;
        // Starts from the opposite of the expected value, so a match proves that the parse wrote
        // it. For -verbose the option begins as false and must end as true.
        c.option->value = !c.value;
        int position = 1;
        EXPECT_EQ(c.option->parseArgument(c.argument, "next", &position), c.taken);
        EXPECT_EQ(position, 1);
        if (c.taken) {
            EXPECT_EQ(c.option->value, c.value);
        }
    }
}

TEST_F(OptionTest, StringAndPositionalOptionsTakeTheirValues) {
    ParseCall call = offer(Solvers::outsol, "-o", "result.txt");
    EXPECT_TRUE(call.taken);
    EXPECT_EQ(call.position, 2);
    EXPECT_EQ(Solvers::outsol.text(), "result.txt");
    EXPECT_FALSE(offer(Solvers::initsol, "-initsol", "-x").taken);
    EXPECT_EQ(Solvers::initsol.text(), "");

    // A positional option takes the argument itself as its value, not the one after it. The two
    // refused calls must leave it unset, because first.wcnf still has to be accepted afterwards.
    Solvers::OrderedOption positional("FILE", "", "solver", "");
    // The calls below go directly to the object, so its registry entry can be dropped at once and
    // never outlives it.
    Solvers::optionRegistry().pop_back();
    EXPECT_FALSE(positional.parseArgument("-file", "", nullptr));
    EXPECT_FALSE(positional.parseArgument("", "", nullptr));
    EXPECT_TRUE(positional.parseArgument("first.wcnf", "", nullptr));
    EXPECT_FALSE(positional.parseArgument("second.wcnf", "", nullptr));  // set once only
    EXPECT_TRUE(positional.isSet);
    EXPECT_EQ(positional.value, "first.wcnf");
}

TEST_F(OptionTest, HelpLinesShowFlagsTypesRangesAndDefaults) {
    Solvers::OrderedOption instanceFile("INSTANCEFILE", "", "solver", "");
    Solvers::OrderedOption optionalFile("CONFIG", "", "solver", "a.cfg");
    optionalFile.optional = true;
    // Removes the entries of the two local options, again the last registered; printHelp is called
    // on the objects and does not need them listed.
    Solvers::optionRegistry().pop_back();
    Solvers::optionRegistry().pop_back();
    // The help shows the current value as the default, so assigning out.txt here is what produces
    // (default=out.txt) below. The fixture's snapshot puts the old text back.
    Solvers::outsol.assign("out.txt");
    const struct {
        const Solvers::Option* option;
        const char* line;
    } cases[] = {
        {&Solvers::maxit, "  -maxit = <int> [0,2147483647](default: 2147483647)\n"},
        {&Solvers::timeout, "  -timeout -z = <int> [0,2147483647](default: 2147483647)\n"},
        {&Solvers::calcinitsol, "  -calcinitsol = <int> [0,3](default: 3)\n"},
        {&Solvers::geom, "  -geom = <double> (0.000000,1.000000)(default: 0.75)\n"},
        {&Solvers::plateau, "  -plateau = <double> (0.000000,1.000000)(default: 0.01)\n"},
        {&Solvers::verbose, "  -verbose -v, -noverbose -nv (default: false)\n"},
        {&Solvers::tempdelete, "  -tempdelete, -notempdelete (default: true)\n"},
        {&Solvers::initsol, "  -initsol = <string> (default is empty)\n"},
        {&Solvers::outsol, "  -outsol -o = <string> (default=out.txt)\n"},
        {&instanceFile, "  <INSTANCEFILE> = <argument> \n"},
        {&optionalFile, "  <CONFIG> = <argument> (optional) (default: a.cfg)\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option->name);
        CaptureStdout();
        c.option->printHelp(false);
        EXPECT_EQ(GetCapturedStdout(), c.line);
    }
    // With true, the same line is followed by a blank line, the description indented by eight
    // spaces and another blank line; with false, as in the loop, the line stands alone.
    CaptureStdout();
    Solvers::geom.printHelp(true);
    EXPECT_EQ(GetCapturedStdout(),
              "  -geom = <double> (0.000000,1.000000)(default: 0.75)\n\n        Geom para.\n\n");
}

}  // namespace
