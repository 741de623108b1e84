#pragma once
// Where SPB gives way to NuWLS's scheme (schemeChoice.cpp).
//
// SPB grows all soft weights together, each in proportion to its original
// weight. Where the soft weights fall into a few classes that span two
// orders of magnitude or more (for example four classes from a few hundred
// to tens of thousands), the light clauses' weights stay far below the hard
// increments while the heavy ones soon outweigh them; on such instances
// with hard clauses and soft units the search ends above NuWLS's on every
// instance measured (bench/localsearch/peer-table.py, weight-class-gen.py).
// NuWLS normalises the initial soft weights and keeps each within a fixed
// distance of its start, so that light and heavy clauses keep their ratio
// and stay comparable with the hard weights. With weights of many values
// over such a span (weighted vertex covers, hundreds of distinct weights)
// SPB ends lower in long runs, and keeps its scheme.

#include <cstddef>
#include <cstdint>

#include "instance/MaxSatInstance.hpp"

// The smallest ratio of the largest to the smallest soft weight at which
// SPB gives way.
inline constexpr uint64_t kSpreadWeightRatio = 100;
// The most distinct soft weights (weight classes) at which SPB gives way.
inline constexpr size_t kWeightClassLimit = 8;

// True when `instance` has hard clauses, every soft clause is a unit (as
// labelling leaves them: a label's unit, or a soft unit of the input), the
// soft weights take at most kWeightClassLimit values, and the largest is at
// least kSpreadWeightRatio times the smallest.
bool spreadWeightSoftUnits(const MaxSatInstance& instance);
