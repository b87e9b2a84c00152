/*
 * On the first update after each enter, the unlock screen collects the newly opened unlocks and
 * commits the race's statistics to the career. It then sets up the hub for the driver colour and
 * asks the load/save state to save and load the hub.
 */
#include "game/flow/states/unlockscreen.h"

#include <cstdio>

#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/loader.h"
#include "game/base/statemanager.h"
#include "game/menus/loading/loadsavescreen.h"
#include "game/base/raceclocks.h"
#include "game/save/progression.h"
#include "game/stats/datatracker.h"

void gaUnlockScreen::update() {
    if (started) return;
    started = 1;
    // The list is cleared first, so it holds only what this visit found.
    unlocked.clear();
    if (gaProgression* progression = gaProgression::instance()) progression->collectNewUnlocks(unlocked);
    if (gaStateManager::traceChanges)
        for (const elName& name : unlocked) std::fprintf(stderr, "pelmar: unlocked %s\n", name.c_str());
    gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    if (!(hotSeat && hotSeat->active))
        if (gaDataTracker* tracker = gaDataTracker::instance()) {
            // This is skipped while hot seat is active. Otherwise the stats are reset after the
            // commit so the next race starts from zero.
            tracker->commitCareerStats(::raceClock);
            tracker->stats.reset();
        }
    // An event started without a driver colour (a developer start) returns to
    // the first colour's hub.
    if (gaEventSetup* setup = gaEventSetup::instance()) {
        // A driverColour of -1 (or anything outside 0..3) falls back to 0, the green hub.
        const int32_t colour = setup->driverColour >= 0 && setup->driverColour < 4 ? setup->driverColour : 0;
        setup->setupHub(colour);
    }
    gaStateManager* states = gaStateManager::instance();
    auto* screen = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    if (screen) screen->request(gaLoadSaveScreen::kSaveWhenDirty, gaLoader::kInGame, kStateHub, true, true);
}
