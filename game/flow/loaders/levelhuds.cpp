/*
 * Answers the HUD items' questions about the running level through one static GameHUDSources
 * object, and manages the lifetime of the single HUD manager. gaLevelHudsCreate installs those
 * sources and makes the manager from the event set-up, the hot-seat state, the save's
 * vertical-split setting and the UI screen size. gaLevelHudsBuild later hands the manager the
 * local players, placed by their local slot. gaLevelHudsDestroy releases and deletes the manager
 * and uninstalls the sources. Each source method falls back to a fixed default when the singleton
 * it reads is absent.
 */
#include "game/flow/loaders/levelhuds.h"

#include <algorithm>

#include "engine/ui/uimanager.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/camera/cameraset.h"
#include "game/base/event/eventsetup.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/hud/hudmanager.h"
#include "game/hud/hudsources.h"
#include "game/players/playerlist.h"
#include "game/players/playerlocal.h"
#include "game/base/raceclocks.h"
#include "game/save/savegame.h"
#include "game/stats/datatracker.h"
#include "game/stats/racestats.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Event type whose distance statistic is goalDistance taken as it is, with no unit conversion.
constexpr int32_t kDragRaceType = 14;
// Metres-to-feet factor: 100 m driven is reported as about 328 ft.
constexpr float kFeetPerMetre = 3.2808399f;

// What the HUD items read of the game while a level runs.
class GameHUDSources final : public gaHUDSources {
public:
    int32_t eventType() const override {
        const gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->eventType() : -1;
    }
    gaEventGoal goal(int32_t tier) const override {
        const gaEventSetup* setup = gaEventSetup::instance();
        // Only tiers 0 to 2 index the goal table; any other tier, or no set-up, gives a
        // default-constructed goal.
        return setup && tier >= 0 && tier < 3 ? setup->event.goals[tier] : gaEventGoal();
    }
    int32_t driverColour() const override {
        const gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->driverColour : 0;
    }
    int32_t lapCount() const override {
        const gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->lapCount : 1;
    }
    int32_t iconOverride() const override {
        const gaEventSetup* setup = gaEventSetup::instance();
        return setup ? setup->event.hudIcon : -1;
    }
    bool imperial() const override {
        const gaSaveGame* save = gaSaveGame::instance();
        // With no save loaded, units count as imperial.
        return !save || save->settings.imperialUnits != 0;
    }
    float raceClock() const override { return ::raceClock; }
    float countdownClock() const override { return ::countdownClock; }
    // Fails when there is no tracker or no record for the player; on success out is reset first,
    // so fields not set below keep their defaults.
    bool stats(int32_t playerId, gaHUDStats& out) const override {
        gaDataTracker* tracker = gaDataTracker::instance();
        const gaRaceStats* record = tracker ? tracker->getPlayerStats(playerId) : nullptr;
        if (!record) return false;
        out = gaHUDStats();
        out.pointsTotal = record->banked;
        // The message count and the counter both read the same tally, entry 3.
        out.messageCount = record->tallies[3].count;
        out.counter = record->tallies[3].count;
        // The HUD's distance statistic is in feet: in the drag race the distance
        // still to go, elsewhere the distance driven.
        out.distance = eventType() == kDragRaceType ? record->goalDistance : record->distance * kFeetPerMetre;
        out.speedCheckTotal = record->speedCheckTotal;
        return true;
    }
    int32_t localPlayerId(int32_t localIndex) const override {
        // Looks the player up by its localIndex field, not by its position in the list.
        const gaPlayerBase* p = local(localIndex);
        return p ? p->index : -1;
    }
    int32_t localPlayerRank(int32_t localIndex) const override {
        const gaPlayerBase* p = local(localIndex);
        return p ? p->rank : 0;
    }
    int32_t localPlayerLap(int32_t localIndex) const override {
        const gaPlayerBase* p = local(localIndex);
        return p ? p->trackerLap : -1;
    }
    float localPlayerSpeed(int32_t localIndex) const override {
        const gaPlayerBase* p = local(localIndex);
        return p ? p->speed() : 0.0f;
    }
    int32_t localPlayerCount() const override {
        const gaPlayerList* list = gaPlayerList::instance();
        return list ? int32_t(list->localPlayers.size()) : 0;
    }
    int32_t vehicleResetCount(int32_t localIndex) const override {
        const gaPlayerBase* p = local(localIndex);
        const gaVehiclePhys* v = p ? p->getVehicle() : nullptr;
        return v ? v->m_resetCount : 0;
    }
    bool cameraShake(int32_t localIndex, elVec3& out) const override {
        gaCameraSet* cameras = gaCameraSet::instance();
        // Fails for a slot outside the controller array, a missing controller, or a controller
        // whose currentId is 0; a controller without a current camera still succeeds with a zero
        // offset.
        if (!cameras || localIndex < 0 || localIndex >= gaCameraSet::kMaxControllers) return false;
        gaCameraController* controller = cameras->controllers[localIndex];
        if (!controller || controller->currentId == 0) return false;
        gaCamera* camera = controller->getCurrentCamera();
        out = elVec3();
        if (camera) camera->getShakeOffset(out);
        return true;
    }
    int32_t debugCameraMode() const override {
        const gaCameraSet* cameras = gaCameraSet::instance();
        return cameras ? cameras->debugCameraMode : 0;
    }
    int32_t playerCount() const override {
        const gaPlayerList* list = gaPlayerList::instance();
        return list ? int32_t(list->allPlayers.size()) : 0;
    }
    // Counts only non-null players flagged visible, whereas playerCount counts every entry of the
    // list.
    int32_t visiblePlayerCount() const override {
        const gaPlayerList* list = gaPlayerList::instance();
        int32_t n = 0;
        if (list)
            for (const gaPlayerBase* p : list->allPlayers) n += p && p->visible ? 1 : 0;
        return n;
    }

private:
    // Linear search returning the first local player with the matching slot, or null when none has
    // it.
    static const gaPlayerBase* local(int32_t localIndex) {
        const gaPlayerList* list = gaPlayerList::instance();
        if (!list) return nullptr;
        for (const gaPlayerLocal* p : list->localPlayers)
            if (p && p->localIndex == localIndex) return p;
        return nullptr;
    }
};

