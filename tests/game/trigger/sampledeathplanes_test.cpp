// The sample levels' kill heights, read the way a level load reads them: every
// "DeathPlane" entity of the scenes a level loads (the design's scene, then its
// "_art" and "_replay" scenes, as built into the data stage) goes through the
// death-plane factory. The hub and every level a career event names must end
// with a kill height a little under the lowest ground of the level, so that a
// car that leaves the ground is caught at once instead of falling for seconds,
// and with a respawn penalty for the race clock.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/scene/scenefile.h"
#include "engine/scene/scenepropertylist.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/kinds/smallkinds.h"
#include "game/trigger/triggerscenefactories.h"
#include "support/triggerkindtest.h"

namespace {

namespace fs = std::filesystem;

// The lowest a kill height may stand under the lowest ground: a car that
// leaves the ground must be caught within about two seconds of its fall.
constexpr float kMostBelow = 6.0f;
// A car resting on the lowest ground (its body a little into it) is not fallen.
constexpr float kLeastBelow = 1.0f;

fs::path stage() {
    const char* env = std::getenv("PELMAR_BINARY_DIR");
    const fs::path build =
        env ? fs::path(env) : fs::read_symlink("/proc/self/exe").parent_path() / "../../../..";
    return (build / "data-stage/level0").lexically_normal();
}

std::string source() {
    const char* env = std::getenv("PELMAR_SOURCE_DIR");
    return env ? env : "";
}

std::string readText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

struct SampleLevel {
    std::string art;     // the level: its landscape model
    std::string design;  // the scenes the level loads
};

// The text with its Lua comments blanked out (the career file's strings hold no "--").
std::string withoutComments(std::string text) {
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--", at)) {
        const size_t end = text.find('\n', at);
        const size_t stop = end == std::string::npos ? text.size() : end;
        std::fill(text.begin() + static_cast<std::ptrdiff_t>(at), text.begin() + static_cast<std::ptrdiff_t>(stop), ' ');
        at = stop;
    }
    return text;
}

