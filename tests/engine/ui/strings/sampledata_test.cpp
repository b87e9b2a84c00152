// The sample string tables under data/strings: every key the game asks for today has
// a text in each of the ten sample languages, with its group loaded, and the "_PC"
// variants win over their keys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>

#include "engine/ui/strings/stringfixture.h"

namespace {

const char* const kLanguages[] = {"gb", "us", "fr", "de", "it", "es", "la", "nl", "br", "jp"};

// Keys by the group mask that must be loaded for them.
const char* const kCommonKeys[] = {
    "HotseatDefault", "PressText", "ToContinueText", "BackButtonText", "selectButtonText", "YesButtonText",
    "NoButtonText", "ContinueButtonText", "GameDataTitle", "QueryCreateSave", "QueryContinueWithoutSaves",
    "NAND_01", "NAND_02", "NAND_02_A", "NAND_02_B", "NAND_03", "NAND_07", "NAND_07_B", "NAND_08", "NAND_11",
    "SaveUnreadable",
    "itemCost", "RichPresence_Default", "RichPresence_TeamSelect", "RichPresence_VehicleSelect",
    "RichPresence_EventSelect", "RichPresence_HubWorld", "RichPresence_GreenEvent", "RichPresence_BlueEvent",
    "RichPresence_YellowEvent", "RichPresence_RedEvent", "ToEnterText", "ToPlayAsDriverLabel", "GreenDriverLabel",
    "BlueDriverLabel", "YellowDriverLabel", "RedDriverLabel", "EnvSelectLabel", "DriverSpot",
    "ach_name_whatisthis", "ach_desc_whatisthis", "ach_name_bestofbest", "ach_desc_bestofbest"};
const char* const kLevelKeys[] = {
    "BestTopSpeed", "BestTopScore", "bestTime", "RankUpper", "DragRaceResultsLabel", "MPHUpper", "KPHUpper",
    "PTSUpper", "WINUpper", "FeetUpper", "MeterUpper", "HUD_Sec", "TruncatedMinutes", "TruncatedSeconds",
    "InvalidFeetValue", "RankSuffix_st", "RankSuffix_nd", "RankSuffix_rd", "RankSuffix_th", "ValidationNewRecord",
    "TimeBonusStr", "genFilterLabel", "pfilter_MyRank", "pfilter_All", "pfilter_FriendsOnly", "failedToReadRank",
    "pageHasNoEntries", "playerNotOnBoard", "leaderboardNotOnline", "leaderboardWait", "GoalFailed", "GoalPassed",
    "EventGoals", "trophyLabel", "EventChamp", "viewSnapshotsLabel", "viewResultsLabel", "skipSnapshotLabel",
    "RetryButton", "exitText", "stage_1", "stage_6", "G8_DroneName", "G8_CamName"};

std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every sample string source in one fixture.
void addSampleSources(stringFixture& fixture, const std::filesystem::path& root) {
    for (const auto& entry : std::filesystem::directory_iterator(root / "data" / "strings"))
        if (entry.path().extension() == ".txt") fixture.addSource(readText(entry.path()));
}

}  // namespace

TEST(SampleStrings, EveryVoiceOverLineHasASubtitleInTheFrontEndAndInLevels) {
    // The subtitle of a spoken line is looked up by the line's resource name; a
    // name without a text shows the "look-up has not been found" script instead.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    const std::string config = readText(std::filesystem::path(root) / "data" / "config" / "vo_audio.lua");
    std::set<std::string> lines;
    const std::regex resource("resource\\s*=\\s*\"([^\"]+)\"");
    for (auto it = std::sregex_iterator(config.begin(), config.end(), resource); it != std::sregex_iterator(); ++it)
        lines.insert((*it)[1].str());
    ASSERT_GT(lines.size(), 20u);
    stringFixture fixture;
    addSampleSources(fixture, root);
    fixture.publish();
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(0xFFFFFFFFu, kLanguageUs));
    for (uint32_t mask : {3u, 5u}) {
        strings.loadGroups(mask, kLanguageGb);
        for (const std::string& line : lines) {
            EXPECT_NE(strings.findToken(line.c_str()), kTokenNotFound) << line;
            const std::string text = strings.getText(line.c_str());
            EXPECT_EQ(text.rfind('<', 0), 0u) << line << " mask " << mask << ": " << text;
        }
    }
}

TEST(SampleStrings, PromptPartsBesideAButtonCarryTheirWordSpaces) {
    // A prompt line sets "Press", the button (or the key's name) and the rest
    // side by side with gaps narrower than a word space of the pixel font, so
    // each part carries the space at the end that meets the button.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    stringFixture fixture;
    addSampleSources(fixture, root);
    fixture.publish();
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(0xFFFFFFFFu, kLanguageUs));
    std::strcpy(strings.variantSuffix, "_PC");
    const char* const before[] = {"PressText", "TitleScreenPress"};
    const char* const after[] = {"TitleScreenToContinue", "driverPurchaseSpecial", "ToEnterText", "ToContinueText",
                                 "ToStartText", "tokenPurchaseLivPostfix", "ToPlayAsDriverLabel"};
    for (const char* code : kLanguages) {
        int32_t language = -1;
        for (int32_t l = 0; l < kLanguageCount; ++l)
            if (std::strcmp(elStringManager::languageCode(l), code) == 0) language = l;
        ASSERT_GE(language, 0) << code;
        strings.loadGroups(3, language);
        for (const char* key : before) {
            const std::string text = strings.getText(key);
            EXPECT_TRUE(text.size() > 1 && text.back() == ' ' && text[text.size() - 2] != ' ') << key << " " << code;
        }
        for (const char* key : after) {
            const std::string text = strings.getText(key);
            EXPECT_TRUE(text.size() > 1 && text.front() == ' ' && text[1] != ' ') << key << " " << code;
        }
    }
}

