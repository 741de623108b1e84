#include "api/OptionWords.hpp"

#include <algorithm>
#include <atomic>
#include <memory>

#include "anymaxsat/anymaxsat.hpp"
#include "options/CommandLine.hpp"
#include "options/OptionTable.hpp"

namespace {

using Solvers::Option;

std::unique_ptr<Option> cloneOption(const Option& option) {
    if (const auto* o = dynamic_cast<const Solvers::IntOption*>(&option)) return std::make_unique<Solvers::IntOption>(*o);
    if (const auto* o = dynamic_cast<const Solvers::DoubleOption*>(&option))
        return std::make_unique<Solvers::DoubleOption>(*o);
    if (const auto* o = dynamic_cast<const Solvers::BoolOption*>(&option))
        return std::make_unique<Solvers::BoolOption>(*o);
    if (const auto* o = dynamic_cast<const Solvers::StringOption*>(&option))
        return std::make_unique<Solvers::StringOption>(*o);
    return nullptr;
}

// Copies the value of `from` into `to`, two options of the same type.
void copyValue(const Option& from, Option& to) {
    if (const auto* o = dynamic_cast<const Solvers::IntOption*>(&from))
        dynamic_cast<Solvers::IntOption&>(to).value = o->value;
    else if (const auto* o = dynamic_cast<const Solvers::DoubleOption*>(&from))
        dynamic_cast<Solvers::DoubleOption&>(to).value = o->value;
    else if (const auto* o = dynamic_cast<const Solvers::BoolOption*>(&from))
        dynamic_cast<Solvers::BoolOption&>(to).value = o->value;
    else if (const auto* o = dynamic_cast<const Solvers::StringOption*>(&from))
        static_cast<std::string&>(dynamic_cast<Solvers::StringOption&>(to)) = o->text();
}

// The option table in parsing order without the positional instance file,
// and the default of each option, taken before any solve changes a value.
struct OptionTable {
    std::vector<Option*> options;
    std::vector<std::unique_ptr<Option>> defaults;
};

// Built on first use (a static's initialisation: once, and again at the
// next use when it threw).
const OptionTable& optionTable() {
    static const OptionTable table = [] {
        OptionTable table;
        // The table lists the instance file among its entries; the library
        // takes none, so a placeholder fills its place and is left out.
        static Solvers::OrderedOption* placeholder = new Solvers::OrderedOption("INSTANCEFILE", "", "solver", "");
        for (Option* option : Solvers::commandLineOptions(*placeholder)) {
            if (option == placeholder) continue;
            table.options.push_back(option);
            table.defaults.push_back(cloneOption(*option));
        }
        // The command line's default: -preproc is on.
        for (auto& option : table.defaults)
            if (option->name == Solvers::preproc.name) dynamic_cast<Solvers::BoolOption&>(*option).value = true;
        Solvers::optionRegistry().clear();
        return table;
    }();
    return table;
}

void parseWords(const std::vector<Option*>& options, const std::vector<std::string>& words) {
    Solvers::OptionMessageCapture capture;
    for (size_t i = 0; i < words.size();) {
        const std::string& word = words[i];
        if (word == "-h" || word == "-help" || word == "-H" || word == "-help-verb")
            throw anymaxsat::Error("option " + word + ": the help is printed by the program (anymaxsat -h)");
        const std::string next = i + 1 < words.size() ? words[i + 1] : std::string();
        int consumed = 0;
        bool taken = false;
        for (Option* option : options) {
            if (option->parseArgument(word, next, &consumed)) {
                taken = true;
                break;
            }
        }
        if (!taken) {
            if (!capture.lastLine().empty()) throw anymaxsat::Error(capture.lastLine());
            if (!word.empty() && word[0] == '-') {
                if (consumed > 0 || next.empty()) throw anymaxsat::Error("ERROR: unknown flag " + word + " (or a missing value)");
                throw anymaxsat::Error("ERROR: unknown flag " + word);
            }
            throw anymaxsat::Error("unexpected word '" + word + "' among the options (the library takes no instance file)");
        }
        i += 1 + static_cast<size_t>(consumed);
    }
    for (const Option* option : options) {
        const auto* flag = dynamic_cast<const Solvers::BoolOption*>(option);
        if (flag != nullptr && flag->name == "mse" && flag->value)
            throw anymaxsat::Error("option -mse: the MaxSAT Evaluation output is the program's; the library returns the result");
    }
}

}  // namespace

std::vector<std::string> splitOptionWords(const std::string& text) {
    // The white space of the "C" locale separates the words.
    const auto space = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        if (space(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !space(text[end])) ++end;
        words.emplace_back(text, i, end - i);
        i = end;
    }
    return words;
}

void prepareOptionWords() {
    static std::atomic<bool> prepared{false};
    if (prepared.load(std::memory_order_acquire)) return;
    // A Solver that a static initialiser makes may come before the options
    // themselves, which register as they are made (cdclmode last): the
    // table then waits for its first use.
    const std::vector<Option*>& registry = Solvers::optionRegistry();
    if (std::find(registry.begin(), registry.end(), &Solvers::cdclmode) == registry.end()) return;
    optionTable();
    prepared.store(true, std::memory_order_release);
}

void checkOptionWords(const std::vector<std::string>& words) {
    const OptionTable& table = optionTable();
    std::vector<std::unique_ptr<Option>> copies;
    std::vector<Option*> options;
    for (const auto& option : table.defaults) {
        copies.push_back(cloneOption(*option));
        options.push_back(copies.back().get());
    }
    parseWords(options, words);
}

void applyOptionWords(const std::vector<std::string>& words) {
    const OptionTable& table = optionTable();
    for (size_t k = 0; k < table.options.size(); ++k) copyValue(*table.defaults[k], *table.options[k]);
    parseWords(table.options, words);
    Solvers::deriveVerbosity();
}
