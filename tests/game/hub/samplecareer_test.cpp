// The sample career on the event select's pages: the progression table and the
// string tables of data/, as the game packs them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/ui/stringmanager.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/hub/eventselect/environmentselect.h"
#include "support/flowworld.h"
#include "support/memorysavedevice.h"
#include "tools/stringtable/stringtablewriter.h"

namespace {

// Reads the whole file in binary mode, so the text reaches the parsers byte for byte with no
// newline translation.
std::string readText(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SampleCareerTest : public ::testing::Test {
protected:
    // Builds an in-memory file set from the source tree's data directory as the game would find it
    // packed, then creates the singletons and the menu. The strings are loaded before menu.init,
    // and the event-button slots are sized last.
    void SetUp() override {
        const char* root = std::getenv("PELMAR_SOURCE_DIR");
        // A missing variable fails the assertion and stops SetUp, so the test body never runs
        // against an empty file set.
        ASSERT_NE(root, nullptr);
        const std::filesystem::path data = std::filesystem::path(root) / "data";
        // The Lua source text is stored under its packed .luac path, because that is the path the
        // progression reads.
        world.files.add("config/progression.luac", readText(data / "config" / "progression.lua"));
        world.files.add("config/locked.luac", readText(data / "config" / "locked.lua"));
        stringTable table;
        // Every .txt string source in the directory is parsed into the one shared table, and any
        // other file is skipped. The first parse failure fails SetUp and prints the parser's
        // error.
        for (const auto& entry : std::filesystem::directory_iterator(data / "strings")) {
            if (entry.path().extension() != ".txt") continue;
            std::string error;
            ASSERT_TRUE(parseStringSource(readText(entry.path()), entry.path().filename().string(), table, error))
                << error;
        }
        // Writes one token file plus one .str file for each group and language. For example, 3
        // groups in 2 languages give 6 group files.
        world.files.add("strings/tokens.dat", writeTokensDat(table));
        for (uint32_t g = 0; g < table.groupNames.size(); ++g)
            for (const std::string& language : table.languages)
                world.files.add("strings/" + table.groupNames[g] + "/" + language + ".str",
                                writeGroupFile(table, g, language));
        strings = elStringManager::createInstance();
        ASSERT_TRUE(strings->loadTokens(0xFFFFFFFFu, kLanguageGb));
        // The hub's groups: the event select's texts are read there.
        strings->loadGroups(5u, kLanguageGb);
        // These singletons are all created before refreshUnlocks and menu.init run below.
        setup = gaEventSetup::create();
        gaStateManager::create();
        career = gaProgression::create();
        gaUnlockManager::create();
        gaSaveGame::create();
        gaHotSeatMultiplayerManager::create();
        career->refreshUnlocks();
        menu.init(true);
        menu.eventButtons.resize(gaEnvironmentSelect::kEventsPerPage);
    }
    // Only the string manager is torn down here.
    void TearDown() override { elStringManager::destroyInstance(); }

    flowWorld world;
    memorySaveDevice device;
    elStringManager* strings = nullptr;
    gaEventSetup* setup = nullptr;
    gaProgression* career = nullptr;
    gaEnvironmentSelect menu;
};

// Every stage of every driver colour fits its page of four events, so each of
// its events can be reached; and every event a page shows has its own name,
// description and briefing, none cut short by the page's 32-byte fields.
TEST_F(SampleCareerTest, EveryStageFitsItsPageAndEveryEventIsNamed) {
    // Indexed by driverColour 0 to 3, so every stage group shown for a colour must have a name
    // that starts with that colour's word.
    const char* const kColours[4] = {"green", "blue", "yellow", "red"};
    for (int32_t colour = 0; colour < 4; ++colour) {
        setup->driverColour = colour;
        // The pages are rebuilt for each colour before they are read.
        menu.buildEventPages();
        for (int32_t page = 0; page < gaEnvironmentSelect::kPages; ++page) {
            const gaProgression::Group* group = menu.stageGroup(page);
            ASSERT_NE(group, nullptr);
            const std::string name = group->name.isValid() ? group->name.c_str() : "";
            // rfind with position 0 returns 0 only when the name begins with the colour. An empty
            // or invalid name gives npos and fails.
            EXPECT_EQ(0u, name.rfind(kColours[colour], 0)) << colour << " page " << page << ": " << name;
            EXPECT_LE(group->events.size(), size_t(gaEnvironmentSelect::kEventsPerPage)) << name;
            EXPECT_FALSE(group->events.empty()) << name;
            for (int32_t e = 0; e < menu.eventCount(page); ++e) {
                const std::string key = menu.eventAt(page, e)->eventName.c_str();
                const gaEnvironmentSelect::EventEntry& entry = menu.entries[page][e];
                // Each of the three page fields must hold at least one non-space character and
                // must not be the "(ERROR)" text.
                for (const std::string& text : {std::string(entry.title), std::string(entry.description),
                                                std::string(entry.briefing)})
                    EXPECT_TRUE(text.find_first_not_of(' ') != std::string::npos && text != "(ERROR)")
                        << key << ": \"" << text << "\"";
                // strlen must stay below the field size so the terminator fits. A 32-byte field
                // takes at most 31 characters of text.
                EXPECT_LT(std::strlen(strings->getText(key.c_str())), sizeof entry.title) << key;
                // The description is looked up under the event's key with "_desc" appended.
                EXPECT_LT(std::strlen(strings->getText((key + "_desc").c_str())), sizeof entry.description) << key;
            }
        }
    }
}

}  // namespace
