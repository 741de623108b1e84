// Reading loop of the WCNF reader.
//
// A line is a comment ('c'), the problem line "p wcnf VARS CLAUSES TOP", or
// a clause line "WEIGHT LIT ... 0" (a clause may span lines: its 0 ends it,
// not the line feed). A clause is hard when its weight equals TOP. The
// bookkeeping vectors are sized from the problem line, which is why a
// clause line must follow it and may only name declared variables.
//
// The run's time limit is watched while reading: once a second is all that
// is left, clauses are no longer built and the rest of the file is only
// scanned for its weights, so that the pipeline still learns the total
// weight. The clock is read before every line while fewer than 1000 clauses
// exist and then once per 1000 clauses.

#include "instance/WcnfReader.hpp"

#include <cassert>

#include "instance/BufferedGzipReader.hpp"
#include "instance/InputFailure.hpp"
#include "instance/Preprocessing.hpp"
#include "instance/ReadBookkeeping.hpp"
#include "pipeline/LogLine.hpp"
#include "pipeline/RunClock.hpp"

namespace {

class WcnfReader {
public:
    WcnfReader(MaxSatInstance& working, int32_t timeLimitSeconds)
        : working_(working), timeLimitSeconds_(timeLimitSeconds) {}

    bool read(const std::string& fileName);

private:
    void checkTime();
    void readProblemLine();
    void readClauseLine();
    void recordLiteral(int32_t literal, bool hard, bool added);
    // Error line "line N: " + `problem`, status 1.
    [[noreturn]] void fail(const std::string& problem) const;

    MaxSatInstance& working_;
    const int32_t timeLimitSeconds_;
    BufferedGzipReader input_;
    MaxSatInstance raw_;
    ReadBookkeeping book_;
    WeightedClause clause_;  // reused for every clause line, internal literals
    int32_t lastVariable_ = 0;  // original index of the last literal recorded

