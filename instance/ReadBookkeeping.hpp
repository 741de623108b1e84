#pragma once
// What the WCNF reader records while reading, for the preprocessing that
// follows it (labelling and propagation), indexed by the original 0-based
// variable index v = |literal| - 1.
//
// Every literal of the file updates the bookkeeping of its variable, so that
// bookkeeping is one byte per variable: the vector stays in the cache even
// for files with hundreds of thousands of variables, where wider records
// (one count per sign and clause kind) cost a cache miss per literal. The
// byte holds per sign what purity and label identification ask for:
//   hard       a literal of that sign in a hard clause line;
//   soft once  at least one literal of that sign in a soft clause line
//              (weight 0 included);
//   soft twice at least two such literals;
//   soft unit  a soft unit clause of that literal was added.
// Counting further than two changes nothing: a label needs exactly one soft
// literal, and a soft unit clause is one of the soft literals, so "exactly
// one soft literal and a soft unit" is "exactly one soft unit clause and no
// other soft literal". Label candidates are found from these bytes without
// a second pass over the file.

#include <cstddef>
#include <cstdint>
#include <vector>

// Polarity of a variable over every clause line read (weight 0 included).
enum PolarityState : int32_t {
    kPolarityBoth = 0,
    kPolarityPositive = 1,
    kPolarityNegative = -1,
    kPolarityUnseen = 2,
};

// The bits of one sign; the negative sign's bits are these shifted by
// kNegativeShift.
constexpr uint8_t kSeenHard = 1u << 0;
constexpr uint8_t kSeenSoftOnce = 1u << 1;
constexpr uint8_t kSeenSoftTwice = 1u << 2;
constexpr uint8_t kSoftUnitAdded = 1u << 3;
constexpr int kNegativeShift = 4;

inline int signShift(bool positive) { return positive ? 0 : kNegativeShift; }

// Records one literal of the sign whose bits start at `shift`.
inline void recordHardLiteral(uint8_t& flags, int shift) { flags |= static_cast<uint8_t>(kSeenHard << shift); }
inline void recordSoftLiteral(uint8_t& flags, int shift) {
    // Sets "once" the first time and "twice" from then on, without a branch.
    const int seenOnce = (flags >> (shift + 1)) & 1;
    flags |= static_cast<uint8_t>(kSeenSoftOnce << (shift + seenOnce));
}
// Records that a soft unit clause of the sign at `shift` was added.
inline void recordSoftUnit(uint8_t& flags, int shift) { flags |= static_cast<uint8_t>(kSoftUnitAdded << shift); }

inline PolarityState polarityOf(uint8_t flags) {
    constexpr uint8_t kSeen = kSeenHard | kSeenSoftOnce;
    const bool positive = (flags & kSeen) != 0;
    const bool negative = (flags & (kSeen << kNegativeShift)) != 0;
    if (positive) return negative ? kPolarityBoth : kPolarityPositive;
    return negative ? kPolarityNegative : kPolarityUnseen;
}

// The sign's unit clause is a label: it is the variable's one soft literal
// of that sign, the other sign occurs in no soft clause line, and the sign
// itself in no hard clause line.
inline bool isLabelSign(uint8_t flags, bool positive) {
    const int own = signShift(positive);
    const int other = signShift(!positive);
    const auto ownBits = static_cast<uint8_t>(flags >> own);
    const auto otherBits = static_cast<uint8_t>(flags >> other);
    return (ownBits & (kSoftUnitAdded | kSeenSoftOnce | kSeenSoftTwice | kSeenHard)) ==
               (kSoftUnitAdded | kSeenSoftOnce) &&
           (otherBits & kSeenSoftOnce) == 0;
}

struct ReadBookkeeping {
    // Per original variable: the bits above.
    std::vector<uint8_t> variableFlags;
    // The polarity record covers variables 0 .. seenVariables - 1: the
    // highest variable number used in any clause line.
    int32_t seenVariables = 0;
    // Raw clause indices, ascending, of the soft clauses that labelling
    // gives a label: all but the soft unit clauses that already act as the
    // label of their variable. Found in the last pass over the clauses after
    // reading (ReadIndexing::finish), so labelling touches only these.
    std::vector<uint32_t> clausesToLabel;

    PolarityState polarity(size_t v) const { return polarityOf(variableFlags[v]); }

    void resizeVariables(size_t count) { variableFlags.resize(count, 0); }
};
