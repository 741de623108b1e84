#pragma once
// Preprocessing of the instance the reader built ("raw instance") into the
// working instance:
//
//  1. labelling: every soft clause C of weight w that is not already a unit
//     clause on a label-like variable becomes the hard clause C | b with a
//     fresh label variable b, and the soft unit clause (-b) of weight w is
//     added;
//  2. propagation (option preproc): pure literals and hard unit clauses fix
//     variables; per-clause counters track satisfied clauses and falsified
//     literals;
//  3. buildInstanceFrom (BuildInstance.hpp): the working instance is filled
//     from the raw one without satisfied clauses and fixed literals.
//
// Labelling and propagation each run only while enough of the run's time
// limit is left.

#include <cstdint>
#include <vector>

#include "instance/MaxSatInstance.hpp"
#include "instance/ReadBookkeeping.hpp"

// Labelling runs before a sixth of the time limit has passed, and only on
// instances with hard clauses or on large unweighted instances (more than
// this many soft clauses), the latter not for the weighting search (option
// search 1) under option softlabels 0.
constexpr uint32_t kUnweightedLabellingThreshold = 9690;

bool labellingApplies(const MaxSatInstance& raw, int32_t timeLimitSeconds);

// Counts the existing label clauses, then labels every other soft clause
// (bookkeeping.clausesToLabel, as ReadIndexing::finish left it for `raw`).
// Logs "identified labels = " and "added labels = ".
void labelSoftClauses(MaxSatInstance& raw, const ReadBookkeeping& bookkeeping);

// Counts of the two propagation steps.
struct PropagationCounts {
    uint64_t pureLiterals = 0;
    uint64_t unitClauses = 0;
};

// Fixes every pure variable (polarity 1 or -1 in the bookkeeping) and
// updates the counters of the clauses it occurs in. `fixedValues` is indexed
// by raw internal variable. Returns the number of variables fixed.
uint64_t propagatePureLiterals(const MaxSatInstance& raw, const ReadBookkeeping& bookkeeping,
                               std::vector<int8_t>& fixedValues, std::vector<int32_t>& literalCounters);

// Unit propagation over the hard clauses whose counter is 1. Returns the
// number of variables fixed.
uint64_t propagateUnits(const MaxSatInstance& raw, std::vector<int8_t>& fixedValues,
                        std::vector<int32_t>& literalCounters);

// The whole preprocessing at the end of reading: labelling and propagation
// when they apply, then buildInstanceFrom into `working`, with their log
// lines. `lapStartNanoseconds` is the reader's lap clock, restarted here.
// `raw` is used up: `working` takes over its vectors; so is the list of
// clauses to label in `bookkeeping`.
void preprocessInstance(MaxSatInstance& raw, ReadBookkeeping& bookkeeping, int32_t timeLimitSeconds,
                        MaxSatInstance& working, int64_t& lapStartNanoseconds);
