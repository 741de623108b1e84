#pragma once
// Label folding for the weighting search (labelFolding.cpp).
//
// Labelling turns a soft clause C of weight w into the hard clause C | b and
// the soft unit (-b) of weight w. For a search that weighs clauses this is
// not the same landscape: satisfying C takes two flips (a literal of C,
// which gains nothing while b holds the hard clause, then b), and the hard
// weight of C | b stands between them. Where the label b occurs nowhere
// else, the search can hold C itself as the soft clause of weight w instead
// and give b its best value afterwards (b true exactly when C is falsified),
// which costs the same on every assignment.

#include <cstdint>
#include <vector>

#include "instance/MaxSatInstance.hpp"

// A soft unit clause whose variable occurs in exactly one other clause, a
// hard one with at least one more variable, and there with the opposite
// sign: the hard clause minus that literal is the soft clause the unit
// stands for.
struct LabelFold {
    uint32_t unitClause = 0;      // instance index of the soft unit
    uint32_t labelledClause = 0;  // instance index of the hard clause holding the label
    uint32_t variable = 0;        // the label
};

// Every fold of `instance`, by increasing unitClause; a hard clause is
// labelled by at most one fold, and no fixed variable is a label.
std::vector<LabelFold> foldableLabels(const MaxSatInstance& instance);
