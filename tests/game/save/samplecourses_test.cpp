// The sample career's courses against what each event's name and briefing
// promise: an event called or briefed a slalom runs on a design whose slalom
// gates stand on its road with the first in sight from the grid, and every
// event's name kind (time trial, drag, slalom, top speed ...) matches both its
// event type and the triggers its design places.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/base/event/eventsetup.h"
#include "game/ghost/ghost.h"
#include "game/ghost/ghostfile.h"
#include "game/stats/msggroupmanager.h"
#include "game/save/progression.h"
#include "support/flowworld.h"
#include "support/sourcetext.h"

namespace samplecourses {

// The English ("gb") text of a key in the event string tables, empty when none has it.
std::string englishText(const std::string& key) {
    for (const char* table : {"data/strings/careerevents.txt", "data/strings/eventselect.txt"}) {
        const std::string text = sourceText(table);
        const size_t at = text.find("\nkey " + key + " ");
        if (at == std::string::npos) continue;
        const size_t gb = text.find("\ngb ", at + 1);
        const size_t next = text.find("\nkey ", at + 1);
        if (gb == std::string::npos || (next != std::string::npos && gb > next)) return "";
        return text.substr(gb + 4, text.find('\n', gb + 1) - gb - 4);
    }
    return "";
}

std::string lower(std::string s) {
    for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

struct sceneEntity {
    std::string type, name, kind;
    float x = 0, y = 0, z = 0, yaw = 0;
    float index = -1;
    int pathIndex = -1, nextNode = -1;
};

// The entities of a scene source (data/levels/<folder>/<name>.scene): type, name,
// position, yaw and the few numbers the checks read.
std::vector<sceneEntity> readScene(const std::string& name) {
    std::vector<sceneEntity> out;
    const std::string text = sourceText("data/levels/" + name.substr(0, 3) + "/" + name + ".scene");
    std::istringstream in(text);
    sceneEntity* e = nullptr;
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string word;
        words >> word;
        if (word == "entity") {
            out.emplace_back();
            e = &out.back();
            words >> e->type >> e->name;
        } else if (word == "end") {
            e = nullptr;
        } else if (e && word == "position") {
            words >> e->x >> e->y >> e->z;
        } else if (e && word == "yaw") {
            words >> e->yaw;
        } else if (e && word == "text") {
            std::string key;
            words >> key;
            if (key == "Type") words >> e->kind;
        } else if (e && word == "number") {
            std::string key;
            float value = 0;
            words >> key >> value;
            if (key == "Index") e->index = value;
            if (key == "PathIndex") e->pathIndex = int(value);
            if (key == "NextNode") e->nextNode = int(value);
        }
    }
    return out;
}

// Every entity a design loads: its base scene and its art scene.
std::vector<sceneEntity> designEntities(const std::string& design) {
    std::vector<sceneEntity> all = readScene(design);
    const std::vector<sceneEntity> art = readScene(design + "_art");
    all.insert(all.end(), art.begin(), art.end());
    return all;
}

bool isSlalomGate(const sceneEntity& e) {
    return e.type == "SlalomCourse" || e.type == "SlalomRandom" || e.type == "SlalomDrift" || e.type == "SlalomSpeed";
}

size_t countOf(const std::vector<sceneEntity>& all, const char* type) {
    return size_t(std::count_if(all.begin(), all.end(), [&](const sceneEntity& e) { return e.type == type; }));
}

// Distance on the ground (x, z) from a point to the path's node-to-node segments.
float distanceToPath(const std::vector<sceneEntity>& all, float x, float z) {
    float best = 1e9f;
    for (const sceneEntity& a : all) {
        if (a.type != "EnemyPathNode") continue;
        for (const sceneEntity& b : all) {
            if (b.type != "EnemyPathNode" || b.pathIndex != a.nextNode) continue;
            const float dx = b.x - a.x, dz = b.z - a.z, len2 = dx * dx + dz * dz;
            const float t = len2 > 0 ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
            best = std::min(best, std::hypot(a.x + t * dx - x, a.z + t * dz - z));
        }
    }
    return best;
}

class SampleCoursesTest : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string career = sourceText("data/config/progression.lua");
        ASSERT_FALSE(career.empty());
        world.files.add("config/progression.luac", career);
        setup = gaEventSetup::create();
        progression = gaProgression::create();
    }
    // Every event of the sample career with an English title.
    std::vector<const gaEventInfo*> namedEvents() const {
        std::vector<const gaEventInfo*> out;
        for (const gaProgression::Group& g : progression->groups)
            for (const gaEventInfo& event : g.events)
                if (!englishText(event.eventName.c_str()).empty()) out.push_back(&event);
        return out;
    }
    flowWorld world;
    gaEventSetup* setup = nullptr;
    gaProgression* progression = nullptr;
};

