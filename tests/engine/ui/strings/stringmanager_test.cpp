/*
 * Exercises elStringManager against string tables served as files by a stringFixture or a
 * memoryFileManager. loadTokens reads the token table, loadGroups reads one text file per group
 * bit and language, and findToken and getText look keys up. Lookups ignore bit 0x20 of each
 * character and try the key with variantSuffix appended before the key itself. getText answers ""
 * for an empty or null key, " " for an unknown key, and "(ERROR)" for a known key whose group is
 * not loaded. With kLanguageKeep the language comes from the elSystem singleton, and damaged files
 * are refused or read only up to the damage.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/system.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/stringtokens.h"
#include "engine/ui/strings/stringfixture.h"

namespace {

// Sets bits 0 to 16, so every language index up to 16 counts as available; index 17, used below as
// an invalid language, lies just outside the mask.
constexpr uint32_t kManagerLanguages = 0x1FFFFu;

// The system language the manager detects from.
class fakeSystem : public elSystem, public elSingleton<elSystem> {
public:
    // Passing this to elSingleton registers the object as the elSystem instance, so detectLanguage
    // reads the language field below.
    fakeSystem() : elSingleton<elSystem>(this) {}
    // Defaults to English; tests set it before detection runs.
    int32_t language = elLanguageEnglish;
    int32_t getLanguage() override { return language; }
    // Stores the index and returns it, so a later getLanguage sees the change.
    int32_t setLanguage(int32_t index) override { return language = index; }
    // The remaining overrides return empty strings, zeros or nullptr; these tests only use the
    // language.
    const char16_t* getUserNameWide() override { return u""; }
    const char* getUserName() override { return ""; }
    void getDate(int32_t& y, int32_t& m, int32_t& d) override { y = m = d = 0; }
    void getTime(int32_t& h, int32_t& m, int32_t& s) override { h = m = s = 0; }
    uint64_t getTimeStamp() override { return 0; }
    elSystemPC* getPC() override { return nullptr; }
};

// "key <name> <group>" opens an entry, and each following "<code> <text>" line gives its text in
// one language. hud_feet in group 0 has four languages. "[bracket" checks folding against '{', and
// Continue with Continue_PC pairs a key with its "_PC" variant. menu_title and level_name sit in
// groups 1 and 2, so group masks 3 and 5 tell them apart.
const char* kManagerSource = R"(
key hud_feet 0
gb feet
us feet (us)
fr pieds
de Fuß
key [bracket 0
gb bracket
key Continue 0
gb Continue
key Continue_PC 0
gb Continue on PC
key Plain 0
gb Plain
key menu_title 1
gb Menu
fr Menu (fr)
key level_name 2
gb Level
fr Niveau
)";

class StringManagerTest : public ::testing::Test {
protected:
    // publish must run before loadTokens, because loadTokens reads the files that publish writes;
    // ASSERT_TRUE in SetUp stops the test if the table fails. No group is loaded yet, so every
    // known key reads "(ERROR)" until a test calls loadGroups.
    void SetUp() override {
        fixture.addSource(kManagerSource);
        fixture.publish();
        ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb));
    }
    // Declared before strings, so the fixture is built first and destroyed after it.
    stringFixture fixture;
    elStringManager strings;
};

// The raw tokens.dat of one group "g" with one entry per name, all in the right buckets.
std::vector<uint8_t> rawTable(uint32_t groupCount, uint32_t nameLength, uint32_t tokenCount, const std::string& blob,
                              int32_t bucketDelta = 0, uint32_t bufferSize = 64) {
    // Group 0 gets nameLength 'g' characters, written out to at most 200, while its declared
    // length stays nameLength; it carries tokenCount and bufferSize. Each further group is "h"
    // with no tokens and only raises the group count.
    std::vector<stringTableRawGroup> groups;
    for (uint32_t g = 0; g < groupCount; ++g) groups.push_back({g == 0 ? std::string(std::min(nameLength, 200u), 'g') : "h",
                                                                g == 0 ? nameLength : 1, g == 0 ? tokenCount : 0, bufferSize});
    // One length per bucket, indexed by the low hash byte. Only the bucket of "a" is non-zero,
    // holding the blob size plus bucketDelta; e.g. the 3-byte blob "\0a\0" with delta 1 claims 4
    // bytes, one past the blob.
    std::vector<uint32_t> lengths(256, 0);
    lengths[stringTableHash("a") & 0xFF] = uint32_t(int32_t(blob.size()) + bucketDelta);
    return writeRawTokensDat(groupCount, groups, lengths, blob);
}

}  // namespace

TEST_F(StringManagerTest, EmptyUnknownAndUnloadedKeys) {
    EXPECT_STREQ(strings.getText(""), "");
    EXPECT_STREQ(strings.getText(nullptr), "");
    EXPECT_STREQ(strings.getText("no_such_key"), " ");
    EXPECT_STREQ(strings.getText("hud_feet"), "(ERROR)");
    // findToken separates an empty key (kTokenEmptyKey) from a key absent from the table
    // (kTokenNotFound).
    EXPECT_EQ(strings.findToken(""), kTokenEmptyKey);
    EXPECT_EQ(strings.findToken("no_such_key"), kTokenNotFound);
}

TEST_F(StringManagerTest, NamesCompareWithoutBit0x20AndSuffixVariantsComeFirst) {
    // Mask 1 loads group 0 only, which holds hud_feet, [bracket, Continue, Continue_PC and Plain.
    strings.loadGroups(1, kLanguageGb);
    const int32_t index = strings.findToken("hud_feet");
    ASSERT_GE(index, 0);
    // 'H' and 'h' differ only in bit 0x20, so every spelling finds the same index.
    EXPECT_EQ(strings.findToken("HUD_FEET"), index);
    EXPECT_EQ(strings.findToken("Hud_Feet"), index);
    EXPECT_STREQ(strings.getText("HUD_FEET"), "feet");
    // '[' and '{' differ only in bit 0x20.
    EXPECT_EQ(strings.findToken("{bracket"), strings.findToken("[bracket"));
    // Folds twice at once: '{' against '[' and upper against lower case.
    EXPECT_GE(strings.findToken("{BRACKET"), 0);
    // A name must end where the key ends: no prefix or longer match.
    EXPECT_EQ(strings.findToken("hud_fee"), kTokenNotFound);
    EXPECT_EQ(strings.findToken("hud_feet "), kTokenNotFound);

    // variantSuffix is a plain char array written directly, and getText now tries key + "_PC"
    // first. "Continue" and "continue" both reach Continue_PC, "Plain" has no "Plain_PC" and falls
    // back to itself, and "Continue_PC" tries "Continue_PC_PC", misses and falls back as well.
    std::strcpy(strings.variantSuffix, "_PC");
    EXPECT_STREQ(strings.getText("Continue"), "Continue on PC");
    EXPECT_STREQ(strings.getText("continue"), "Continue on PC");
    EXPECT_STREQ(strings.getText("Plain"), "Plain");
    EXPECT_STREQ(strings.getText("Continue_PC"), "Continue on PC");
    // An over-long key still looks up without overrunning (cut joined key misses).
    const std::string longKey(400, 'x');
    EXPECT_EQ(strings.findToken(longKey.c_str()), kTokenNotFound);
}

TEST_F(StringManagerTest, EveryTokenIsNamedByIndexIncludingBucket255) {
    // Every index from 0 to getTokenCount() - 1 must name a token that findToken maps back to the
    // same index.
    for (int32_t i = 0; i < strings.getTokenCount(); ++i) {
        const char* name = strings.getTokenName(i);
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(strings.findToken(name), i) << name;
    }
    // Indices below 0 or equal to the count give nullptr rather than a name.
    EXPECT_EQ(strings.getTokenName(-1), nullptr);
    EXPECT_EQ(strings.getTokenName(strings.getTokenCount()), nullptr);

    // A name whose folded hash falls in bucket 255.
    std::string name;
    // Tries "key0", "key1" and so on until one folds into bucket 255, the last of the 256 buckets;
    // the ASSERT below stops the test if none of the 100000 candidates lands there.
    for (int n = 0; n < 100000 && name.empty(); ++n) {
        const std::string candidate = "key" + std::to_string(n);
        if ((stringTableHash(candidate) & 0xFF) == 255) name = candidate;
    }
    ASSERT_FALSE(name.empty());
    stringFixture last;
    // The bucket-255 name is written first and "first" after it, yet the test expects it at the
    // last index, so indices here do not follow source order.
    last.addSource("key " + name + " 0\ngb last\nkey first 0\ngb first\n");
    last.publish();
    // A fresh manager loaded after last publishes, so it finds the name from last's source.
    elStringManager table;
    ASSERT_TRUE(table.loadTokens(kManagerLanguages, kLanguageGb));
    const int32_t index = table.findToken(name.c_str());
    ASSERT_EQ(index, table.getTokenCount() - 1);
    EXPECT_STREQ(table.getTokenName(index), name.c_str());
}

TEST_F(StringManagerTest, GroupsLoadUnloadAndReloadInPlace) {
    strings.loadGroups(3, kLanguageKeep);  // detects: no system, so English -> gb
    EXPECT_EQ(strings.getCurrentLanguage(), kLanguageGb);
    // Mask 3 selects groups 0 and 1, and getLoadedGroups reports that mask back.
    EXPECT_EQ(strings.getLoadedGroups(), 3u);
    EXPECT_STREQ(strings.getText("menu_title"), "Menu");
    // level_name lives in group 2, outside mask 3.
    EXPECT_STREQ(strings.getText("level_name"), "(ERROR)");
    const uint32_t afterFirst = strings.getFilesOpened();
    // One file per loaded group: the files for group 0 and group 1.
    EXPECT_EQ(afterFirst, 2u);
    const char* common = strings.getGroupBuffer(0);

    // Mask 5 keeps group 0, drops group 1 and adds group 2. Only group 2's file is opened, group
    // 1's buffer reads as nullptr, and group 0 keeps its buffer pointer.
    strings.loadGroups(5, kLanguageKeep);
    EXPECT_EQ(strings.getFilesOpened(), afterFirst + 1) << "group 0 kept, only group 2 read";
    EXPECT_EQ(strings.getGroupBuffer(1), nullptr);
    EXPECT_EQ(strings.getGroupBuffer(0), common);
    EXPECT_STREQ(strings.getText("menu_title"), "(ERROR)");
    EXPECT_STREQ(strings.getText("level_name"), "Level");
    EXPECT_STREQ(strings.getText("hud_feet"), "feet");

    const int opensBefore = fixture.files.opens;
    // kLanguageKeep and kLanguageGb both equal the current language here, so neither call changes
    // the loaded state or opens a file.
    strings.loadGroups(5, kLanguageKeep);
    strings.loadGroups(5, kLanguageGb);
    EXPECT_EQ(fixture.files.opens, opensBefore) << "same mask and language read nothing";

    const char* level = strings.getGroupBuffer(2);
    // Same mask in fr: the texts change but land in the buffers already allocated, as the pointer
    // checks below show.
    strings.loadGroups(5, kLanguageFr);
    EXPECT_EQ(strings.getCurrentLanguage(), kLanguageFr);
    EXPECT_STREQ(strings.getCurrentLanguageCode(), "fr");
    EXPECT_EQ(strings.getGroupBuffer(0), common) << "buffers reused";
    EXPECT_EQ(strings.getGroupBuffer(2), level);
    EXPECT_STREQ(strings.getText("hud_feet"), "pieds");
    EXPECT_STREQ(strings.getText("level_name"), "Niveau");
    EXPECT_STREQ(strings.getText("Plain"), "Plain") << "a missing language takes the writer's fallback";

    // 0xFFFFFFFF clears every group bit at once. The token table stays, so hud_feet is still known
    // and reads "(ERROR)" rather than " ".
    strings.unloadGroups(0xFFFFFFFFu);
    EXPECT_EQ(strings.getLoadedGroups(), 0u);
    EXPECT_STREQ(strings.getText("hud_feet"), "(ERROR)");
}

TEST_F(StringManagerTest, LanguageOutsideTheCodesChangesNothing) {
    // German with group 0 is the state that every invalid call below must leave unchanged.
    strings.loadGroups(1, kLanguageDe);
    // -1 and -100 lie below the language codes, and 17, 19 and 100 lie past them. Each call is
    // ignored whole, so mask 3 is not applied either.
    for (int32_t language : {-1, 17, 19, 100, -100}) {
        strings.loadGroups(3, language);
        EXPECT_EQ(strings.getCurrentLanguage(), kLanguageDe);
        EXPECT_EQ(strings.getLoadedGroups(), 1u);
    }
    EXPECT_STREQ(strings.getText("hud_feet"), "Fu\xDF") << "UTF-8 sources become Latin-1";
    elStringManager fresh;
    EXPECT_TRUE(fresh.loadTokens(kManagerLanguages, 40));  // a default language past the codes
    // Constructed only now, so only the fresh manager's detection below sees Korean.
    fakeSystem system;
    system.language = elLanguageKorean;                 // maps to the default
    fresh.loadGroups(1, kLanguageKeep);
    // With the default past the codes, detection yields no valid language: the current language
    // reads -1 and the code string is empty.
    EXPECT_EQ(fresh.getCurrentLanguage(), -1);
    EXPECT_STREQ(fresh.getCurrentLanguageCode(), "");
}

TEST(StringLanguageDetection, MapsSystemLanguagesWithRegionalSubstitutes) {
    fakeSystem system;
    elStringManager strings;
    // Unsigned 1, so shifting it by a language index gives an unsigned mask bit.
    const uint32_t bit = 1;
    struct Case {
        int32_t system;
        uint32_t available;
        int32_t defaultLanguage;
        int32_t expected;
    } cases[] = {
        {elLanguageEnglish, bit << kLanguageGb, kLanguageUs, kLanguageGb},
        {elLanguageEnglish, bit << kLanguageUs, kLanguageUs, kLanguageUs},
        {elLanguageFrench, bit << kLanguageCa, kLanguageUs, kLanguageCa},
        {elLanguageGerman, bit << kLanguageDe, kLanguageUs, kLanguageDe},
        {elLanguageItalian, bit << kLanguageIt, kLanguageUs, kLanguageIt},
        {elLanguageSpanish, bit << kLanguageLa | bit << kLanguageBr, kLanguageUs, kLanguageLa},
        {elLanguageJapanese, bit << kLanguageUs, kLanguageUs, kLanguageUs},
        {elLanguageDutch, bit << kLanguageNl, kLanguageGb, kLanguageNl},
        {elLanguageChineseTraditional, bit << kLanguageCn, kLanguageGb, kLanguageCn},
        {elLanguagePortuguese, bit << kLanguageBr, kLanguageUs, kLanguageBr},
        {elLanguagePortuguese, bit << kLanguageEs, kLanguageUs, kLanguageUs},
        {elLanguageRussian, bit << kLanguageRu, kLanguageUs, kLanguageRu},
        {elLanguageKorean, kManagerLanguages, kLanguageGb, kLanguageGb},
        {elLanguagePolish, kManagerLanguages, kLanguageUs, kLanguageUs},
        {elLanguageGerman, bit << kLanguageFr, kLanguageGb, kLanguageGb},
    };
    // Each row gives the system language, the mask on offer, the default and the expected result.
    // French may take ca and Spanish la when the plain code is not offered, and Spanish prefers la
    // when br is offered too. A system language with nothing usable, such as German offered only
    // fr, yields the default.
    for (const Case& c : cases) {
        system.language = c.system;
        // The same manager is reused; each loadTokens replaces the masks and keeps them even
        // though no tokens file exists.
        strings.loadTokens(c.available, c.defaultLanguage);  // no file: the masks are kept anyway
        EXPECT_EQ(strings.detectLanguage(), c.expected) << "system " << c.system;
    }
}

TEST(StringTableDamage, DamagedTokenTablesAreRefused) {
    // One entry: group byte 0, name "a" and its terminating 0. Each case below damages one part of
    // this layout.
    const std::string good("\0a\0", 3);
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"header cut", {0, 0, 0, 0, 0, 0}},
        {"33 groups", rawTable(33, 1, 1, good)},
        {"group name of 128 bytes", rawTable(1, 128, 1, good)},
        {"group name past the file", [] {
             // Declares a 100-byte group name with an empty blob, then cuts the file to 74 bytes
             // so the name runs past the end.
             auto b = rawTable(1, 100, 1, "");
             b.resize(12 + 12 + 50);
             return b;
         }()},
        {"bucket table cut", [] {
             // With no tokens and an empty blob, dropping the last 10 bytes cuts into the bucket
             // lengths.
             auto b = rawTable(1, 1, 0, "");
             b.resize(b.size() - 10);
             return b;
         }()},
        {"bucket past the blob", rawTable(1, 1, 1, good, 1)},
        {"group byte past the count", rawTable(1, 1, 1, std::string("\x01" "a\0", 3))},
        {"last entry without its 0", rawTable(1, 1, 1, std::string("\0a", 2))},
        {"count past the blob", rawTable(1, 1, 2, good)},
        {"oversized group buffer", rawTable(1, 1, 1, good, 0, 0x7FFFFFFFu)},
    };
    // Each damaged table gets its own file manager and string manager. A refused table leaves zero
    // tokens, and even with a group file present "a" stays unknown (" ") instead of reading "x".
    for (const Case& c : cases) {
        memoryFileManager files;
        files.add("strings/tokens.dat", c.bytes);
        files.add("strings/g/gb.str", writeRawGroupFile({"x"}));
        elStringManager strings;
        EXPECT_FALSE(strings.loadTokens(kManagerLanguages, kLanguageGb)) << c.what;
        EXPECT_EQ(strings.getTokenCount(), 0) << c.what;
        strings.loadGroups(1, kLanguageGb);
        EXPECT_STREQ(strings.getText("a"), " ") << c.what;
    }
    // The same layout undamaged is accepted and "a" reads "x", so each failure above comes from
    // its damage alone.
    memoryFileManager files;
    files.add("strings/tokens.dat", rawTable(1, 1, 1, good));
    files.add("strings/g/gb.str", writeRawGroupFile({"x"}));
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb)) << "the well-formed neighbour reads";
    strings.loadGroups(1, kLanguageGb);
    EXPECT_STREQ(strings.getText("a"), "x");
    elStringManager missing;
    // Without tokens.dat at all, loadTokens fails too.
    files.remove("strings/tokens.dat");
    EXPECT_FALSE(missing.loadTokens(kManagerLanguages, kLanguageGb));
}

TEST(StringTableDamage, DamagedGroupFilesStopReadingAndKeepEarlierTexts) {
    stringFixture fixture;
    fixture.table.groupNames = {"g"};
    // Texts of 1, 2 and 3 characters keep each case's buffer size and cut points easy to count.
    fixture.addSource("key one 0\ngb 1\nkey two 0\ngb 22\nkey three 0\ngb 333\n");
    fixture.publish();
    std::vector<std::string> order;
    // Group file records follow the entry order of the token blob, not the source order, so order
    // maps record k to its key.
    for (const stringTableEntry* e : blobOrder(fixture.table)) order.push_back(e->key);
    const auto textOf = [&](elStringManager& s, size_t k) { return std::string(s.getText(order[k].c_str())); };

    // The text of a known key whose record was not read.
    const std::string E = "(ERROR)";
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        std::vector<std::string> texts;  // per record
    } cases[] = {
        {"whole", writeRawGroupFile({"a", "bb", "ccc"}), {"a", "bb", "ccc"}},
        {"cut in the last text", [] {
             auto b = writeRawGroupFile({"a", "bb", "ccc"});
             b.pop_back();
             return b;
         }(), {"a", "bb", E}},
        {"cut in a length", [] {
             // One whole record followed by a lone length byte of 2 with no text after it.
             auto b = writeRawGroupFile({"a"});
             b.push_back(2);
             return b;
         }(), {"a", E, E}},
        // The buffer holds 1+1 + 2+1 + 3+1 = 9 bytes: a second text of 7 would pass it.
        {"text past the buffer", writeRawGroupFile({"a", "bbbbbbb", "c"}), {"a", E, E}},
        {"records beyond the token count", writeRawGroupFile({"a", "b", "c", "d", "e"}), {"a", "b", "c"}},
        {"header only", writeRawGroupFile({}), {E, E, E}},
        {"empty", {}, {E, E, E}},
    };
    // Each case replaces gb.str and reads it with a fresh manager. Records read before the damage
    // keep their texts, later ones stay "(ERROR)", and records past the token count are ignored.
    for (const Case& c : cases) {
        fixture.files.add("strings/g/gb.str", c.bytes);
        elStringManager strings;
        ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb));
        strings.loadGroups(1, kLanguageGb);
        for (size_t k = 0; k < 3; ++k) EXPECT_EQ(textOf(strings, k), c.texts[k]) << c.what << " record " << k;
    }

    // A reload in another language that stops early: the earlier texts stay terminated.
    fixture.files.add("strings/g/gb.str", writeRawGroupFile({"a", "bb", "ccc"}));
    // Two records in fr: "xxxxxxx" reads whole, and dropping 3 bytes cuts the file inside its last
    // record.
    auto cut = writeRawGroupFile({"xxxxxxx", "y"});
    cut.resize(cut.size() - 3);
    fixture.files.add("strings/g/fr.str", cut);
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb));
    strings.loadGroups(1, kLanguageGb);
    // The fr reload reuses the 9-byte buffer that gb filled and stops at the cut, so records 1 and
    // 2 get no fr text.
    strings.loadGroups(1, kLanguageFr);
    EXPECT_EQ(textOf(strings, 0), "xxxxxxx");
    // A length under 9, the buffer size, shows each remaining text ends at a terminator inside the
    // buffer.
    for (size_t k = 1; k < 3; ++k) EXPECT_LT(textOf(strings, k).size(), 9u);
}

TEST(StringTableDamage, EntriesOutsideTheirBucketAreFoundOnlyAsTheBucketWalkReachesThem) {
    // "a" and "b" lie in different buckets; both entries are written into the bucket of
    // "a", "b" first: the walk of "a"'s bucket ends at once, at "b", and the walk of
    // "b"'s own (empty) bucket starts past both.
    const uint32_t bucketA = stringTableHash("a") & 0xFF;
    ASSERT_NE(bucketA, stringTableHash("b") & 0xFF);
    std::vector<uint32_t> lengths(256, 0);
    // Both entries sit in the bucket of "a": 6 bytes covering "\0b\0" and "\0a\0", with every
    // other bucket empty.
    lengths[bucketA] = 6;
    memoryFileManager files;
    // One group "g" with a name length of 1, 2 tokens and a 16-byte buffer.
    files.add("strings/tokens.dat", writeRawTokensDat(1, {{"g", 1, 2, 16}}, lengths, std::string("\0b\0\0a\0", 6)));
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb));
    EXPECT_EQ(strings.findToken("a"), kTokenNotFound);
    // Indices still count entries in blob order, so "a", the second entry, is token 1 although
    // findToken misses it.
    EXPECT_STREQ(strings.getTokenName(1), "a");
    EXPECT_EQ(strings.findToken("b"), kTokenNotFound);

    // Written in the right order, "a" is found at the start of its bucket.
    files.add("strings/tokens.dat", writeRawTokensDat(1, {{"g", 1, 2, 16}}, lengths, std::string("\0a\0\0b\0", 6)));
    // Loading again replaces this manager's table with the reordered file.
    ASSERT_TRUE(strings.loadTokens(kManagerLanguages, kLanguageGb));
    EXPECT_EQ(strings.findToken("A"), 0);
    EXPECT_EQ(strings.findToken("b"), kTokenNotFound);
}
