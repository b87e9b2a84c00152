/*
 * Tests the string table tools. utf8ToLatin1 turns text into single bytes, mapping Œ and € to the
 * Windows letters 8C and 80. parseStringSource reads "key <name> <group>" lines, each followed by
 * two-letter language lines, and reports mistakes as "<source>:<line>: message".
 */
#include <gtest/gtest.h>

#include <string>

#include "tools/stringtable/stringtablewriter.h"

TEST(StringTableWriter, Utf8BecomesLatin1WithTheWindowsLetters) {
    struct Case {
        std::string utf8;
        bool ok;
        std::string latin1;
    } cases[] = {
        {"plain", true, "plain"},
        {"Fu\xC3\x9F \xC3\xA9t\xC3\xA9", true, "Fu\xDF \xE9t\xE9"},
        {"\xC5\x92uvre \xE2\x82\xAC", true, "\x8Cuvre \x80"},  // Œ and €
        {"\xE3\x81\x82", false, ""},                            // outside Latin-1
        {"\xC3", false, ""},                                    // cut sequence
        {"\x80", false, ""},                                    // stray continuation byte
    };
    for (const Case& c : cases) {
        std::string out;
        EXPECT_EQ(utf8ToLatin1(c.utf8, out), c.ok) << c.utf8;
        // The output is compared only when the conversion succeeds.
        if (c.ok) EXPECT_EQ(out, c.latin1) << c.utf8;
    }
}

TEST(StringTableWriter, SourcesParseWithEscapesAndRefuseMistakesByLine) {
    stringTable table;
    std::string error;
    ASSERT_TRUE(parseStringSource("# comment\n\nkey Two_Lines 2\ngb one\\ntwo \\\\ end\r\nfr un\n", "a", table, error)) << error;
    ASSERT_EQ(table.entries.size(), 1u);
    EXPECT_EQ(table.entries[0].group, 2u);
    EXPECT_EQ(entryText(table.entries[0], "gb"), "one\ntwo \\ end");
    EXPECT_EQ(entryText(table.entries[0], "de"), "one\ntwo \\ end") << "a missing language falls back";
    EXPECT_EQ(table.languages, (std::vector<std::string>{"gb", "fr"}));
    // "\s" is a space that survives at either end of a text.
    ASSERT_TRUE(parseStringSource("key Lead 0\ngb Press\\s\nkey Trail 0\ngb \\sto go\n", "b", table, error)) << error;
    // The same table keeps growing across calls, so source b's two keys land at indexes 1 and 2,
    // after the first source's entry.
    EXPECT_EQ(entryText(table.entries[1], "gb"), "Press ");
    EXPECT_EQ(entryText(table.entries[2], "gb"), " to go");

    struct Case {
        const char* source;
        const char* error;
    } cases[] = {
        {"gb text before a key\n", "a:1: text before the first key"},
        {"key k 3\n", "a:1: group out of range"},
        {"key k\n", "a:1: expected: key <name> <group>"},
        {"key k 0\ngb a\ngb b\n", "a:3: language gb given twice"},
        {"key K 0\nkey k 1\n", "a:2: key k given twice"},
        {"key k 0\nenglish text\n", "a:2: expected a key line or a two-letter language code"},
    };
    // Each bad source parses into a fresh table; the "K" then "k" case shows that key names clash
    // whatever their letter case.
    for (const Case& c : cases) {
        stringTable fresh;
        EXPECT_FALSE(parseStringSource(c.source, "a", fresh, error)) << c.source;
        EXPECT_EQ(error, c.error);
    }
}
