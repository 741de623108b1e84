#pragma once
// The command-line option framework (namespace Solvers).
//
// Every setting that the command line can change is a global option object.
// It knows its name, short name, help text, category and type text, holds
// its current value (the default until parsed), registers itself in
// `optionRegistry` when constructed, recognises its own arguments, checks
// their values and prints its own help line. The command line drives
// parsing and help through the two virtual operations.

#include <string>
#include <vector>

namespace Solvers {

class Option {
public:
    std::string name;         // as typed after the dash, e.g. "timeout"
    char shortName;           // one-letter alternative; 0 = none
    std::string description;  // printed only in the verbose help
    std::string category;     // help group: "solver" or "Global"
    std::string typeName;     // "<int>", "<double>", "<bool>", "<string>", "<argument>"

    Option(std::string name, char shortName, std::string description, std::string category,
           std::string typeName);
    virtual ~Option() = default;

    // Tries to take `argument`. `next` is the argument after it (empty when
    // none); valued options advance *position past it. True when taken.
    virtual bool parseArgument(const std::string& argument, const std::string& next,
                               int* position) = 0;
    // Writes the help line (and, when verbose, the description) to stdout.
    virtual void printHelp(bool verbose) const = 0;

protected:
    // "-name -s", "-name" or "-s".
    std::string flagText() const;
    // Matching rule shared by the valued options (int, double, string).
    bool matchesValuedFlag(const std::string& argument) const;
    // Steps 1 to 3 of taking a value: false when there is no usable value.
    static bool takeValueArgument(const std::string& next, int* position);
    void printDescription(bool verbose) const;
};

// The process-wide ordered list of option objects, created empty on first use.
std::vector<Option*>& optionRegistry();

// The refusal of a value ("ERROR value ... for option ..."): printed on
// standard output, or, while an OptionMessageCapture lives on the calling
// thread, kept in it (a library turns it into an error of its own).
void optionMessage(const std::string& line);

class OptionMessageCapture {
public:
    OptionMessageCapture();
    ~OptionMessageCapture();
    OptionMessageCapture(const OptionMessageCapture&) = delete;
    OptionMessageCapture& operator=(const OptionMessageCapture&) = delete;
    // The last line captured, empty when none.
    const std::string& lastLine() const { return lastLine_; }
    void take(const std::string& line) { lastLine_ = line; }

private:
    OptionMessageCapture* previous_;
    std::string lastLine_;
};

struct IntRange {
    int min;
    int max;
};

struct DoubleRange {
    double min;
    double max;
    bool minInclusive;
    bool maxInclusive;
};

class IntOption : public Option {
public:
    int value;
    IntRange range;
    IntOption(std::string category, std::string name, char shortName, std::string description,
              IntRange range, int defaultValue);
    bool parseArgument(const std::string& argument, const std::string& next, int* position) override;
    void printHelp(bool verbose) const override;
};

class DoubleOption : public Option {
public:
    double value;
    DoubleRange range;
    DoubleOption(std::string category, std::string name, std::string description, DoubleRange range,
                 double defaultValue);
    bool parseArgument(const std::string& argument, const std::string& next, int* position) override;
    void printHelp(bool verbose) const override;
    std::string rangeText() const;
};

class BoolOption : public Option {
public:
    bool value;
    BoolOption(std::string category, std::string name, char shortName, std::string description,
               bool defaultValue);
    bool parseArgument(const std::string& argument, const std::string& next, int* position) override;
    void printHelp(bool verbose) const override;
};

// The value is the string base itself.
class StringOption : public Option, public std::string {
public:
    StringOption(std::string category, std::string name, char shortName, std::string description,
                 std::string defaultValue);
    bool parseArgument(const std::string& argument, const std::string& next, int* position) override;
    void printHelp(bool verbose) const override;
    const std::string& text() const { return *this; }
};

// A positional argument.
class OrderedOption : public Option {
public:
    std::string value;
    bool isSet = false;
    bool optional = false;
    OrderedOption(std::string name, std::string description, std::string category,
                  std::string defaultValue);
    bool parseArgument(const std::string& argument, const std::string& next, int* position) override;
    void printHelp(bool verbose) const override;
};

}  // namespace Solvers
