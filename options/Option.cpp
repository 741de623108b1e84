/*
 * Implements self-registering command-line options: constructing one adds its address to a
 * process-wide list, and a parser offers each argument to the entries until one takes it. Int,
 * double and string options share two steps, matching the flag and then claiming the next
 * argument, before they store a value; on/off and positional options look only at the argument
 * itself. A value that fails conversion or its range check leaves the stored one unchanged and is
 * reported through optionMessage, which prints the line or hands it to the capture active on the
 * thread.
 */
#include "options/Option.hpp"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>

namespace Solvers {

// The list is a function-local static, so it exists when the first global option is constructed,
// whichever source file is initialised first. It holds plain pointers that no destructor removes,
// so an option must outlive every use of the list.
std::vector<Option*>& optionRegistry() {
    static std::vector<Option*> registry;
    return registry;
}

namespace {
// The innermost live capture of this thread, or null. Because it is per thread, one thread can
// collect messages while another still prints.
thread_local OptionMessageCapture* activeCapture = nullptr;
}  // namespace

void optionMessage(const std::string& line) {
    if (activeCapture != nullptr)
        activeCapture->take(line);
    else
        std::cout << line << std::endl;
}

// Captures nest: each remembers the one it replaces and its destructor puts that one back. They
// must therefore end in reverse order of creation and on the thread that created them, or the
// pointer could be left on a dead object.
OptionMessageCapture::OptionMessageCapture() : previous_(activeCapture) { activeCapture = this; }

OptionMessageCapture::~OptionMessageCapture() { activeCapture = previous_; }

Option::Option(std::string name_, char shortName_, std::string description_, std::string category_,
               std::string typeName_)
    : name(std::move(name_)),
      shortName(shortName_),
      description(std::move(description_)),
      category(std::move(category_)),
      typeName(std::move(typeName_)) {
    // Only the address is stored. The derived part is not constructed yet, so no virtual operation
    // may be called from here.
    optionRegistry().push_back(this);
}

std::string Option::flagText() const {
    std::string text;
    if (!name.empty()) text += "-" + name;
    if (!name.empty() && shortName != 0) text += " ";
    if (shortName != 0) text += std::string("-") + shortName;
    return text;
}

// The name is matched as a prefix after the dash and the rest is ignored, so -maxiter matches an
// option named maxit. The short name only has to be the second character: with 'z', -zero matches
// too. An earlier registry entry can thus take a flag before a later one sees it.
bool Option::matchesValuedFlag(const std::string& argument) const {
    if (argument.empty() || argument[0] != '-') return false;
    if (argument.size() > name.size() && argument.compare(1, name.size(), name) == 0) return true;
    return shortName != 0 && argument.size() > 1 && argument[1] == shortName;
}

// The position moves before the dash test, so in "-maxit -5" the -5 is claimed and then refused
// without a message. With no next argument the position stays where it is.
bool Option::takeValueArgument(const std::string& next, int* position) {
    if (next.empty()) return false;
    if (position != nullptr) ++*position;
    return next[0] != '-';
}

void Option::printDescription(bool verbose) const {
    if (verbose) std::cout << "\n        " << description << "\n" << std::endl;
}

namespace {

// Decimal conversion with leading blanks skipped, a sign allowed and
// trailing text ignored; false when there is no digit or the value does not
// fit in 32 bits.
bool convertInt(const std::string& text, int& out) {
    // strtol sets errno on failure but does not clear it on success, so an old ERANGE would refuse
    // a good number. The INT_MIN and INT_MAX test matters where long has 64 bits: 3000000000
    // converts there but does not fit an int.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || errno == ERANGE || value < INT_MIN || value > INT_MAX) return false;
    out = static_cast<int>(value);
    return true;
}

bool convertDouble(const std::string& text, double& out) {
    errno = 0;
    char* end = nullptr;
    // strtod also reads inf and nan, which are left to the caller's range test. 1e999 overflows,
    // sets ERANGE and is refused here.
    const double value = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || errno == ERANGE) return false;
    out = value;
    return true;
}

// The single-precision constant 1e-6 as a double: 9.999999974752427e-7.
constexpr double kInclusiveTolerance = static_cast<double>(1e-6f);

}  // namespace

IntOption::IntOption(std::string category_, std::string name_, char shortName_,
                     std::string description_, IntRange range_, int defaultValue)
    : Option(std::move(name_), shortName_, std::move(description_), std::move(category_), "<int>"),
      value(defaultValue),
      range(range_) {}

bool IntOption::parseArgument(const std::string& argument, const std::string& next, int* position) {
    // The flag test must come first: takeValueArgument moves the position, which may happen only
    // for an option that the argument names.
    if (!matchesValuedFlag(argument) || !takeValueArgument(next, position)) return false;
    int parsed = 0;
    if (!convertInt(next, parsed)) {
        optionMessage("ERROR value " + next + " for option " + name + " is not an integer");
        return false;
    }
    if (parsed < range.min || parsed > range.max) {
        optionMessage("ERROR value " + next + " for option " + name + " is not in range. Use -h for help.");
        return false;
    }
    value = parsed;
    return true;
}

