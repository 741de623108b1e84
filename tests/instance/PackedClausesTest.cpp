// Packed clause lists: a pack and unpack gives back the very list that was
// packed (literals, starts, weight table and index width), the reader walks
// the same clauses in the same order, and the scope unpacks on every way out.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <random>
#include <stdexcept>
#include <vector>

#include "instance/PackedClauses.hpp"

namespace {

std::vector<ModelLiteral> copyOf(std::span<const ModelLiteral> literals) { return {literals.begin(), literals.end()}; }

// Compares everything a user of the list can observe.
void expectSameList(const ClauseList& actual, const ClauseList& expected) {
    ASSERT_FALSE(actual.isPacked());
    ASSERT_EQ(actual.size(), expected.size());
    EXPECT_EQ(actual.literalTotal(), expected.literalTotal());
    EXPECT_EQ(actual.distinctWeights(), expected.distinctWeights());
    EXPECT_EQ(actual.weightIndexBytes(), expected.weightIndexBytes());
    EXPECT_EQ(std::vector<uint32_t>(actual.starts().begin(), actual.starts().end()),
              std::vector<uint32_t>(expected.starts().begin(), expected.starts().end()));
    const WeightView weights = actual.weights();
    ASSERT_EQ(weights.size(), expected.size());
    for (size_t k = 0; k < expected.size(); ++k) {
        ASSERT_EQ(copyOf(actual[k].literals), copyOf(expected[k].literals)) << "clause " << k;
        ASSERT_EQ(actual[k].weight, expected[k].weight) << "clause " << k;
        ASSERT_EQ(weights[k], expected[k].weight) << "clause " << k;
    }
}

std::vector<ModelLiteral> randomClause(std::mt19937& random, size_t length, uint32_t variables) {
    std::vector<ModelLiteral> literals;
    for (size_t i = 0; i < length; ++i)
        literals.push_back(makeModelLiteral(static_cast<uint32_t>(random() % variables), random() % 2 == 0));
    return literals;
}

// Clauses of 0 to 5 literals over `variables` variables; clause k has
// weight weightOf(k).
ClauseList randomList(size_t clauses, uint32_t variables, const std::function<uint64_t(size_t)>& weightOf) {
    std::mt19937 random(static_cast<uint32_t>(clauses));
    ClauseList list;
    for (size_t k = 0; k < clauses; ++k) list.push_back(randomClause(random, random() % 6, variables), weightOf(k));
    return list;
}

struct ListCase {
    const char* name;
    std::function<ClauseList()> build;
};

const std::vector<ListCase>& listCases() {
    static const std::vector<ListCase> cases = {
        {"empty list", [] { return ClauseList(); }},
        {"one clause",
         [] {
             ClauseList list;
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(0, true), makeModelLiteral(5, false)}, 7);
             return list;
         }},
        {"empty clauses",
         [] {
             ClauseList list;
             list.push_back(std::vector<ModelLiteral>{}, 3);
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(2, true)}, 1);
             list.push_back(std::vector<ModelLiteral>{}, 3);
             return list;
         }},
        {"1-byte indices",
         [] { return randomList(3000, 40, [](size_t k) { return k % 7 == 0 ? UINT64_MAX : 1 + k % 3; }); }},
        {"2-byte indices", [] { return randomList(5000, 1000, [](size_t k) { return 1 + k % 300; }); }},
        {"4-byte indices", [] { return randomList(70000, 100000, [](size_t k) { return 1 + k % 66000; }); }},
        {"long clauses over many chunks",
         [] {
             std::mt19937 random(3);
             ClauseList list;
             list.push_back(randomClause(random, 200000, 1u << 20), 2);
             list.push_back(randomClause(random, 1, 10), 1);
             list.push_back(randomClause(random, 70000, 1u << 31), 2);
             return list;
         }},
        {"literals near 2^31",
         [] {
             ClauseList list;
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(kIndexMask, true), makeModelLiteral(kIndexMask, false),
                                                      makeModelLiteral(kIndexMask - 1, false), makeModelLiteral(0, false),
                                                      makeModelLiteral(1u << 30, true)},
                            UINT64_MAX);
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(kIndexMask, false)}, 0);
             return list;
         }},
        {"table entries unused and repeated",
         [] {
             ClauseList list = randomList(400, 30, [](size_t k) { return 10 + k % 5; });
             // Weight 10 loses its last clause, 12 turns into a second 13,
             // and the list then goes on growing.
             for (size_t k = 0; k < list.size(); ++k)
                 if (list[k].weight == 10) list.setWeight(k, 99);
             list.replaceWeight(12, 13);
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(4, true)}, 13);
             list.push_back(std::vector<ModelLiteral>{makeModelLiteral(4, false)}, 12);
             return list;
         }},
        {"extended clauses",
         [] {
             ClauseList list = randomList(1000, 50, [](size_t k) { return 1 + k % 2; });
             const std::vector<ModelLiteral> added = {makeModelLiteral(60, true), makeModelLiteral(61, true),
                                                      makeModelLiteral(62, false)};
             list.extendClausesWith({0, 17, 999}, [&](size_t i) { return added[i]; });
             return list;
         }},
    };
    return cases;
}

}  // namespace

