/*
 * The constructor copies the registry, then walks the listed options and stores a typed copy of
 * each value beside its pointer; the destructor writes the copies back and reinstates the
 * registry. The work is tied to scope, so nested snapshots unwind innermost first. Options are
 * held by address and must outlive the snapshot.
 */
#pragma once
// Saves the value of every command-line option and puts it back, so that
// each test starts from the defaults whatever the previous one parsed.

#include <string>
#include <variant>
#include <vector>

#include "options/OptionTable.hpp"

class OptionSnapshot {
public:
    OptionSnapshot() : savedRegistry_(Solvers::optionRegistry()) {
        // Constructing an option registers it; the registry is put back below.
        Solvers::OrderedOption unused("unused", "", "solver", "");
        for (Solvers::Option* option : Solvers::commandLineOptions(unused)) {
            // This local is gone when the destructor runs, so an entry for it would dangle.
            if (option == &unused) continue;
            entries_.push_back({option, valueOf(option)});
        }
        Solvers::optionRegistry() = savedRegistry_;
    }
    ~OptionSnapshot() {
        for (const Entry& entry : entries_) restore(entry);
        Solvers::optionRegistry() = savedRegistry_;
    }

private:
    using Value = std::variant<int, double, bool, std::string>;
    struct Entry {
        Solvers::Option* option;
        Value value;
    };

    // Whatever is not an int, double or bool option must be a StringOption, since the last cast is
    // dereferenced untested.
    static Value valueOf(Solvers::Option* option) {
        if (auto* o = dynamic_cast<Solvers::IntOption*>(option)) return o->value;
        if (auto* o = dynamic_cast<Solvers::DoubleOption*>(option)) return o->value;
        if (auto* o = dynamic_cast<Solvers::BoolOption*>(option)) return o->value;
        return static_cast<std::string&>(*dynamic_cast<Solvers::StringOption*>(option));
    }
    // Tests the types in the same order as valueOf, so std::get finds the alternative that was
    // stored.
    static void restore(const Entry& entry) {
        if (auto* o = dynamic_cast<Solvers::IntOption*>(entry.option)) o->value = std::get<int>(entry.value);
        else if (auto* o = dynamic_cast<Solvers::DoubleOption*>(entry.option)) o->value = std::get<double>(entry.value);
        else if (auto* o = dynamic_cast<Solvers::BoolOption*>(entry.option)) o->value = std::get<bool>(entry.value);
        else static_cast<std::string&>(*dynamic_cast<Solvers::StringOption*>(entry.option)) = std::get<std::string>(entry.value);
    }

    std::vector<Solvers::Option*> savedRegistry_;
    std::vector<Entry> entries_;
};