TEST(SampleStrings, TheHubsGateToTheEventSelectIsNamedAsThePauseNamesIt) {
    // The hub's gate label and the pause's travel entry lead to one screen: a
    // player reading "Event select" in the pause looks for that name in the hub.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    stringFixture fixture;
    addSampleSources(fixture, root);
    fixture.publish();
    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(0xFFFFFFFFu, kLanguageUs));
    for (int32_t language : {kLanguageGb, kLanguageUs}) {
        strings.loadGroups(3, language);
        std::string gate = strings.getText("EnvSelectLabel"), entry = strings.getText("envSelectOption");
        for (std::string* text : {&gate, &entry})
            std::transform(text->begin(), text->end(), text->begin(), [](unsigned char c) { return char(std::tolower(c)); });
        EXPECT_EQ(gate, "event select");
        EXPECT_EQ(gate, entry);
    }
}

TEST(SampleStrings, EveryKeyHasItsTextInEveryLanguage) {
    namespace fs = std::filesystem;
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    stringFixture fixture;
    std::vector<fs::path> sources;
    for (const auto& entry : fs::directory_iterator(fs::path(root) / "data" / "strings"))
        if (entry.path().extension() == ".txt") sources.push_back(entry.path());
    ASSERT_FALSE(sources.empty());
    for (const fs::path& path : sources) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        fixture.addSource(text.str());
    }
    // Every key gives each sample language its own text.
    for (const stringTableEntry& entry : fixture.table.entries)
        for (const char* language : kLanguages) EXPECT_TRUE(entry.texts.count(language)) << entry.key << " " << language;
    fixture.publish();

    elStringManager strings;
    ASSERT_TRUE(strings.loadTokens(0xFFFFFFFFu, kLanguageUs));
    std::strcpy(strings.variantSuffix, "_PC");
    for (int32_t language = 0; language < kLanguageCount; ++language) {
        const char* code = elStringManager::languageCode(language);
        if (std::find_if(std::begin(kLanguages), std::end(kLanguages),
                         [&](const char* c) { return std::strcmp(c, code) == 0; }) == std::end(kLanguages))
            continue;
        strings.loadGroups(1, language);
        for (const char* key : kCommonKeys) {
            const std::string text = strings.getText(key);
            EXPECT_TRUE(text != " " && text != "(ERROR)" && !text.empty()) << key << " " << code;
        }
        strings.loadGroups(5, language);
        for (const char* key : kLevelKeys) {
            const std::string text = strings.getText(key);
            EXPECT_TRUE(text != " " && text != "(ERROR)" && !text.empty()) << key << " " << code;
        }
    }
    strings.loadGroups(5, kLanguageGb);
    // The continue label is the word alone on the PC too: the keyboard's
    // prompts add the bound key's name after it themselves.
    EXPECT_STREQ(strings.getText("ContinueButtonText"), "Continue");
    EXPECT_STREQ(strings.getText("leaderboardNotOnline"), "Leaderboards need a connection to the online service.");
    EXPECT_STREQ(strings.getText("HotseatDefault"), "Player %d");
}

TEST(SampleStrings, AchievementDescriptionsNameWhatEarnsThem) {
    // A player reads the description to learn what earned the achievement: it names
    // the deed the game rewards and fits the career page's detail plate.
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(root, nullptr);
    stringFixture fixture;
    addSampleSources(fixture, root);
    struct Case {
        const char* key;
        const char* mustSay;     // lower case
        const char* mustNotSay;  // lower case, or null
    };
    const Case cases[] = {
        {"ach_desc_whatisthis", "token", "finish your first event"},   // any token picked up in an event
        {"ach_desc_extremelyeasy", "red", "green"},                     // every red driver event passed
        {"ach_desc_justfastenough", "green", "goal time"},              // every green driver event passed
        {"ach_desc_ohchute", "without the parachute", "open the parachute"},  // a drag race passed, chute shut
        {"ach_desc_linkbylink", "x10", nullptr},                        // the combo multiplier passes 9
        {"ach_desc_ballin", "snowball run", "win"},                     // crushed in the Snowball Run
    };
    for (const Case& c : cases) {
        const auto entry = std::find_if(fixture.table.entries.begin(), fixture.table.entries.end(),
                                        [&](const stringTableEntry& e) { return e.key == c.key; });
        ASSERT_NE(entry, fixture.table.entries.end()) << c.key;
        for (const char* language : {"gb", "us"}) {
            std::string text = entry->texts.at(language);
            EXPECT_LE(text.size(), 41u) << c.key << " " << language;
            std::transform(text.begin(), text.end(), text.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
            EXPECT_NE(text.find(c.mustSay), std::string::npos) << c.key << " " << language << ": " << text;
            if (c.mustNotSay) EXPECT_EQ(text.find(c.mustNotSay), std::string::npos) << c.key << " " << language << ": " << text;
        }
    }
}
