// Reading loop of the WCNF reader.
//
// The format is recognised from the first line that is not a comment ('c'):
//
//   "p wcnf VARS CLAUSES TOP"  clause lines "WEIGHT LIT ... 0"; a clause is
//                              hard when its weight equals TOP;
//   "p wcnf VARS CLAUSES"      the same lines, every clause soft;
//   "p cnf VARS CLAUSES"       clause lines "LIT ... 0", every clause soft
//                              with weight 1;
//   "h LIT ... 0" or "WEIGHT LIT ... 0" without any p line: the current
//                              format, 'h' marking a hard clause.
//
// A clause may span lines: its 0 ends it, not the line feed. In the formats
// with a p line a literal may only name a declared variable. Either way the
// per-variable bookkeeping grows with the highest variable a clause line
// uses, never to the declared count: the declared variables above it occur
// in no clause, take no memory and are printed false (numDeclaredVars), so
// that a few bytes declaring two billion variables cannot ask for gigabytes.
//
// Where the file gives no hard weight, it is 1 + the sum of the soft
// weights, known only at the end. Until then hard clauses carry a pending
// weight that no soft clause can have (the soft sum is kept below 2^64 - 1),
// so every rule that tells hard from soft by weight == topWeight works
// unchanged while reading; at the end the pending weight is replaced by the
// real one. The result is the instance the same clauses give in the first
// format with TOP = 1 + the sum of the soft weights.
//
// The run's time limit is watched while reading: once a second is all that
// is left, clauses are no longer built and the rest of the file is only
// scanned for its weights, so that the pipeline still learns the total
// weight. The clock is read before every line while fewer than 1000 clauses
// exist and then once per 1000 clauses.

#include "instance/WcnfReader.hpp"

#include <algorithm>
#include <cassert>
#include <vector>

#include "instance/BufferedGzipReader.hpp"
#include "instance/InputFailure.hpp"
#include "instance/Preprocessing.hpp"
#include "instance/ReadBookkeeping.hpp"
#include "instance/ReadIndexing.hpp"
#include "run/LogLine.hpp"
#include "run/RunClock.hpp"

namespace {

enum class WcnfFormat {
    Unknown,     // no line but comments so far
    Weighted,    // "p wcnf VARS CLAUSES TOP"
    AllSoft,     // "p wcnf VARS CLAUSES"
    Unweighted,  // "p cnf VARS CLAUSES"
    HardMarked,  // no p line; 'h' marks hard clauses
};

// Hard weight while the real one is not known yet. No soft weight equals it:
// the sum of the soft weights is kept at most 2^64 - 2.
constexpr uint64_t kPendingTopWeight = UINT64_MAX;

// Without a p line the per-variable arrays (and the printed assignment)
// grow to the highest variable number used, so a file of a few bytes naming
// variable 2,000,000,000 would ask for gigabytes and a v line of billions
// of literals. Numbers up to 2^28 cover the largest instances in use; a p
// line that declares the count is the way to go beyond.
constexpr int32_t kMostVariablesWithoutProblemLine = 1 << 28;

// Clauses reserved for from a p line when the source cannot tell its size.
constexpr uint64_t kClausesReservedUnsized = 1 << 20;

class WcnfReader {
public:
    WcnfReader(MaxSatInstance& working, int32_t timeLimitSeconds)
        : working_(working), timeLimitSeconds_(timeLimitSeconds) {}

    bool read(const std::string& fileName);
    // Hands the clause lines to `consumer` instead of building an instance.
    void readClauses(const std::string& fileName, WcnfClauseConsumer& consumer);

private:
    void checkTime();
    void readProblemLine();
    void startHardMarkedFormat();
    void readClauseLine();
    uint64_t readClauseWeight(bool& hard);
    void takeLiteral(int32_t literal, bool hard, bool added);
    void growVariables(int64_t count);
    void reserveFromSizeHint();
    void reserveLiterals(uint64_t clauses);
    void fixPendingTopWeight();
    // Error line "line N: " + `problem`, status 1.
    [[noreturn]] void fail(const std::string& problem) const;

    bool topWeightPending() const { return format_ == WcnfFormat::AllSoft || format_ == WcnfFormat::Unweighted ||
                                           format_ == WcnfFormat::HardMarked; }

