// What the career department's tests stand on: the menu world (UI manager
// with fonts and the sprite table, input and sound doubles, a 1280 x 720
// device that records the resources asked for and answers the department's
// node model), a string table, the profile, the achievement manager and the
// audio manager; one step runs the department as the hub does.
#pragma once

#include <cstring>
#include <string>
#include <vector>

#include "engine/ui/stringmanager.h"
#include "game/audio/audiomanager.h"
#include "game/base/steptime.h"
#include "game/hub/career/careerachievements.h"
#include "game/hub/career/careerdept.h"
#include "game/hub/career/careerstats.h"
#include "game/online/achievementmanager.h"
#include "game/save/savegame.h"
#include "support/flowworld.h"
#include "tests/game/menus/menuworld.h"
#include "tools/stringtable/stringtablewriter.h"

class careerDevice : public menuDevice {
public:
    using menuDevice::menuDevice;
    void loadModel(const elModelResource& token, bool) override { models.push_back(token); }
    void loadAnimation(const elAnimationResource& token, bool) override { animations.push_back(token); }
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        if (!(token == elModelResource(gaCareerDept::kNodeModel))) return;
        elModelNodeEntry other;
        other.name = "other_node";
        other.transform.setTranslation(elVec3(9.0f, 9.0f, 9.0f));
        out.push_back(other);
        elModelNodeEntry display;
        display.name = "Career_Display_NODE";
        display.transform.setTranslation(elVec3(1.0f, 2.0f, 3.0f));
        out.push_back(display);
    }
    std::vector<elModelResource> models;
    std::vector<elAnimationResource> animations;
};

inline const char* const kCareerStrings = R"(
key careerDeptTitle 0
gb CAREER
key achievementsOption 0
gb ACHIEVEMENTS
key statsOption 0
gb STATISTICS
key AchievementsCompleted 0
gb %d of %d done
key StatisticTimeFormat 0
gb %d|%d
key StatisticTimeFormat_MM_SS 0
gb %d|%.1f
key STAT_NoFavorite 0
gb none
key HUD_Feet 0
gb ft
key HUD_Meters 0
gb m
key MPHUpper 0
gb MPH
key KPHUpper 0
gb KPH
key PTSUpper 0
gb PTS
key DRIVER_Green 0
gb Green
key DRIVER_Blue 0
gb Blue
key STAT_TotalTime 0
gb Total time
key ach_name_whatisthis 0
gb What Is This?
key ach_name_provedyourworth 0
gb Proved Your Worth
)";

struct careerWorld {
    flowWorld flow;
    menuWorld ui;
    careerDevice device{1280.0f, 720.0f};
    gaSaveGame* save = nullptr;
    gaAchievementManager* achievements = nullptr;

    explicit careerWorld(const std::string& extraStrings = "") {
        stringTable table;
        std::string error;
        parseStringSource(std::string(kCareerStrings) + extraStrings, "fixture", table, error);
        flow.files.add("strings/tokens.dat", writeTokensDat(table));
        for (uint32_t g = 0; g < table.groupNames.size(); ++g)
            for (const std::string& language : table.languages)
                flow.files.add("strings/" + table.groupNames[g] + "/" + language + ".str",
                               writeGroupFile(table, g, language));
        elStringManager* strings = elStringManager::createInstance();
        strings->loadTokens(0xFFFFFFFFu, kLanguageGb);
        strings->loadGroups(1u, kLanguageGb);
        save = gaSaveGame::create();
        achievements = gaAchievementManager::create();
        gaAudioManager::create();
        stepTimeScaled = stepTimeUnscaled = 1.0f / 60.0f;
    }
    ~careerWorld() { elStringManager::destroyInstance(); }

    // One frame with these pad buttons held and this stick.
    void press(unsigned buttons, float stickY = 0.0f) {
        ui.input.step();
        ui.pad().buttons = buttons;
        ui.pad().stick = elVec2(0.0f, stickY);
    }
};

// The department as the hub opens it: built, activated, shown.
struct openDept {
    careerWorld& world;
    gaCareerDept dept;
    explicit openDept(careerWorld& w) : world(w) {
        dept.init(false);
        dept.build();
        dept.setActive(true);
        dept.setVisible(true);
        dept.setPromptTexts("selectButtonText", "AM_ExitBtn");
        dept.savePromptPositions();
    }
    ~openDept() {
        dept.release();
        dept.shutdown();
    }
    // One hub frame: input, then update.
    void frame(unsigned buttons = 0, float stickY = 0.0f) {
        world.press(buttons, stickY);
        dept.handleInput();
        dept.update();
    }
    // Frames until the phase is 0 (at most n); the phases seen in order.
    std::vector<int32_t> settle(int n = 400) {
        std::vector<int32_t> seen{dept.phase};
        for (int i = 0; i < n && (dept.phase != 0 || !dept.controller.tweens.empty()); ++i) {
            frame();
            if (seen.back() != dept.phase) seen.push_back(dept.phase);
        }
        return seen;
    }
    // Frames until the open page is idle and taking input.
    void settlePage(int n = 400) {
        for (int i = 0; i < n; ++i) {
            gaCareerSubMenu* page = dept.openSubMenu();
            if (dept.phase == 0 && page && page->state == gaCareerSubMenu::kOpen && page->controller.tweens.empty() &&
                dept.controller.tweens.empty())
                return;
            frame();
        }
    }
};