void IntOption::printHelp(bool verbose) const {
    std::cout << "  " << flagText() << " = " << typeName << " [" << range.min << "," << range.max
              << "](default: " << value << ")" << std::endl;
    printDescription(verbose);
}

DoubleOption::DoubleOption(std::string category_, std::string name_, std::string description_,
                           DoubleRange range_, double defaultValue)
    : Option(std::move(name_), 0, std::move(description_), std::move(category_), "<double>"),
      value(defaultValue),
      range(range_) {}

std::string DoubleOption::rangeText() const {
    char text[128];
    // %f prints six decimals, so the open unit range reads (0.000000,1.000000).
    std::snprintf(text, sizeof text, "%c%f,%f%c", range.minInclusive ? '[' : '(', range.min,
                  range.max, range.maxInclusive ? ']' : ')');
    return text;
}

bool DoubleOption::parseArgument(const std::string& argument, const std::string& next,
                                 int* position) {
    if (!matchesValuedFlag(argument) || !takeValueArgument(next, position)) return false;
    double parsed = 0;
    if (!convertDouble(next, parsed)) {
        optionMessage("ERROR value " + next + " for option " + name + " is not a double");
        return false;
    }
    // The strict test leaves both ends out; an inclusive end is then let in by tolerance. With an
    // inclusive maximum of 1, 1.0000005 passes and is stored as typed, not clamped. nan fails all
    // three tests and is refused.
    const bool inside = range.min < parsed && parsed < range.max;
    const bool atMin = range.minInclusive && std::fabs(parsed - range.min) < kInclusiveTolerance;
    const bool atMax = range.maxInclusive && std::fabs(parsed - range.max) < kInclusiveTolerance;
    if (!inside && !atMin && !atMax) {
        std::ostringstream value;
        value << parsed;
        // The parsed number goes out as its own line first. A capture keeps only the last line, so
        // it ends up with the ERROR text below.
        optionMessage(value.str());
        optionMessage("ERROR value " + next + " for option " + name + " is not in range " + rangeText() +
                      ". Use -h for help.");
        return false;
    }
    value = parsed;
    return true;
}

void DoubleOption::printHelp(bool verbose) const {
    std::cout << "  " << flagText() << " = " << typeName << " " << rangeText()
              << "(default: " << value << ")" << std::endl;
    printDescription(verbose);
}

BoolOption::BoolOption(std::string category_, std::string name_, char shortName_,
                       std::string description_, bool defaultValue)
    : Option(std::move(name_), shortName_, std::move(description_), std::move(category_), "<bool>"),
      value(defaultValue) {}

bool BoolOption::parseArgument(const std::string& argument, const std::string&, int*) {
    const std::string shortText = shortName != 0 ? std::string(1, shortName) : std::string();
    // The whole argument is compared, unlike the prefix rule of the valued options, and the next
    // argument is never consumed.
    if (argument == "-" + name || (shortName != 0 && argument == "-" + shortText)) {
        value = true;
        return true;
    }
    if (argument == "-no" + name || (shortName != 0 && argument == "-n" + shortText)) {
        value = false;
        return true;
    }
    return false;
}

void BoolOption::printHelp(bool verbose) const {
    std::cout << "  -" << name;
    if (shortName != 0)
        std::cout << " -" << shortName << ", -no" << name << " -n" << shortName;
    else
        std::cout << ", -no" << name;
    std::cout << " (default: " << (value ? "true" : "false") << ")" << std::endl;
    printDescription(verbose);
}

StringOption::StringOption(std::string category_, std::string name_, char shortName_,
                           std::string description_, std::string defaultValue)
    : Option(std::move(name_), shortName_, std::move(description_), std::move(category_),
             "<string>"),
      std::string(std::move(defaultValue)) {}

bool StringOption::parseArgument(const std::string& argument, const std::string& next,
                                 int* position) {
    if (!matchesValuedFlag(argument) || !takeValueArgument(next, position)) return false;
    // The assignment is qualified because StringOption's own implicit operator= hides the one of
    // the string base.
    std::string::operator=(next);
    return true;
}

void StringOption::printHelp(bool verbose) const {
    std::cout << "  " << flagText() << " = " << typeName << " ("
              << (empty() ? std::string("default is empty") : "default=" + text()) << ")"
              << std::endl;
    printDescription(verbose);
}

OrderedOption::OrderedOption(std::string name_, std::string description_, std::string category_,
                             std::string defaultValue)
    : Option(std::move(name_), 0, std::move(description_), std::move(category_), "<argument>"),
      value(std::move(defaultValue)) {}

bool OrderedOption::parseArgument(const std::string& argument, const std::string&, int*) {
    // Takes the first argument without a leading dash and refuses once set, so a second one is
    // left for a later positional entry or for the parser to drop.
    if (isSet || argument.empty() || argument[0] == '-') return false;
    value = argument;
    isSet = true;
    return true;
}

void OrderedOption::printHelp(bool verbose) const {
    std::cout << "  <" << name << "> = " << typeName << " " << (optional ? "(optional)" : "");
    if (optional && !value.empty()) std::cout << " (default: " << value << ")";
    std::cout << std::endl;
    printDescription(verbose);
}

}  // namespace Solvers