// The hub and every (art, design) pair of the career file. Each event is the
// innermost table holding a "design"; its "art" is looked for in that table
// whatever the order of the fields. `designs` counts the events read, and the
// design of every event without an art goes to `unpaired`.
std::vector<SampleLevel> sampleLevels(const std::string& progression, size_t& designs,
                                      std::vector<std::string>* unpaired = nullptr) {
    std::vector<SampleLevel> out{{"hub", "hub"}};
    const std::string text = withoutComments(progression);
    static const std::regex design(R"re(\bdesign\s*=\s*"([^"]+)")re");
    static const std::regex art(R"re(\bart\s*=\s*"([^"]+)")re");
    designs = 0;
    for (auto it = std::sregex_iterator(text.begin(), text.end(), design); it != std::sregex_iterator(); ++it) {
        ++designs;
        // The event's table: from the nearest unmatched "{" before the field to its "}".
        size_t open = static_cast<size_t>(it->position(0));
        for (int depth = 0; open > 0; ) {
            const char c = text[--open];
            if (c == '}') ++depth;
            if (c == '{' && depth-- == 0) break;
        }
        size_t close = static_cast<size_t>(it->position(0));
        for (int depth = 0; close < text.size(); ++close) {
            if (text[close] == '{') ++depth;
            if (text[close] == '}' && depth-- == 0) break;
        }
        const std::string event = text.substr(open, close - open);
        std::smatch found;
        if (!std::regex_search(event, found, art)) {
            if (unpaired) unpaired->push_back((*it)[1].str());
            continue;
        }
        const SampleLevel l{found[1].str(), (*it)[1].str()};
        if (std::none_of(out.begin(), out.end(),
                         [&](const SampleLevel& o) { return o.art == l.art && o.design == l.design; }))
            out.push_back(l);
    }
    return out;
}

// The lowest ground of a level: the height of its landscape in the level
// manifests (the floor of a bowl, the base of a ramp ground), or 0 for a
// level without one (the endless plane, or the flat strip at height 0).
float lowestGround(const std::string& art) {
    float lowest = 0.0f;
    bool found = false;
    for (const auto& entry : fs::directory_iterator(source() + "/data/levels")) {
        std::istringstream in(readText(entry.path() / "level.manifest"));
        for (std::string line; std::getline(in, line);) {
            std::istringstream words(line);
            std::string kind, model;
            float half = 0, height = 0;
            if (!(words >> kind >> model >> half >> height)) continue;
            if (kind != "flat" && kind != "bowl" && kind != "ramps") continue;
            if (fs::path(model).filename().string() != art) continue;
            lowest = found ? std::min(lowest, height) : height;
            found = true;
        }
    }
    return lowest;
}

class SampleDeathPlanes : public TriggerKindTest<> {
protected:
    // Hands every death plane of a staged scene to the death-plane factory;
    // returns the number of planes read.
    int readPlanes(const fs::path& path) {
        const std::string bytes = readText(path);
        elSceneFileContents contents;
        std::string error;
        EXPECT_TRUE(parseSceneFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), contents, &error))
            << path << ": " << error;
        int planes = 0;
        elScenePropertyList list;
        for (size_t i = 0; i < contents.entities.size(); ++i) {
            const elSceneFileEntity& e = contents.entities[i];
            if (!e.typeName || std::string(e.typeName) != "DeathPlane") continue;
            contents.propertiesOf(i, list);
            gaScenePropertiesView view(list);
            EXPECT_EQ(0, factory("DeathPlane").create("DeathPlane", e.name ? e.name : "", &e.transform, &view))
                << path << " " << (e.name ? e.name : "");
            ++planes;
        }
        return planes;
    }
};

TEST_F(SampleDeathPlanes, EverySampleLevelCatchesAFallJustUnderItsGround) {
    ASSERT_FALSE(source().empty()) << "PELMAR_SOURCE_DIR is not set";
    ASSERT_TRUE(fs::exists(stage() / "scenes")) << "the data stage is not built: " << stage();
    size_t designs = 0;
    std::vector<std::string> unpaired;
    const std::vector<SampleLevel> levels =
        sampleLevels(readText(source() + "/data/config/progression.lua"), designs, &unpaired);
    ASSERT_GT(designs, 0u);
    for (const std::string& d : unpaired) ADD_FAILURE() << "an event of the design " << d << " names no art";
    // The hub, the loop, the drag strip and the special events' levels at least.
    ASSERT_GE(levels.size(), 10u);
    std::set<std::string> checked;
    for (const SampleLevel& l : levels) {
        SCOPED_TRACE(l.art + " / " + l.design);
        const std::string folder = "scenes/" + l.design.substr(0, 3) + "/" + l.design;
        const fs::path base = stage() / (folder + ".kvsc");
        ASSERT_TRUE(fs::exists(base)) << base;
        gaLevelEnvironment::create();
        gaTriggerDeathPlane::deathTimePenalty = 0.0f;
        int planes = readPlanes(base);
        for (const char* extra : {"_art", "_replay"})
            if (fs::exists(stage() / (folder + extra + ".kvsc"))) planes += readPlanes(stage() / (folder + extra + ".kvsc"));
        const float kill = gaLevelEnvironment::instance()->killHeight;
        gaLevelEnvironment::destroy();
        const float ground = lowestGround(l.art);
        EXPECT_GT(planes, 0) << "no death plane";
        EXPECT_NE(kill, gaLevelEnvironment::kDefaultKillHeight) << "no master death plane: the kill height is unset";
        EXPECT_LE(kill, ground - kLeastBelow) << "the kill height is not under the lowest ground " << ground;
        EXPECT_GE(kill, ground - kMostBelow) << "the kill height is far under the lowest ground " << ground;
        EXPECT_GT(gaTriggerDeathPlane::deathTimePenalty, 0.0f) << "a respawn costs the race clock nothing";
        checked.insert(l.design);
    }
    EXPECT_TRUE(checked.count("hub"));
    EXPECT_TRUE(checked.count("tst_e1"));
}

// Every event is paired whatever the order of its fields; one without an art
// is named, never dropped.
TEST(SampleDeathPlaneEvents, EveryEventIsPairedWhateverTheOrderOfItsFields) {
    const struct {
        const char* label;
        const char* text;
        std::vector<std::string> pairs;  // "art/design" after the hub's
        std::vector<std::string> unpaired;
    } cases[] = {
        {"art first", "p = { g = { e1 = { art = \"a1\", design = \"d1\", goals = { {1, 2, 3} } } } }", {"a1/d1"}, {}},
        {"design first", "p = { g = { e1 = { design = \"d2\", goals = { {1, 2, 3} }, art = \"a2\" } } }", {"a2/d2"},
         {}},
        {"no art", "p = { g = { e1 = { design = \"d3\" }, e2 = { art = \"a4\", design = \"d4\" } } }", {"a4/d4"},
         {"d3"}},
        {"art of the next event only", "p = { g = { e1 = { design = \"d5\", goals = { {1} } },\n"
                                       "  e2 = { art = \"a6\", design = \"d6\" } } } -- art = \"a7\"",
         {"a6/d6"}, {"d5"}},
    };
    for (const auto& c : cases) {
        size_t designs = 0;
        std::vector<std::string> unpaired;
        const std::vector<SampleLevel> levels = sampleLevels(c.text, designs, &unpaired);
        std::vector<std::string> pairs;
        for (size_t i = 1; i < levels.size(); ++i) pairs.push_back(levels[i].art + "/" + levels[i].design);
        EXPECT_EQ(pairs, c.pairs) << c.label;
        EXPECT_EQ(unpaired, c.unpaired) << c.label;
        EXPECT_EQ(designs, c.pairs.size() + c.unpaired.size()) << c.label;
    }
}

// The ground the check measures against is the level manifests' own: the loop's
// landscape at 0 and the wall-of-death arena's pit floor 4 m under its ring.
TEST(SampleDeathPlaneGround, LowestGroundComesFromTheLevelManifests) {
    ASSERT_FALSE(source().empty()) << "PELMAR_SOURCE_DIR is not set";
    EXPECT_FLOAT_EQ(0.0f, lowestGround("tst_e1"));
    EXPECT_FLOAT_EQ(-4.0f, lowestGround("wod_a1"));
    EXPECT_FLOAT_EQ(0.0f, lowestGround("hub"));
}

}  // namespace