// An event whose title or briefing speaks of a slalom has slalom gates in its
// design, every course gate within a road's half width of the path, and the
// course's first gate ahead of the grid, close and near straight on, so that
// the player sees it before the start.
TEST_F(SampleCoursesTest, EverySlalomEventHasItsGatesOnTheRoadTheFirstInSightOfTheGrid) {
    int slaloms = 0;
    for (const gaEventInfo* event : namedEvents()) {
        const std::string name = event->eventName.c_str();
        const std::string title = englishText(name), brief = englishText(name + "_brief");
        if (lower(title + " " + brief).find("slalom") == std::string::npos) continue;
        ++slaloms;
        const std::vector<sceneEntity> all = designEntities(event->design.c_str());
        const size_t gates = size_t(std::count_if(all.begin(), all.end(), isSlalomGate));
        EXPECT_GE(gates, 3u) << name << " (" << title << ") on " << event->design.c_str() << ": no slalom course";
        const auto grid = std::find_if(all.begin(), all.end(), [](const sceneEntity& e) { return e.type == "StartingGrid"; });
        ASSERT_NE(grid, all.end()) << name << ": no grid";
        const float pi = 3.14159265f, fx = std::sin(grid->yaw * pi / 180.0f), fz = std::cos(grid->yaw * pi / 180.0f);
        float nearestAhead = 1e9f, nearestAngle = 180.0f;
        for (const sceneEntity& g : all) {
            if (g.type != "SlalomCourse") continue;
            EXPECT_LT(distanceToPath(all, g.x, g.z), 6.0f) << name << ": gate " << g.name << " off the road";
            const float dx = g.x - grid->x, dz = g.z - grid->z, ahead = dx * fx + dz * fz;
            if (ahead > 0 && ahead < nearestAhead) {
                nearestAhead = ahead;
                nearestAngle = std::fabs(std::atan2(dx * fz - dz * fx, ahead)) * 180.0f / pi;
            }
        }
        EXPECT_LT(nearestAhead, 80.0f) << name << ": the first gate is out of sight of the grid";
        EXPECT_LT(nearestAngle, 15.0f) << name << ": the first gate is not ahead of the grid";
    }
    EXPECT_GE(slaloms, 26);
}

// Each kind of title names one event type and asks its design for the
// triggers that kind is run by.
TEST_F(SampleCoursesTest, EveryEventsTitleKindMatchesItsTypeAndItsDesignsTriggers) {
    const struct {
        const char* word;
        std::set<int32_t> types;
        std::vector<const char*> triggers;
    } kinds[] = {
        {"Time Trial", {30}, {"Checkpoint", "FinishLine"}},
        {"Drag", {14}, {"DragRaceEnd"}},
        {"Cone Slalom", {1}, {"SlalomCourse", "FinishLine"}},
        {"Slalom Sprint", {3}, {"SlalomCourse", "FinishLine"}},
        {"Speed Gate", {11}, {"GateSpeedCheck"}},
        {"Gate Race", {17}, {"Gate"}},
        {"Top Speed", {0}, {}},
        {"Crash Course", {7}, {"DamageCar", "FinishLine"}},
        {"Ghost Driver", {22}, {"Checkpoint", "FinishLine"}},
    };
    std::set<std::string> kindsSeen;
    for (const gaEventInfo* event : namedEvents()) {
        const std::string name = event->eventName.c_str(), title = englishText(name);
        for (const auto& kind : kinds) {
            if (title.find(kind.word) == std::string::npos) continue;
            kindsSeen.insert(kind.word);
            EXPECT_EQ(1u, kind.types.count(event->eventType()))
                << name << " (" << title << ") has event type " << event->eventType();
            const std::vector<sceneEntity> all = designEntities(event->design.c_str());
            for (const char* trigger : kind.triggers)
                EXPECT_GE(countOf(all, trigger), 1u)
                    << name << " (" << title << ") on " << event->design.c_str() << ": no " << trigger;
        }
    }
    for (const char* kind : {"Time Trial", "Drag", "Cone Slalom", "Slalom Sprint", "Top Speed", "Crash Course", "Ghost Driver"})
        EXPECT_EQ(1u, kindsSeen.count(kind)) << kind;
}

