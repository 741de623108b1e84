// The WCNF dump of an instance: original numbering, labels counted in the
// variable number, one line per clause.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pipeline/WcnfDump.hpp"
#include "tests/pipeline/InstanceBuilder.hpp"

namespace {

TEST(WcnfDump, WritesClausesInOriginalNumbering) {
    // Variable 7 occurs first, so it is internal variable 0; the dump must
    // still name it 7. Eight original variables are declared.
    const MaxSatInstance instance =
        buildInstance(8, 20, {{20, {7, -3}}, {4, {-7}}, {20, {}}, {1, {3, 3}}});
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() / ("wcnf_dump_test_" + std::to_string(getpid()));
    ASSERT_TRUE(writeWcnfDump(instance, path.string()));
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    std::filesystem::remove(path);
    EXPECT_EQ(text.str(),
              "c file generatejd by Tormalind Maxsat Model\n"
              "p wcnf 8 4 20\n"
              "20 7 -3 0\n"
              "4 -7 0\n"
              "20 0\n"
              "1 3 3 0\n");
}

TEST(WcnfDump, ReportsAFileThatCannotBeOpened) {
    const MaxSatInstance instance = buildInstance(1, 2, {{1, {1}}});
    EXPECT_FALSE(writeWcnfDump(instance, "/nonexistent-directory/tmp.wcnf"));
}

}  // namespace
