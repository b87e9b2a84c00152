// README's player part against the game's own default key table: its key
// table holds one row per control key of a fresh profile, in the table's order,
// with the label and the key name the in-game key list shows (their English
// texts in the string sources).
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "game/input/inputmanager.h"
#include "game/save/savechunksettings.h"
#include "game/ui/keyprompts.h"

namespace {

std::string sourceDir() {
    const char* dir = std::getenv("PELMAR_SOURCE_DIR");
    return dir ? dir : ".";
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The "us" text of every key of the string sources ("gb" when it has none).
std::map<std::string, std::string> englishTexts() {
    std::map<std::string, std::string> us, gb;
    for (const auto& entry : std::filesystem::directory_iterator(sourceDir() + "/data/strings")) {
        if (entry.path().extension() != ".txt") continue;
        std::istringstream lines(readFile(entry.path().string()));
        std::string line, key;
        while (std::getline(lines, line)) {
            if (line.rfind("key ", 0) == 0) {
                std::istringstream words(line.substr(4));
                words >> key;
            } else if (line.rfind("us ", 0) == 0 && !key.empty()) {
                us[key] = line.substr(3);
            } else if (line.rfind("gb ", 0) == 0 && !key.empty()) {
                gb[key] = line.substr(3);
            }
        }
    }
    for (const auto& [key, text] : gb) us.emplace(key, text);
    return us;
}

// The player part: from "## How to play" to the next heading of its level.
std::string playerPart() {
    const std::string readme = readFile(sourceDir() + "/README.md");
    const size_t from = readme.find("\n## How to play\n");
    if (from == std::string::npos) return {};
    const size_t to = readme.find("\n## ", from + 1);
    return readme.substr(from, to == std::string::npos ? std::string::npos : to - from);
}

TEST(ReadmeKeys, ThePlayerPartShowsTheDefaultKeyTable) {
    const std::map<std::string, std::string> texts = englishTexts();
    const std::string part = playerPart();
    ASSERT_FALSE(part.empty()) << "README.md has no \"## How to play\" part";
    // The player part comes right after the two commands at the top.
    const std::string readme = readFile(sourceDir() + "/README.md");
    EXPECT_LT(readme.find("make test"), readme.find("## How to play"));
    EXPECT_EQ(readme.find("\n## "), readme.find("\n## How to play"));

    std::vector<std::string> rows;
    std::istringstream lines(part);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("| ", 0) == 0 && line != "| Action | Key |") rows.push_back(line);
    ASSERT_EQ(rows.size(), size_t(gaInputManager::kControlKeys)) << part;
    for (int i = 0; i < gaInputManager::kControlKeys; ++i) {
        const int32_t code = gaSaveGameChunkSettings::kDefaultKeys[i];
        std::string name;
        if (std::isalnum(code) && code < 128) {
            name = std::string(1, char(code));
        } else {
            const char* key = getKeyNameTextKey(code);
            ASSERT_NE(key, nullptr) << code;
            ASSERT_TRUE(texts.count(key)) << key;
            name = texts.at(key);
        }
        ASSERT_TRUE(texts.count(gaInputManager::kKeyLabels[i])) << gaInputManager::kKeyLabels[i];
        EXPECT_EQ(rows[size_t(i)], "| " + texts.at(gaInputManager::kKeyLabels[i]) + " | " + name + " |") << i;
    }
}

// The player part's (first) line on the display options' graphics page names its rows
// by the labels the page shows, and the texture filtering row as one that is
// there only where the graphics card offers the filtering (the page builds it
// only for a device offering two levels or more).
TEST(ReadmeKeys, TheGraphicsPageLineNamesTheRowsThePageHolds) {
    const std::map<std::string, std::string> texts = englishTexts();
    const std::string part = playerPart();
    std::string line;
    for (size_t at = part.find("\n- "); at != std::string::npos; at = part.find("\n- ", at + 1)) {
        const size_t end = part.find("\n- ", at + 1);
        const std::string bullet = part.substr(at + 1, end == std::string::npos ? std::string::npos : end - at - 1);
        if (line.empty() && bullet.find("graphics page") != std::string::npos) line = bullet;
    }
    ASSERT_FALSE(line.empty()) << "no line on the graphics page";
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::string flat;
    for (size_t i = 0; i < line.size(); ++i)
        if (!(line[i] == ' ' && !flat.empty() && flat.back() == ' ')) flat += line[i];
    for (const char* key : {"ResolutionMessage", "DisplayModeTitle", "HalfSpeedMessage", "ShadowScaleMessage"}) {
        ASSERT_TRUE(texts.count(key)) << key;
        EXPECT_NE(flat.find("\"" + texts.at(key) + "\""), std::string::npos) << texts.at(key) << " in: " << flat;
    }
    ASSERT_TRUE(texts.count("AnisotropicMessage"));
    const size_t filtering = flat.find("\"" + texts.at("AnisotropicMessage") + "\"");
    ASSERT_NE(filtering, std::string::npos) << flat;
    EXPECT_NE(flat.find("only where the graphics card offers", filtering), std::string::npos) << flat;
}

}  // namespace