// A top-speed run shows no race clock (its HUD has the top-speed panel and no
// timer), so its briefing tells the player how long the run lasts instead of
// pointing at a clock that is not there.
TEST_F(SampleCoursesTest, ATopSpeedBriefingSaysHowLongTheRunLasts) {
    int runs = 0;
    for (const gaEventInfo* event : namedEvents()) {
        if (event->eventType() != 0) continue;
        ++runs;
        const std::string name = event->eventName.c_str(), brief = englishText(name + "_brief");
        const std::string seconds = std::to_string(int(event->time)) + " seconds";
        EXPECT_NE(std::string::npos, brief.find(seconds)) << name << ": \"" << brief << "\" lacks " << seconds;
        EXPECT_EQ(std::string::npos, lower(brief).find("time is up")) << name << ": " << brief;
    }
    EXPECT_GE(runs, 1);
}

// Every design an event names has its scene, and a slalom design's course
// runs in one lap: a straight course with laps to run again could never end
// at its finish line.
TEST_F(SampleCoursesTest, EveryDesignExistsAndAStraightSlalomRunsOneLap) {
    for (const gaProgression::Group& g : progression->groups)
        for (const gaEventInfo& event : g.events) {
            const std::string design = event.design.c_str();
            const std::vector<sceneEntity> all = readScene(design);
            EXPECT_FALSE(all.empty()) << event.eventName.c_str() << ": design " << design << " has no scene";
            if (countOf(all, "SlalomCourse") == 0) continue;
            const bool loops = std::any_of(all.begin(), all.end(), [](const sceneEntity& e) {
                return e.type == "EnemyPathNode" && e.nextNode == 0;
            });
            if (!loops) EXPECT_EQ(1, event.laps) << event.eventName.c_str() << " on " << design;
        }
}

// The points of each prop kind in data/config/props.lua ("kind = { ... Points = n").
std::map<std::string, int> propPoints() {
    std::map<std::string, int> points;
    std::istringstream in(sourceText("data/config/props.lua"));
    for (std::string line; std::getline(in, line);) {
        std::istringstream words(line);
        std::string kind, eq;
        if (!(words >> kind >> eq) || eq != "=") continue;
        const size_t at = line.find("Points = ");
        if (at != std::string::npos) points[kind] = std::atoi(line.c_str() + at + 9);
    }
    return points;
}

// The message types the real reader enables for an event from data/config/hud_messages.lua.
class eventMessages {
public:
    eventMessages() {
        const std::string source = sourceText("data/config/hud_messages.lua");
        elScriptContext::initPool();
        elSSP<elScriptContext> context = elScriptContext::create(elResource(""));
        groups = gaMsgGroupManager::create();
        EXPECT_TRUE(context->runChunk(source.data(), source.size(), "hud_messages"));
        groups->loadFrom(context->getGlobal("MsgGroups"));
    }
    ~eventMessages() { gaMsgGroupManager::destroy(); }
    bool scores(const std::string& event, int32_t message) {
        std::fill(std::begin(groups->enabled), std::end(groups->enabled), uint8_t(0));
        groups->enableForEvent(event.c_str());
        return groups->isEnabled(message);
    }
    gaMsgGroupManager* groups = nullptr;
};

// A crash course scores what its player wrecks: its road carries things worth
// points, enough of them for its first goal, the nearest in sight of the grid,
// and its event scores their smash messages.
TEST_F(SampleCoursesTest, EveryCrashCourseHasThingsToWreckOnItsRoadWorthItsFirstGoal) {
    const std::map<std::string, int> points = propPoints();
    ASSERT_GT(points.count("crate"), 0u);
    eventMessages messages;
    int courses = 0;
    for (const gaEventInfo* event : namedEvents()) {
        if (event->eventType() != 7) continue;
        ++courses;
        const std::string name = event->eventName.c_str();
        const std::vector<sceneEntity> all = designEntities(event->design.c_str());
        const auto grid = std::find_if(all.begin(), all.end(), [](const sceneEntity& e) { return e.type == "StartingGrid"; });
        ASSERT_NE(grid, all.end()) << name;
        int onRoad = 0;
        float nearest = 1e9f;
        for (const sceneEntity& e : all) {
            if (e.type != "Prop" || points.count(e.kind) == 0 || points.at(e.kind) <= 0) continue;
            if (distanceToPath(all, e.x, e.z) > 4.0f) continue;
            onRoad += points.at(e.kind);
            nearest = std::min(nearest, std::hypot(e.x - grid->x, e.z - grid->z));
        }
        float bronze = 1e9f;
        for (const gaEventGoal& goal : event->goals)
            if (goal.type >= 0) bronze = std::min(bronze, goal.value);
        EXPECT_GE(float(onRoad), 2.0f * bronze) << name << " on " << event->design.c_str();
        EXPECT_LT(nearest, 60.0f) << name << ": nothing to wreck in sight of the grid";
        EXPECT_TRUE(messages.scores(name, 67)) << name << ": smashes score nothing";
        EXPECT_TRUE(messages.scores(name, 66)) << name << ": crashes score nothing";
    }
    EXPECT_GE(courses, 12);
}