TEST(PackedClauses, PackingAndUnpackingGivesBackTheSameList) {
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        const ClauseList expected = c.build();
        ClauseList list = c.build();
        PackedClauses packed;
        packed.pack(list);
        EXPECT_TRUE(list.isPacked());
        ASSERT_TRUE(packed.holdsClauses());
        EXPECT_EQ(packed.clauseCount(), expected.size());
        EXPECT_EQ(packed.literalTotal(), expected.literalTotal());

        packed.unpack(list);
        EXPECT_FALSE(packed.holdsClauses());
        expectSameList(list, expected);

        // The weight lookup came back too: appending a weight held already,
        // and then a new one, goes the same way on both lists.
        ClauseList grown = expected;
        for (ClauseList* target : {&list, &grown}) {
            target->push_back(std::vector<ModelLiteral>{makeModelLiteral(1, true)}, 13);
            target->push_back(std::vector<ModelLiteral>{}, 123456789);
        }
        expectSameList(list, grown);

        // The same object packs again.
        packed.pack(list);
        packed.unpack(list);
        expectSameList(list, grown);
    }
}

TEST(PackedClauses, TheReaderYieldsTheClausesInOrderWithTheirWeights) {
    for (const ListCase& c : listCases()) {
        SCOPED_TRACE(c.name);
        const ClauseList expected = c.build();
        ClauseList list = c.build();
        PackedClauses packed;
        packed.pack(list);
        // Twice, from the start each time: reading consumes nothing.
        for (int pass = 0; pass < 2; ++pass) {
            PackedClauses::Reader reader(packed);
            ClauseView clause;
            size_t k = 0;
            while (reader.next(clause)) {
                ASSERT_LT(k, expected.size());
                ASSERT_EQ(copyOf(clause.literals), copyOf(expected[k].literals)) << "clause " << k;
                ASSERT_EQ(clause.weight, expected[k].weight) << "clause " << k;
                ++k;
            }
            EXPECT_EQ(k, expected.size());
            EXPECT_FALSE(reader.next(clause));
        }
        // forEachClause reads the packed form and the plain list alike, and
        // stops where the visit says so.
        for (const PackedClauses* source : {static_cast<const PackedClauses*>(&packed), static_cast<const PackedClauses*>(nullptr)}) {
            const ClauseList& read = source == nullptr ? expected : list;
            size_t visited = 0;
            uint64_t weightSum = 0;
            forEachClause(read, source, [&](const ClauseView clause) {
                weightSum += clause.weight;
                return ++visited < 3;
            });
            EXPECT_EQ(visited, std::min<size_t>(3, expected.size()));
            uint64_t expectedSum = 0;
            for (size_t k = 0; k < visited; ++k) expectedSum += expected[k].weight;
            EXPECT_EQ(weightSum, expectedSum);
        }
        // The counts kept while packing, for a few weight bounds.
        for (const uint64_t bound : {uint64_t{0}, uint64_t{2}, uint64_t{13}, uint64_t{300}, UINT64_MAX}) {
            PackedClauses::ClauseTally counted;
            for (const ClauseView clause : expected)
                if (clause.weight >= bound) {
                    ++counted.clauses;
                    counted.literals += clause.literals.size();
                }
            const PackedClauses::ClauseTally tally = packed.tallyOfWeightsAtLeast(bound);
            EXPECT_EQ(tally.clauses, counted.clauses) << bound;
            EXPECT_EQ(tally.literals, counted.literals) << bound;
        }
        packed.unpack(list);
    }
}

