#pragma once
// The in-memory weighted partial MaxSAT instance.
//
// A clause whose weight equals `topWeight` is hard, every other clause soft.
// Variables are renumbered densely: every variable gets an internal index
// (0, 1, 2, ...) in the order of its first occurrence in a clause added to
// the instance. `originalToInternal` and `internalToOriginal` translate
// between the original numbering (file variable number minus 1; label
// variables follow every declared variable) and the internal one.
//
// Invariants:
//  - the two maps are inverse to each other on every mapped variable;
//  - internalToOriginal has numInternalVars entries, and so do the
//    occurrences whenever they are held (see there);
//  - every OccurrenceEntry of variable v names a clause that holds a literal
//    of v with the recorded sign;
//  - after buildInstanceFrom, nVars == numInternalVars and fixedValues has
//    nVars entries.
// The instance is a plain value type: stages hand it on by move, the local
// search works on its own copy.

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

#include "instance/ClauseList.hpp"
#include "instance/OccurrenceTable.hpp"

class MaxSatInstance {
public:
    bool isWeighted = true;           // soft clause lines do not all carry one weight
    uint32_t numSoftClauses = 0;      // soft clause lines taken in by the reader
    uint32_t numHardClauses = 0;      // hard clause lines taken in by the reader
    double avgSoftWeight = 0.0;       // integer quotient of soft weight sum by count
    std::array<uint32_t, 16> searchFeatures{};  // snapshots written by the local search
    // Per internal variable, flat: occurrences[v] is a span. Empty while a
    // stage that reads no lists holds the instance (the CDCL start), and in
    // the instance before simplification; occurrenceListsOf gives them back.
    OccurrenceTable occurrences;
    int32_t numAddedLabels = 0;       // label variables appended by the reader
    // The lists of the labels that labelling appended, the last
    // numAddedLabels internal variables, hold the label's unit clause first
    // and then the clause it labels, although the unit comes later in clause
    // order: labelling appends each such list whole. Every other list is in
    // clause order. The flip order of the search follows the lists, so a
    // recomputation must give them back exactly.
    bool labelListsUnitFirst = false;
    // Variables the file declares (the p line's count; without one the
    // highest variable used). The per-variable arrays cover only the
    // variables up to the highest one a clause line uses, so the original
    // indices originalToInternal.size() - numAddedLabels .. numDeclaredVars - 1
    // belong to variables that occur in no clause: they have no entry
    // anywhere, and the solution line prints them false. Label variables
    // take the original indices right after the covered ones.
    int32_t numDeclaredVars = 0;
    int32_t nVars = 0;
    int32_t nClauses = 0;
    uint64_t totalWeight = 0;         // hard clauses counted with topWeight
    uint64_t topWeight = 0;
    ClauseList clauses;  // flat: clauses[k].literals, clauses[k].weight
    std::vector<int8_t> fixedValues;         // per internal variable: 1 true, -1 false, 0 free
    int32_t numInternalVars = 0;
    std::vector<int32_t> originalToInternal;  // per original variable, -1 = none
    std::vector<int32_t> internalToOriginal;  // per internal variable
    // Per original variable: the value a preprocessing step fixed it to
    // (1 true, -1 false, 0 free). A variable fixed this way has left the
    // clauses and usually has no internal index any more; the result must
    // still give it this value, or a clause of the input it satisfied could
    // come out falsified. Shorter than originalToInternal means free beyond;
    // empty while no value is fixed.
    std::vector<int8_t> originalFixedValues;
    // Hard clauses that a rebuild left out because the fixed values falsify
    // every literal (an empty hard clause among them). Fixed values only
    // come from forced or pure assignments, so a count above 0 means the
    // hard clauses cannot all be satisfied, although no clause held shows it.
    int32_t falsifiedHardClauses = 0;

    MaxSatInstance() = default;
    MaxSatInstance(const MaxSatInstance&) = default;
    MaxSatInstance& operator=(const MaxSatInstance&) = default;
    MaxSatInstance(MaxSatInstance&& other) noexcept;
    MaxSatInstance& operator=(MaxSatInstance&& other) noexcept;

    bool isHard(const ClauseView& clause) const { return clause.weight == topWeight; }

    // An assignment listed over every declared variable and then the labels
    // (a starting-assignment file) has its entry `position` at the original
    // index this returns, or -1 for a declared variable that occurs in no
    // clause or a position beyond the labels.
    int64_t originalIndexOfListed(uint64_t position) const {
        const auto mapped = static_cast<int64_t>(originalToInternal.size());
        const int64_t covered = mapped - numAddedLabels;
        const auto at = static_cast<int64_t>(position);
        if (at < covered) return at;
        if (at < numDeclaredVars) return -1;
        const int64_t original = at - std::max<int64_t>(numDeclaredVars - covered, 0);
        return original < mapped ? original : -1;
    }
    // Positions 0 .. listedCount() - 1 can have an original index.
    uint64_t listedCount() const {
        const auto mapped = static_cast<int64_t>(originalToInternal.size());
        return static_cast<uint64_t>(mapped + std::max<int64_t>(numDeclaredVars - (mapped - numAddedLabels), 0));
    }

    // Appends `clause`, whose literals carry original 0-based variable
    // indices (all covered by originalToInternal); the stored clause holds
    // internal indices. New variables get the next internal index. Each
    // call moves the occurrence entries of later variables: for building
    // small instances; large ones are built by the reader.
    void addClause(const WeightedClause& clause);
    // Recomputes every occurrence list from the clauses: occurrenceListsOf.
    void rebuildOccurrences();
    void setNumVars(int32_t n) { nVars = n; }
    // Sizes originalToInternal to nVars (new entries -1) and reserves room
    // for nVars variables and nClauses clauses. Logs three lines under
    // option verbose.
    void initLiterals();
};

// The occurrence lists of `instance` computed from its clauses, each list
// sized exactly once: the lists the reader, labelling and addClause build
// (labelListsUnitFirst included).
OccurrenceTable occurrenceListsOf(const MaxSatInstance& instance);