    MaxSatInstance& working_;
    const int32_t timeLimitSeconds_;
    BufferedGzipReader input_;
    MaxSatInstance raw_;
    ReadBookkeeping book_;
    ReadIndexing indexing_;
    bool indexWhileReading_ = false;  // see ReadIndexing.hpp
    WeightedClause clause_;  // reused for every clause line
    WcnfClauseConsumer* consumer_ = nullptr;
    std::vector<int32_t> consumerLiterals_;  // the clause line as written, for consumer_

    WcnfFormat format_ = WcnfFormat::Unknown;
    int64_t lapStart_ = 0;
    int32_t clausesAdded_ = 0;
    bool softWeightsDiffer_ = false;
    bool haveFirstSoftWeight_ = false;
    uint64_t firstSoftWeight_ = 0;
    bool timedOut_ = false;
    bool seenClauseLine_ = false;
    int32_t declaredVars_ = 0;  // the p line's count; without one the variables covered so far
    int32_t coveredVars_ = 0;   // variables 1 .. coveredVars_ have bookkeeping (the highest used)
    int32_t declaredClauses_ = 0;
    uint64_t softWeightSum_ = 0;  // formats whose hard weight is computed
    uint64_t hardLines_ = 0;
    // Soft weights of a file that states its hard weight (see raiseTopAboveSoftSum).
    uint64_t statedSoftSum_ = 0;
    bool statedSoftSumFits_ = true;
    bool softWeightAboveTop_ = false;

