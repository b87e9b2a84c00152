/*
 * Default readings taken from the game's singletons; each returns 0 or false when its source is
 * missing. get hands out the installed readings when one is set, and otherwise a file-level
 * default object.
 */
#include "game/hud/meters/meterreadings.h"

#include "game/base/event/eventsetup.h"
#include "game/players/playerbase.h"
#include "game/players/playerlist.h"
#include "game/base/raceclocks.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"

namespace {

gaHUDMeterReadings g_game;
gaHUDMeterReadings* g_installed = nullptr;

// Matches the player's index field, not its place in the list; null entries are skipped.
gaPlayerBase* playerOf(int32_t index) {
    gaPlayerList* list = gaPlayerList::instance();
    if (!list) return nullptr;
    for (gaPlayerBase* p : list->allPlayers)
        if (p && p->index == index) return p;
    return nullptr;
}

}  // namespace

gaHUDMeterReadings& gaHUDMeterReadings::get() { return g_installed ? *g_installed : g_game; }
// Installing null sends get back to the default readings.
void gaHUDMeterReadings::install(gaHUDMeterReadings* readings) { g_installed = readings; }

float gaHUDMeterReadings::speed(int32_t player) {
    gaPlayerBase* p = playerOf(player);
    return p ? p->speed() : 0.0f;
}

bool gaHUDMeterReadings::imperialUnits() {
    gaSaveGame* save = gaSaveGame::instance();
    return save && save->settings.imperialUnits;
}

float gaHUDMeterReadings::tyreHeat(int32_t player) {
    gaPlayerBase* p = playerOf(player);
    return p ? p->burnoutMeter : 0.0f;
}

int32_t gaHUDMeterReadings::tokens(int32_t player) {
    gaDataTracker* tracker = gaDataTracker::instance();
    gaRaceStats* s = tracker ? tracker->getPlayerStats(player) : nullptr;
    return s ? s->tokenPickups : 0;
}

float gaHUDMeterReadings::wheelieScore() { return raceWheelieScore; }

float gaHUDMeterReadings::wheelieGoal() {
    gaEventSetup* setup = gaEventSetup::instance();
    // The first goal of the current event.
    return setup ? setup->event.goals[0].value : 0.0f;
}

float gaHUDMeterReadings::raceClock() { return ::raceClock; }

void gaHUDMeterReadings::clearSecondaryClock() { raceClock2 = 0.0f; }
