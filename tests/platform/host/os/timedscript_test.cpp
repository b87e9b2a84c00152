// The timed scripts' common text form: lines with their numbers and words,
// comments and blank lines dropped, and times in seconds.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/os/timedscript.h"

namespace {

TEST(TimedScript, KeepsLineNumbersAndWordsAndDropsCommentsAndBlankLines) {
    const std::string text =
        "# header\n"
        "\n"
        "0.5 A 0.1\n"
        "  \t \n"
        "1\t2  3 # the rest is a comment\n"
        "#1 2 3\n"
        "2 x\r\n"
        "   3";
    const std::vector<host::TimedScriptLine> lines = host::splitTimedScript(text);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].number, 3);
    EXPECT_EQ(lines[0].words, (std::vector<std::string>{"0.5", "A", "0.1"}));
    EXPECT_EQ(lines[1].number, 5);
    EXPECT_EQ(lines[1].words, (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(lines[2].number, 7);
    EXPECT_EQ(lines[2].words, (std::vector<std::string>{"2", "x"}));
    EXPECT_EQ(lines[3].number, 8);
    EXPECT_EQ(lines[3].words, (std::vector<std::string>{"3"}));
    EXPECT_TRUE(host::splitTimedScript("").empty());
    EXPECT_TRUE(host::splitTimedScript("\n# only\n\n").empty());
}

// Hexadecimal and exponent forms are accepted. Negative, infinite, not-a-number and overflowing
// values are refused, and so is any word with trailing characters, a single trailing space
// included.
TEST(TimedScript, ReadsFiniteNonNegativeSecondsOnly) {
    struct Case {
        const char* word;
        bool ok;
        double seconds;
    } cases[] = {
        {"0", true, 0.0},         {"1.25", true, 1.25}, {"3e1", true, 30.0}, {"0x10", true, 16.0},
        {"", false, 0},           {"-0.5", false, 0},   {"inf", false, 0},   {"nan", false, 0},
        {"1e999", false, 0},      {"1.5s", false, 0},   {"s", false, 0},     {"1 ", false, 0},
    };
    for (const Case& c : cases) {
        // The -7 start value shows that a refused word leaves out untouched.
        double out = -7.0;
        EXPECT_EQ(host::readScriptSeconds(c.word, out), c.ok) << c.word;
        EXPECT_EQ(out, c.ok ? c.seconds : -7.0) << c.word;
    }
}

TEST(TimedScript, ReadsAWholeFileAndRefusesAMissingOne) {
    const std::string path = ::testing::TempDir() + "timedscript_test.txt";
    // The body holds a NUL byte, so its length is given explicitly, and a read that stopped at the
    // NUL would fail the comparison.
    const std::string body = std::string("1 2\n\0# 3\n", 9) + "4 5";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(body.data(), 1, body.size(), f);
    std::fclose(f);
    std::string text = "old";
    ASSERT_TRUE(host::readTimedScriptFile(path.c_str(), text));
    EXPECT_EQ(text, body);
    std::remove(path.c_str());
    text = "old";
    // After the file is removed the read fails and leaves the caller's text as it was.
    EXPECT_FALSE(host::readTimedScriptFile(path.c_str(), text));
    EXPECT_EQ(text, "old");
}

}  // namespace