    void raiseTopAboveSoftSum();
};

void WcnfReader::fail(const std::string& problem) const {
    failInput(formatText("line %lld: ", static_cast<long long>(input_.lineNumber())) + problem);
}

void WcnfReader::checkTime() {
    if (timedOut_ || clausesAdded_ % 1000 != 0) return;
    if (elapsedMilliseconds() <= (static_cast<int64_t>(timeLimitSeconds_) - 1) * 1000) return;
    // From now on the file is only scanned; the working instance keeps the
    // declared counts.
    timedOut_ = true;
    working_.nClauses = declaredClauses_;
    working_.nVars = format_ == WcnfFormat::HardMarked ? 0 : coveredVars_;
    working_.numDeclaredVars = declaredVars_;
}

void WcnfReader::readProblemLine() {
    // A problem line after clause lines would resize the bookkeeping below
    // what is already recorded (and cannot start a format any more).
    if (seenClauseLine_) fail("the p line follows clause lines");
    input_.advance();  // 'p'
    const int blank = input_.peek();
    input_.advance();
    const int kind = input_.peek();
    const char* const rest = kind == 'c' ? "cnf" : "wcnf";
    for (const char* expected = rest; *expected != '\0'; ++expected) {
        if (blank != ' ' || input_.peek() != *expected) failInput("wrong p line");
        input_.advance();
    }
    declaredVars_ = input_.readSigned32("variable count");
    declaredClauses_ = input_.readSigned32("clause count");
    uint64_t topWeight = kPendingTopWeight;
    if (kind == 'c') {
        format_ = WcnfFormat::Unweighted;
    } else if (const int next = input_.skipBlanksInLine(); next == '\n' || next == -1) {
        format_ = WcnfFormat::AllSoft;
    } else {
        format_ = WcnfFormat::Weighted;
        topWeight = input_.readUnsigned64("top weight");
    }
    if (declaredVars_ < 0) fail(formatText("negative variable count %d in the p line", declaredVars_));
    if (declaredClauses_ < 0) fail(formatText("negative clause count %d in the p line", declaredClauses_));

    raw_.nClauses = declaredClauses_;
    raw_.topWeight = topWeight;
    working_.topWeight = topWeight;
    // Labelling may append one unit clause per soft clause, and growing the
    // clause array then would copy it whole and fault in all its pages once
    // more. Room for them is only address space until it is used; it is
    // taken when the file can hold that many clauses (a clause line takes
    // at least four bytes: "1 0" and a line feed). A source that cannot
    // tell its size gets room for at most kClausesReservedUnsized clauses:
    // the declared count alone must not reserve more than the file holds.
    const uint64_t size = input_.sizeHint();
    const uint64_t bound = size > 0 ? size / 4 : kClausesReservedUnsized;
    const uint64_t clauses = std::min<uint64_t>(declaredClauses_, bound);
    raw_.clauses.reserve(2 * static_cast<size_t>(clauses));
    reserveLiterals(clauses);
}

// Room for the literals of `clauses` clauses and one label literal each,
// which stays address space until used and spares the literal array its
// regrowth copies (each holds the array twice for a moment). The estimate
// trusts neither the size hint (a gzip trailer can claim 4 GB) nor the
// clause count alone: at most two bytes a literal ("1 "), at most
// kLiteralsPerClauseReserved a clause, and never beyond
// kMostLiteralsReserved; a file beyond that grows the array instead.
constexpr uint64_t kLiteralsPerClauseReserved = 16;
constexpr uint64_t kMostLiteralsReserved = uint64_t{1} << 28;

void WcnfReader::reserveLiterals(uint64_t clauses) {
    const uint64_t size = input_.sizeHint();
    if (size == 0) return;
    const uint64_t literals = std::min(size / 2, kLiteralsPerClauseReserved * clauses) + clauses;
    raw_.clauses.reserveLiterals(static_cast<size_t>(std::min(literals, kMostLiteralsReserved)));
}

void WcnfReader::startHardMarkedFormat() {
    format_ = WcnfFormat::HardMarked;
    raw_.topWeight = kPendingTopWeight;
    working_.topWeight = kPendingTopWeight;
}

// Without a p line the clause count is not declared, and a clause array
// that doubles its way up copies itself and faults in its pages over and
// over. Once a sample of clause lines is read, the count is estimated from
// the decompressed size of the file (when the source can tell it) and the
// bytes per clause so far, with room for the labels as with a p line. A
// wrong guess costs nothing but address space (too high) or the regrowth
// that happens anyway (too low).
constexpr int32_t kClausesBeforeEstimate = 1 << 14;

void WcnfReader::reserveFromSizeHint() {
    const uint64_t total = input_.sizeHint();
    const uint64_t sampled = input_.offset();
    if (sampled == 0 || total <= sampled) return;
    uint64_t expected = static_cast<uint64_t>(clausesAdded_) * (total / sampled) +
                        static_cast<uint64_t>(clausesAdded_) * (total % sampled) / sampled;
    expected += expected / 8;
    // A clause line takes at least four bytes ("1 0" and a line feed).
    expected = std::min({expected, total / 4, uint64_t{INT32_MAX}});
    raw_.clauses.reserve(2 * static_cast<size_t>(expected));
    reserveLiterals(expected);
}

// Grows the per-variable containers to `count` variables, the highest
// variable used so far (without a p line also the declared count).
void WcnfReader::growVariables(int64_t count) {
    const auto variables = static_cast<size_t>(count);
    book_.resizeVariables(variables);
    indexing_.resizeVariables(variables);
    raw_.originalToInternal.resize(variables, -1);
    coveredVars_ = static_cast<int32_t>(count);
    if (format_ == WcnfFormat::HardMarked) declaredVars_ = coveredVars_;
}

// Takes one literal of a clause line: an added clause keeps it, in the
// internal numbering or, when the indexing is left for after reading, in
// the original one; the literals of a clause line that is not added only go
// into the bookkeeping, right here.
void WcnfReader::takeLiteral(int32_t literal, bool hard, bool added) {
    // The caller has checked 1 <= |literal| <= coveredVars_.
    const auto v = static_cast<int32_t>((literal < 0 ? -static_cast<int64_t>(literal) : literal) - 1);
    const bool positive = literal > 0;
    if (v >= book_.seenVariables) book_.seenVariables = v + 1;
    uint8_t& flags = book_.variableFlags[static_cast<size_t>(v)];
    if (added) {
        clause_.literals.push_back(
            indexWhileReading_ ? indexing_.indexLiteral(raw_, flags, static_cast<uint32_t>(v), positive, hard)
                               : makeModelLiteral(static_cast<uint32_t>(v), positive));
    } else if (hard) {
        recordHardLiteral(flags, signShift(positive));
    } else {
        recordSoftLiteral(flags, signShift(positive));
    }
}

// The weight at the start of a clause line, and whether the clause is hard.
uint64_t WcnfReader::readClauseWeight(bool& hard) {
    uint64_t weight;
    if (input_.current() == 'h') {
        if (format_ != WcnfFormat::HardMarked) fail("hard clause line ('h') in a file with a p line");
        input_.advance();
        hard = true;
        ++hardLines_;
        return kPendingTopWeight;
    }
    weight = format_ == WcnfFormat::Unweighted ? 1 : input_.readUnsigned64("weight");
    hard = weight == raw_.topWeight;
    if (topWeightPending()) {
        // 1 + the soft sum must fit, and stay above every soft weight.
        if (weight > kPendingTopWeight - 1 - softWeightSum_)
            fail("the soft weights sum to more than 18446744073709551614, so no hard weight fits in 64 bits");
        softWeightSum_ += weight;
        assert(!hard);
    } else if (!hard) {
        if (weight > raw_.topWeight) softWeightAboveTop_ = true;
        if (weight > UINT64_MAX - 1 - statedSoftSum_) statedSoftSumFits_ = false;
        else statedSoftSum_ += weight;
    }
    return weight;
}

void WcnfReader::readClauseLine() {
    if (format_ == WcnfFormat::Unknown) {
        const int first = input_.current();
        if (first != 'h' && (first < '0' || first > '9'))
            fail("unrecognised format: expected a p line, an 'h' line or a clause line starting with its weight");
        startHardMarkedFormat();
    }
    seenClauseLine_ = true;
    bool hard = false;
    const uint64_t weight = readClauseWeight(hard);
    if (!hard || !topWeightPending()) raw_.totalWeight += weight;
    if (!softWeightsDiffer_ && !hard) {
        if (!haveFirstSoftWeight_) {
            haveFirstSoftWeight_ = true;
            firstSoftWeight_ = weight;
        } else {
            softWeightsDiffer_ = weight != firstSoftWeight_;
        }
    }
    if (timedOut_) {
        while (input_.readSigned32("literal") != 0) {
        }
        return;
    }

    // A weight-0 clause costs nothing either way: it is not added, but its
    // literals are still recorded (so they still spoil purity).
    const bool added = weight != 0;
    clause_.literals.clear();
    clause_.weight = weight;
    consumerLiterals_.clear();
    for (int32_t literal = input_.readSigned32("literal"); literal != 0; literal = input_.readSigned32("literal")) {
        if (literal > coveredVars_ || literal < -coveredVars_) {
            const int64_t magnitude = literal < 0 ? -static_cast<int64_t>(literal) : literal;
            if (format_ != WcnfFormat::HardMarked && magnitude > declaredVars_)
                fail(formatText("literal %d exceeds the declared variable count %d", literal, declaredVars_));
            if (format_ == WcnfFormat::HardMarked && magnitude > kMostVariablesWithoutProblemLine)
                fail(formatText("variable %lld is beyond %d, the highest variable number a file without a p "
                                "line may use",
                                static_cast<long long>(magnitude), kMostVariablesWithoutProblemLine));
            growVariables(magnitude);
        }
        if (consumer_ != nullptr)
            consumerLiterals_.push_back(literal);
        else
            takeLiteral(literal, hard, added);
    }
    if (consumer_ != nullptr) {
        if (added) consumer_->clause(consumerLiterals_, weight, hard);
        return;
    }
    if (!added) return;

    if (hard) {
        ++raw_.numHardClauses;
    } else {
        ++raw_.numSoftClauses;
        if (indexWhileReading_ && clause_.literals.size() == 1) {
            const ModelLiteral unit = clause_.literals[0];
            const auto v = static_cast<size_t>(raw_.internalToOriginal[literalVariable(unit)]);
            recordSoftUnit(book_.variableFlags[v], signShift(literalIsPositive(unit)));
        }
    }
    raw_.clauses.push_back(clause_.literals, weight);
    ++clausesAdded_;
    if (clausesAdded_ == kClausesBeforeEstimate && format_ == WcnfFormat::HardMarked) reserveFromSizeHint();
}

// The hard weight of a format that does not state it: 1 + the soft sum.
// The total weight takes it over here, every hard clause in
// ReadIndexing::finish.
void WcnfReader::fixPendingTopWeight() {
    const uint64_t topWeight = softWeightSum_ + 1;
    raw_.topWeight = topWeight;
    working_.topWeight = topWeight;
    raw_.totalWeight += hardLines_ * topWeight;  // wraps like the sum of any weights
}

// A hard weight protects the hard clauses in the local search only when it
// exceeds the sum of all soft weights: the search compares objectives in
// which a hard clause counts with the hard weight alone, so with a smaller
// one, breaking a hard clause to satisfy soft clauses of as much weight
// looks as good or better, and a run can end with no solution although the
// start satisfied every hard clause. A file whose stated hard weight is not
// above its soft sum still means its clauses of that weight as hard, so the
// hard weight becomes 1 + the soft sum, which changes no cost. The clauses
// carry it from ReadIndexing::finish on. Left as stated when that sum does not
// fit in 64 bits or a soft weight lies above the stated hard weight.
void WcnfReader::raiseTopAboveSoftSum() {
    if (!statedSoftSumFits_ || softWeightAboveTop_ || raw_.topWeight > statedSoftSum_) return;
    const uint64_t raised = statedSoftSum_ + 1;
    raw_.totalWeight += uint64_t{raw_.numHardClauses} * (raised - raw_.topWeight);
    raw_.topWeight = raised;
    working_.topWeight = raised;
}

void WcnfReader::readClauses(const std::string& fileName, WcnfClauseConsumer& consumer) {
    consumer_ = &consumer;
    if (!input_.open(fileName)) failInput("could not open file " + fileName);
    while (input_.skipWhitespace()) {
        switch (input_.current()) {
            case 'c': input_.skipLine(); break;
            case 'p': readProblemLine(); break;
            default: readClauseLine(); break;
        }
    }
    input_.close();
    consumer.finish(declaredVars_, format_ == WcnfFormat::Weighted, raw_.topWeight);
}

bool WcnfReader::read(const std::string& fileName) {
    lapStart_ = realTimeNanoseconds();
    if (!input_.open(fileName)) failInput("could not open file " + fileName);
    indexWhileReading_ = input_.decodesSlowly();

    while (input_.skipWhitespace()) {
        checkTime();
        switch (input_.current()) {
            case 'c': input_.skipLine(); break;
            case 'p': readProblemLine(); break;
            default: readClauseLine(); break;
        }
    }
    input_.close();
    // The weight that marks the hard clauses as read.
    const uint64_t hardWeight = raw_.topWeight;
    if (topWeightPending()) fixPendingTopWeight();

    if (timedOut_) {
        logInfo("skipped");
        working_.totalWeight = raw_.totalWeight;
        return false;
    }
    if (format_ == WcnfFormat::Weighted) raiseTopAboveSoftSum();
    raw_.isWeighted = softWeightsDiffer_;
    raw_.avgSoftWeight =
        raw_.numSoftClauses == 0
            ? 1.0
            : static_cast<double>((raw_.totalWeight - uint64_t{raw_.numHardClauses} * raw_.topWeight) /
                                  raw_.numSoftClauses);
    raw_.nClauses = clausesAdded_;
    raw_.numDeclaredVars = declaredVars_;
    if (!indexWhileReading_) indexing_.indexStoredClauses(raw_, book_, hardWeight);
    indexing_.finish(raw_, book_, hardWeight);
    raw_.setNumVars(book_.seenVariables);

    const int64_t now = realTimeNanoseconds();
    const double lapSeconds = static_cast<double>((now - lapStart_) / 1000000) / 1000.0;
    lapStart_ = now;
    logInfo(formatText("time file read = %fs", lapSeconds));

    preprocessInstance(raw_, book_, timeLimitSeconds_, working_, lapStart_);
    return true;
}

}  // namespace

bool readWcnfFile(const std::string& fileName, MaxSatInstance& workingInstance, int32_t timeLimitSeconds) {
    WcnfReader reader(workingInstance, timeLimitSeconds);
    return reader.read(fileName);
}

void readWcnfClauses(const std::string& fileName, WcnfClauseConsumer& consumer) {
    MaxSatInstance unused;
    WcnfReader reader(unused, INT32_MAX);
    reader.readClauses(fileName, consumer);
}