    int64_t lapStart_ = 0;
    int32_t clausesAdded_ = 0;
    bool softWeightsDiffer_ = false;
    bool haveFirstSoftWeight_ = false;
    uint64_t firstSoftWeight_ = 0;
    bool timedOut_ = false;
    bool seenProblemLine_ = false;
    bool seenClauseLine_ = false;
    int32_t declaredVars_ = 0;
    int32_t declaredClauses_ = 0;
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
    working_.nVars = declaredVars_;
    working_.initLiterals();
}

void WcnfReader::readProblemLine() {
    static constexpr char kProblemText[] = "p wcnf";
    for (const char* expected = kProblemText; *expected != '\0'; ++expected) {
        if (input_.peek() != *expected) failInput("wrong p line");
        input_.advance();
    }
    // A second problem line after clause lines would resize the bookkeeping
    // below clauses already recorded.
    if (seenClauseLine_) fail("the p line follows clause lines");
    declaredVars_ = input_.readSigned32("variable count");
    declaredClauses_ = input_.readSigned32("clause count");
    const uint64_t topWeight = input_.readUnsigned64("top weight");
    if (declaredVars_ < 0) fail(formatText("negative variable count %d in the p line", declaredVars_));
    if (declaredClauses_ < 0) fail(formatText("negative clause count %d in the p line", declaredClauses_));
    seenProblemLine_ = true;

    const auto variables = static_cast<size_t>(declaredVars_);
    book_.initialFixedValues.assign(variables, 0);
    book_.literalCounters.reserve(static_cast<size_t>(declaredClauses_));
    book_.resizeVariables(variables);
    raw_.nVars = declaredVars_;
    raw_.nClauses = declaredClauses_;
    raw_.topWeight = topWeight;
    working_.topWeight = topWeight;
    raw_.initLiterals();
}

// Records one literal of a clause line in the bookkeeping and appends it,
// renumbered, to the clause under construction. Variables get their
// internal index here, in order of first occurrence in an added clause,
// exactly as MaxSatInstance::addClause would hand them out.
void WcnfReader::recordLiteral(int32_t literal, bool hard, bool added) {
    // The caller has checked 1 <= |literal| <= declaredVars_.
    const auto v = static_cast<int32_t>((literal < 0 ? -static_cast<int64_t>(literal) : literal) - 1);
    const bool positive = literal > 0;
    if (v >= book_.seenVariables) book_.seenVariables = v + 1;
    VariableRecord& record = book_.variables[static_cast<size_t>(v)];
    if (positive) {
        if (record.polarity == kPolarityUnseen) record.polarity = kPolarityPositive;
        else if (record.polarity == kPolarityNegative) record.polarity = kPolarityBoth;
        ++(hard ? record.positiveHard : record.positiveSoft);
    } else {
        if (record.polarity == kPolarityUnseen) record.polarity = kPolarityNegative;
        else if (record.polarity == kPolarityPositive) record.polarity = kPolarityBoth;
        ++(hard ? record.negativeHard : record.negativeSoft);
    }
    if (!added) return;
    if (record.internal < 0) {
        record.internal = raw_.numInternalVars++;
        raw_.originalToInternal[static_cast<size_t>(v)] = record.internal;
        raw_.internalToOriginal.push_back(v);
    }
    clause_.literals.push_back(makeModelLiteral(static_cast<uint32_t>(record.internal), positive));
    lastVariable_ = v;
}

void WcnfReader::readClauseLine() {
    if (!seenProblemLine_) fail("clause line before the p line");
    seenClauseLine_ = true;
    const uint64_t weight = input_.readUnsigned64("weight");
    raw_.totalWeight += weight;
    const bool hard = weight == raw_.topWeight;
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
    for (int32_t literal = input_.readSigned32("literal"); literal != 0; literal = input_.readSigned32("literal")) {
        if (literal > declaredVars_ || literal < -declaredVars_)
            fail(formatText("literal %d exceeds the declared variable count %d", literal, declaredVars_));
        recordLiteral(literal, hard, added);
    }
    if (!added) return;

    if (clause_.literals.size() == 1 && !hard) {
        const auto v = static_cast<size_t>(lastVariable_);
        if (literalIsPositive(clause_.literals[0])) {
            ++book_.variables[v].positiveSoftUnits;
            book_.positiveSoftUnitClause[v] = clausesAdded_;
        } else {
            ++book_.variables[v].negativeSoftUnits;
            book_.negativeSoftUnitClause[v] = clausesAdded_;
        }
    }
    if (hard) ++raw_.numHardClauses;
    else ++raw_.numSoftClauses;
    book_.literalCounters.push_back(static_cast<int32_t>(clause_.literals.size()));
    // The literals are renumbered already; occurrence lists are built in
    // one go after reading (MaxSatInstance::rebuildOccurrences).
    // A soft clause gets room for the label literal that labelling may add.
    WeightedClause& stored = raw_.clauses.emplace_back();
    stored.weight = weight;
    stored.literals.reserve(clause_.literals.size() + (hard ? 0 : 1));
    stored.literals.assign(clause_.literals.begin(), clause_.literals.end());
    ++clausesAdded_;
}

bool WcnfReader::read(const std::string& fileName) {
    lapStart_ = realTimeNanoseconds();
    if (!input_.open(fileName)) failInput("could not open file " + fileName);

    while (input_.skipWhitespace()) {
        checkTime();
        switch (input_.current()) {
            case 'c': input_.skipLine(); break;
            case 'p': readProblemLine(); break;
            default: readClauseLine(); break;
        }
    }
    input_.close();

    if (timedOut_) {
        logInfo("skipped");
        working_.totalWeight = raw_.totalWeight;
        return false;
    }
    raw_.isWeighted = softWeightsDiffer_;
    raw_.avgSoftWeight =
        raw_.numSoftClauses == 0
            ? 1.0
            : static_cast<double>((raw_.totalWeight - uint64_t{raw_.numHardClauses} * raw_.topWeight) /
                                  raw_.numSoftClauses);
    raw_.nClauses = clausesAdded_;
    raw_.rebuildOccurrences();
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
