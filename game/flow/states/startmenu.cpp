#include "game/flow/states/startmenu.h"

#include <cstdio>
#include <cstdlib>

#include "engine/core/names/token.h"
#include "game/flow/statemanager.h"
#include "game/online/achievementmanager.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

const char* gaStartMenu::chosenEvent() {
    const char* name = std::getenv("PELMAR_EVENT");
    return name && *name ? name : kDefaultEvent;
}

void gaStartMenu::update() {
    if (started) return;
    started = 1;
    const char* name = chosenEvent();
    if (gaStateManager::traceChanges) std::fprintf(stderr, "pelmar: event %s\n", name);
    gaProgression* progression = gaProgression::instance();
    if (!progression || !progression->selectEvent(elName(name), true, true))
        std::fprintf(stderr, "pelmar: no event named \"%s\" in the career\n", name);
}

void gaStartMenu::exit(int32_t) {
    gaAchievementManager* achievements = gaAchievementManager::instance();
    gaSaveGame* save = gaSaveGame::instance();
    if (achievements && save) achievements->syncFromService(save->stats);
}