// One instance for the whole program; gaHUDSources::install receives its address on create and
// null on destroy.
const GameHUDSources g_sources;

}  // namespace

gaHUDManager* gaLevelHudsCreate() {
    // A manager that already exists is returned as is, so a second call neither rebuilds it nor
    // reinstalls the sources.
    if (gaHUDManager::s_instance) return gaHUDManager::s_instance;
    const gaEventSetup* setup = gaEventSetup::instance();
    gaHUDEventInfo event;
    event.mode = setup ? setup->mode : -1;
    event.eventType = setup ? setup->eventType() : -1;
    const gaHotSeatMultiplayerManager* hotSeat = gaHotSeatMultiplayerManager::instance();
    event.hotSeat = hotSeat && hotSeat->active;
    const gaSaveGame* save = gaSaveGame::instance();
    const bool sideBySide = save && save->settings.splitScreenVertical;
    // Without a set-up there is one HUD, and the mode and event type are -1.
    const int32_t count = setup ? setup->countLocalPlayers() : 1;
    gaHUDSources::install(&g_sources);
    gaHUDManager::s_instance = new gaHUDManager(count, getUIScreenSize(), sideBySide, event);
    return gaHUDManager::s_instance;
}

void gaLevelHudsBuild() {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return;
    // Players are placed by local slot, and slots outside 0 to kMaxHuds-1 are skipped. count is
    // the highest slot plus one, so with slots 0 and 2 it is 3 and players[1] stays null.
    gaPlayerBase* players[gaHUDManager::kMaxHuds] = {};
    int32_t count = 0;
    if (const gaPlayerList* list = gaPlayerList::instance()) {
        for (gaPlayerLocal* p : list->localPlayers) {
            if (!p || p->localIndex < 0 || p->localIndex >= gaHUDManager::kMaxHuds) continue;
            players[p->localIndex] = p;
            count = std::max(count, p->localIndex + 1);
        }
    }
    huds->build(players, count);
}

void gaLevelHudsDestroy() {
    gaHUDManager* huds = gaHUDManager::instance();
    if (!huds) return;
    // Released before it is deleted; the instance pointer is then cleared so that a later create
    // makes a fresh manager, and the sources are uninstalled last.
    huds->release();
    delete huds;
    gaHUDManager::s_instance = nullptr;
    gaHUDSources::install(nullptr);
}