// A ghost driver races a ghost: the event asks for one, its file is built,
// reads back, drives the race's laps and starts on the design's grid facing
// along it, and the event scores the message for following it.
TEST_F(SampleCoursesTest, EveryGhostDriverRacesAGhostStartingOnItsGrid) {
    const char* binary = std::getenv("PELMAR_BINARY_DIR");
    ASSERT_NE(nullptr, binary);
    eventMessages messages;
    int drivers = 0;
    for (const gaEventInfo* event : namedEvents()) {
        if (event->eventType() != 22) continue;
        ++drivers;
        const std::string name = event->eventName.c_str();
        EXPECT_GE(int(event->opponents), 1) << name << ": no ghost in the race";
        EXPECT_TRUE(messages.scores(name, 97)) << name << ": following the ghost scores nothing";
        std::string path;
        ASSERT_TRUE(ghostFilePath(name.c_str(), 0, path));
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen((std::string(binary) + "/data-stage/level0/" + path).c_str(), "rb")) {
            uint8_t buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        gaGhost ghost;
        ASSERT_TRUE(ghost.loadFileBytes(bytes.data(), bytes.size())) << name << ": " << path;
        EXPECT_GT(ghost.duration, 20.0f) << name << ": the ghost drives its course";
        EXPECT_EQ(event->laps, ghost.lapCount) << name << ": the ghost drives as many laps as the race";
        const gaGhostCarState& first = ghost.peekFirstFrame();
        const std::vector<sceneEntity> all = designEntities(event->design.c_str());
        const auto grid = std::find_if(all.begin(), all.end(), [](const sceneEntity& e) { return e.type == "StartingGrid"; });
        ASSERT_NE(grid, all.end()) << name;
        EXPECT_LT(std::hypot(first.position.x - grid->x, first.position.z - grid->z), 3.0f) << name;
        const float pi = 3.14159265f;
        EXPECT_GT(first.rows[2].x * std::sin(grid->yaw * pi / 180.0f) + first.rows[2].z * std::cos(grid->yaw * pi / 180.0f),
                  0.9f)
            << name << ": the ghost faces along the grid";
    }
    EXPECT_GE(drivers, 14);
}

// A ghost driver scores at most 100 points a judgement, one judgement every
// 3 s while its ghost drives. A car left on the grid is near the ghost at the
// first judgement only (the ghost then drives away, and once its lap is over
// it scores nothing), so the bronze goal asks for at least three perfect
// judgements; the gold goal asks for a lap kept close, short of every
// judgement perfect. The time limit leaves a car that follows the ghost its
// lap and ends the run soon after the ghost's lap, when nothing more can be
// scored; the combo banks a while after the last score.
TEST_F(SampleCoursesTest, EveryGhostDriversGoalsAndTimeFitItsGhostsLap) {
    const char* binary = std::getenv("PELMAR_BINARY_DIR");
    ASSERT_NE(nullptr, binary);
    int drivers = 0;
    for (const gaEventInfo* event : namedEvents()) {
        if (event->eventType() != 22) continue;
        ++drivers;
        const std::string name = event->eventName.c_str();
        std::string path;
        ASSERT_TRUE(ghostFilePath(name.c_str(), 0, path));
        std::vector<uint8_t> bytes;
        if (FILE* f = std::fopen((std::string(binary) + "/data-stage/level0/" + path).c_str(), "rb")) {
            uint8_t buffer[4096];
            for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.insert(bytes.end(), buffer, buffer + n);
            std::fclose(f);
        }
        gaGhost ghost;
        ASSERT_TRUE(ghost.loadFileBytes(bytes.data(), bytes.size())) << name << ": " << path;
        const float judgements = std::floor(ghost.duration / 3.0f);
        float bronze = 1e9f, gold = 0.0f;
        for (const gaEventGoal& goal : event->goals) {
            if (goal.type < 0) continue;
            bronze = std::min(bronze, goal.value);
            gold = std::max(gold, goal.value);
        }
        EXPECT_GE(bronze, 300.0f) << name << ": a car left on the grid meets the bronze goal";
        EXPECT_LE(gold, 0.8f * 100.0f * judgements) << name << ": the gold goal asks for nearly every judgement perfect";
        EXPECT_GE(event->time, ghost.duration + 5.0f) << name << ": no time to finish the lap behind the ghost";
        EXPECT_LE(event->time, ghost.duration + 15.0f) << name << ": the run goes on long after the ghost's lap";
        EXPECT_GT(event->chainDurationTime, 0.0f) << name << ": the ghost points are never banked before the end";
    }
    EXPECT_GE(drivers, 14);
}

}  // namespace samplecourses
