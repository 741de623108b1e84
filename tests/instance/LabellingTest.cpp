// Labelling of soft clauses, through the reader (propagation off, so the
// working instance is the labelled raw instance).

#include <gtest/gtest.h>

#include "InstanceTestSupport.hpp"
#include "instance/WcnfReader.hpp"

using namespace instance_test;

namespace {

struct Labelled {
    MaxSatInstance instance;
    std::string log;
};

Labelled readLabelled(const std::string& name, const std::string& content) {
    resetReadSettings(false);
    Labelled result;
    testing::internal::CaptureStdout();
    EXPECT_TRUE(readWcnfFile(writeScratchFile(name, content), result.instance, kAmpleTimeLimit));
    result.log = testing::internal::GetCapturedStdout();
    return result;
}

bool logHas(const Labelled& labelled, const std::string& message) {
    return labelled.log.find(" " + message + "\n") != std::string::npos;
}

// Clause `index` in original 1-based signed numbering.
std::vector<int> literalsOf(const MaxSatInstance& instance, size_t index) {
    std::vector<int> literals;
    for (const ModelLiteral l : instance.clauses[index].literals) {
        const int original = instance.internalToOriginal[literalVariable(l)] + 1;
        literals.push_back(literalIsPositive(l) ? original : -original);
    }
    return literals;
}

std::string unweightedSoftInstance(int clauses) {
    std::string text = "p wcnf 2 " + std::to_string(clauses) + " 1000000\n";
    for (int i = 0; i < clauses; ++i) text += i % 2 ? "1 1 2 0\n" : "1 -1 -2 0\n";
    return text;
}

TEST(Labelling, SoftClauseBecomesHardWithAFreshLabel) {
    const Labelled labelled = readLabelled("label.wcnf", "p wcnf 3 3 100\n100 1 -3 0\n4 1 2 0\n6 -3 0\n");
    const MaxSatInstance& instance = labelled.instance;
    EXPECT_TRUE(logHas(labelled, "identified labels = 0"));
    EXPECT_TRUE(logHas(labelled, "added labels = 2"));
    ASSERT_EQ(instance.numAddedLabels, 2);
    ASSERT_EQ(instance.clauses.size(), 5u);
    // Labels are variables 4 and 5 (after the highest used, in clause order).
    EXPECT_EQ(literalsOf(instance, 1), (std::vector<int>{1, 2, 4}));
    EXPECT_EQ(literalsOf(instance, 2), (std::vector<int>{-3, 5}));
    EXPECT_EQ(literalsOf(instance, 3), (std::vector<int>{-4}));
    EXPECT_EQ(literalsOf(instance, 4), (std::vector<int>{-5}));
    EXPECT_EQ(instance.clauses[1].weight, 100u);
    EXPECT_EQ(instance.clauses[3].weight, 4u);
    EXPECT_EQ(instance.clauses[4].weight, 6u);
    // Two clauses became hard: 100 + 4 + 6 + 2 * 100.
    EXPECT_EQ(instance.totalWeight, 310u);
    // The label's occurrence list: its soft unit first, then the hard clause.
    const int32_t label = instance.originalToInternal[3];
    const std::span<const OccurrenceEntry> list = instance.occurrences[static_cast<size_t>(label)];
    EXPECT_EQ(std::vector<OccurrenceEntry>(list.begin(), list.end()), (std::vector<OccurrenceEntry>{3u, 1u | kSignBit}));
    // Statistics describe the file, not the labelled instance.
    EXPECT_EQ(instance.numSoftClauses, 2u);
    EXPECT_EQ(instance.numHardClauses, 1u);
}

TEST(Labelling, SoftUnitActingAsLabelIsIdentifiedAndKept) {
    // x1 occurs elsewhere only negatively and only in hard clauses.
    const Labelled kept = readLabelled("identified.wcnf", "p wcnf 2 3 100\n100 -1 2 0\n3 1 0\n100 -1 -2 0\n");
    EXPECT_TRUE(logHas(kept, "identified labels = 1"));
    EXPECT_TRUE(logHas(kept, "added labels = 0"));
    EXPECT_EQ(kept.instance.clauses.size(), 3u);
    EXPECT_EQ(kept.instance.clauses[1].weight, 3u);

    // The mirror case: a negative unit whose variable is positive only in
    // hard clauses.
    const Labelled mirrored = readLabelled("identified-negative.wcnf", "p wcnf 2 2 100\n100 1 2 0\n3 -1 0\n");
    EXPECT_TRUE(logHas(mirrored, "identified labels = 1"));
    EXPECT_TRUE(logHas(mirrored, "added labels = 0"));
}

// Soft units that do not behave like labels, with the reason.
TEST(Labelling, SoftUnitIsRelabelledWhenItsVariableOccursElsewhere) {
    const char* const cases[] = {
        "p wcnf 2 3 100\n100 -1 2 0\n3 1 0\n2 1 2 0\n",  // x1 in another soft clause
        "p wcnf 2 2 100\n100 1 2 0\n3 1 0\n",             // x1 positive in a hard clause
        "p wcnf 2 3 100\n100 2 0\n3 1 0\n3 1 0\n",         // two soft units (x1)
    };
    for (const char* content : cases) {
        const Labelled labelled = readLabelled("relabelled.wcnf", content);
        EXPECT_TRUE(logHas(labelled, "identified labels = 0")) << content;
        EXPECT_GE(labelled.instance.numAddedLabels, 1) << content;
    }
}

TEST(Labelling, UnweightedSoftOnlyInstancesAreLabelledAbove9690Clauses) {
    const Labelled large = readLabelled("large.wcnf", unweightedSoftInstance(9691));
    EXPECT_EQ(large.instance.numAddedLabels, 9691);
    const Labelled small = readLabelled("small.wcnf", unweightedSoftInstance(9690));
    EXPECT_EQ(small.instance.numAddedLabels, 0);
    EXPECT_EQ(small.log.find("added labels"), std::string::npos);
}

TEST(Labelling, WeightedInstanceWithoutHardClausesIsNeverLabelled) {
    std::string text = "p wcnf 2 10000 1000000\n";
    for (int i = 0; i < 10000; ++i) text += std::to_string(1 + i % 3) + " 1 -2 0\n";
    EXPECT_EQ(readLabelled("weighted.wcnf", text).instance.numAddedLabels, 0);
}

// The lists are computed again from the clauses after stages that drop
// them; the search flips in list order, so they must come out exactly as
// read: label lists unit first after labelling, clause order after the
// rebuild that propagation makes.
TEST(Labelling, OccurrenceListsComputedFromTheClausesAreTheListsAsRead) {
    const char* const cases[] = {
        "p wcnf 3 3 100\n100 1 -3 0\n4 1 2 0\n6 -3 0\n",           // two labels added
        "p wcnf 2 3 100\n100 -1 2 0\n3 1 0\n100 -1 -2 0\n",        // one identified, none added
        "p wcnf 3 5 100\n100 1 1 -2 0\n0 3 0\n5 -2 3 0\n100 2 0\n7 2 -3 2 0\n",  // repeats, weight 0
        "p wcnf 2 1 100\n5 1 2 0\n",                                  // no hard clause: no labels
    };
    for (const bool propagation : {false, true}) {
        for (const char* content : cases) {
            SCOPED_TRACE(std::string(content) + (propagation ? " with propagation" : ""));
            resetReadSettings(propagation);
            MaxSatInstance instance;
            testing::internal::CaptureStdout();
            ASSERT_TRUE(readWcnfFile(writeScratchFile("lists.wcnf", content), instance, kAmpleTimeLimit));
            testing::internal::GetCapturedStdout();
            const OccurrenceTable computed = occurrenceListsOf(instance);
            const std::span<const OccurrenceEntry> entries = instance.occurrences.entries();
            const std::span<const uint32_t> starts = instance.occurrences.starts();
            EXPECT_EQ(std::vector<OccurrenceEntry>(computed.entries().begin(), computed.entries().end()),
                      std::vector<OccurrenceEntry>(entries.begin(), entries.end()));
            EXPECT_EQ(std::vector<uint32_t>(computed.starts().begin(), computed.starts().end()),
                      std::vector<uint32_t>(starts.begin(), starts.end()));
        }
    }
    resetReadSettings(false);
}

TEST(Labelling, IsSkippedAfterASixthOfTheTimeLimit) {
    resetReadSettings(false);
    setElapsedMilliseconds(17000);  // 100 s / 6 = 16.666 s have passed
    MaxSatInstance working;
    ASSERT_TRUE(readWcnfFile(writeScratchFile("late.wcnf", "p wcnf 2 2 100\n100 1 2 0\n4 1 -2 0\n"), working, 100));
    EXPECT_EQ(working.numAddedLabels, 0);
    EXPECT_EQ(working.clauses.size(), 2u);
}

}  // namespace