TEST(PackedClauses, TheStreamIsAFractionOfTheArraysOnInstanceLikeClauses) {
    // Binary and ternary clauses over nearby variables with a few weights,
    // as the large instances have them (they pack to a quarter or less; these
    // random ones carry more entropy): the arrays take 4 bytes per literal
    // and 5 per clause.
    std::mt19937 random(11);
    ClauseList list;
    for (uint32_t k = 0; k < 100000; ++k) {
        std::vector<ModelLiteral> literals;
        for (uint32_t i = 0, length = 2 + k % 2; i < length; ++i)
            literals.push_back(makeModelLiteral(k / 2 + static_cast<uint32_t>(random() % 16), random() % 2 == 0));
        list.push_back(literals, k % 3 == 0 ? 1000 : 1 + k % 5);
    }
    const size_t arrayBytes = 4 * list.literalTotal() + 5 * list.size();
    PackedClauses packed;
    packed.pack(list);
    EXPECT_LT(packed.streamBytes(), arrayBytes * 2 / 5);
    EXPECT_GT(packed.streamBytes(), PackedClauses::kBlockBytes);  // more than one block
    packed.unpack(list);
}

TEST(PackedClauseScope, UnpacksOnEveryWayOut) {
    const ListCase& c = listCases()[3];
    const ClauseList expected = c.build();
    // Explicitly, then the end of the scope finds nothing to do.
    {
        ClauseList list = c.build();
        {
            PackedClauseScope scope(list, true);
            ASSERT_NE(scope.packed(), nullptr);
            EXPECT_EQ(scope.packed()->clauseCount(), expected.size());
            EXPECT_TRUE(list.isPacked());
            scope.unpack();
            EXPECT_EQ(scope.packed(), nullptr);
            expectSameList(list, expected);
        }
        expectSameList(list, expected);
    }
    // At the end of the scope, by return or by exception.
    {
        ClauseList list = c.build();
        const auto leaveEarly = [&] {
            PackedClauseScope scope(list, true);
            if (list.isPacked()) return;
            ADD_FAILURE() << "not packed";
        };
        leaveEarly();
        expectSameList(list, expected);
        EXPECT_THROW(
            {
                PackedClauseScope scope(list, true);
                throw std::runtime_error("solver out of memory");
            },
            std::runtime_error);
        expectSameList(list, expected);
    }
    // Not asked to pack: the list stays readable.
    {
        ClauseList list = c.build();
        PackedClauseScope scope(list, false);
        EXPECT_EQ(scope.packed(), nullptr);
        expectSameList(list, expected);
    }
}

#ifndef NDEBUG
TEST(PackedClausesDeathTest, APackedListCannotBeRead) {
    ClauseList list = listCases()[1].build();
    PackedClauses packed;
    packed.pack(list);
    EXPECT_DEATH((void)list[0], "packed");
    EXPECT_DEATH((void)list.size(), "packed");
    EXPECT_DEATH((void)list.starts(), "packed");
    EXPECT_DEATH(list.push_back(std::vector<ModelLiteral>{}, 1), "packed");
    packed.unpack(list);
}
#endif
