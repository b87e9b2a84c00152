/*
 * On the first update after each enter, the start menu picks one route. On the title's first entry
 * ever, a valid PELMAR_START_STATE sends it to that developer state. Otherwise a PELMAR_EVENT
 * value of "hub:<colour>" sets up and loads that hub, and any other value (or the default event)
 * is selected in the career. Leaving the menu copies the online achievements into the save's
 * stats.
 */
#include "game/flow/states/startmenu.h"

#include <cstdio>
#include <cstdlib>

#include <cstring>

#include "engine/core/names/token.h"
#include "game/flow/event/eventsetup.h"
#include "game/flow/loader.h"
#include "game/flow/statemanager.h"
#include "game/online/achievementmanager.h"
#include "game/save/loadsavescreen.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

const char* gaStartMenu::chosenEvent() {
    // An empty value counts as unset, so the default event is used.
    const char* name = std::getenv("PELMAR_EVENT");
    return name && *name ? name : kDefaultEvent;
}

int32_t gaStartMenu::chosenStartState() {
    const char* text = std::getenv("PELMAR_START_STATE");
    if (!text || !*text) return kStateNone;
    char* end = nullptr;
    const long id = std::strtol(text, &end, 10);
    // strtol skips leading spaces and accepts a sign, so the first character is checked
    // separately. For example, "12" passes, while " 12", "-3" and "12x" fail. An out-of-range
    // value is clamped by strtol and so matches neither id.
    const bool digitsOnly = text[0] >= '0' && text[0] <= '9' && *end == '\0';
    // Only the debug launch menu and the vehicle test are accepted. Every other value is traced to
    // stderr and ignored.
    if (digitsOnly && (id == kStateDebugLaunch || id == kStateVehicleTest)) return static_cast<int32_t>(id);
    std::fprintf(stderr, "pelmar: PELMAR_START_STATE \"%s\" is not a start state (%d or %d); ignored\n", text,
                 int(kStateDebugLaunch), int(kStateVehicleTest));
    return kStateNone;
}

void gaStartMenu::update() {
    if (started) return;
    started = 1;
    // The title's first entry, after the save check, may go to a developer state.
    if (!startSwitchTaken) {
        // The switch is marked as taken before the check, so even when no start state is named,
        // later entries to the title skip this block.
        startSwitchTaken = true;
        const int32_t startState = chosenStartState();
        gaStateManager* states = gaStateManager::instance();
        if (startState != kStateNone && states) {
            if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: start state %d\n", int(startState));
            states->requestState(startState);
            return;
        }
    }
    const char* name = chosenEvent();
    // With "hub:blue", the first four characters match the prefix and startHub receives "blue".
    if (std::strncmp(name, kHubPrefix, std::strlen(kHubPrefix)) == 0) {
        startHub(name + std::strlen(kHubPrefix));
        return;
    }
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: event %s\n", name);
    gaProgression* progression = gaProgression::instance();
    // A missing progression or an unknown event only prints a message. Because started is already
    // set, nothing more happens until the menu is entered again.
    if (!progression || !progression->selectEvent(elName(name), true, true))
        std::fprintf(stderr, "pelmar: no event named \"%s\" in the career\n", name);
}

int32_t gaStartMenu::hubColour(const char* colour) {
    // The index is the driver colour: green 0, blue 1, yellow 2, red 3. The comparison is
    // case-sensitive, and a null name returns -1.
    static const char* const kColours[4] = {"green", "blue", "yellow", "red"};
    for (int32_t i = 0; colour && i < 4; ++i)
        if (std::strcmp(colour, kColours[i]) == 0) return i;
    return -1;
}

void gaStartMenu::startHub(const char* colourName) {
    const int32_t colour = hubColour(colourName);
    if (colour < 0) {
        std::fprintf(stderr, "pelmar: PELMAR_EVENT hub colour \"%s\" is not green, blue, yellow or red\n", colourName);
        return;
    }
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: hub %s\n", colourName);
    gaEventSetup* setup = gaEventSetup::instance();
    if (!setup) return;
    // The driver colour is stored before setupHub, so a later unlock screen returns to this
    // colour's hub.
    setup->driverColour = colour;
    setup->setupHub(colour);
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    // The load/save state saves the profile if it has changed, then loads the in-game data and
    // enters the hub.
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}

void gaStartMenu::exit(int32_t) {
    gaAchievementManager* achievements = gaAchievementManager::instance();
    gaSaveGame* save = gaSaveGame::instance();
    // If either singleton is absent, nothing is copied.
    if (achievements && save) achievements->syncFromService(save->stats);
}
