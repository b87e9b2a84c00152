// The profile's side of the event records: an event's progress in the save's
// progression chunk, and the hub's set-up from the profile's chosen vehicle and
// hub stage. The records and the set-up live on the ground floor; what they
// read of the profile is the save model's, so it is defined here.
#include <cstdio>

#include "game/base/event/eventinfo.h"
#include "game/base/event/eventsetup.h"
#include "game/save/progression.h"
#include "game/save/savegame.h"

namespace {
gaSaveGameChunkProgression::EventRecord* recordOf(int32_t index) {
    gaSaveGame* save = gaSaveGame::instance();
    if (!save || !save->progression || index < 0 ||
        static_cast<size_t>(index) >= save->progression->eventRecords.size())
        return nullptr;
    return &save->progression->eventRecords[static_cast<size_t>(index)];
}
}  // namespace

void gaEventInfo::setProgressState(int32_t state) const {
    gaSaveGameChunkProgression::EventRecord* record = recordOf(eventIndex);
    if (!record) return;
    if (record->state() == static_cast<uint32_t>(state & 0x0F)) return;
    record->setState(static_cast<uint32_t>(state));
    gaSaveGame::instance()->progression->dirty = 1;
}

int32_t gaEventInfo::getProgressState() const {
    const gaSaveGameChunkProgression::EventRecord* record = recordOf(eventIndex);
    return record ? static_cast<int32_t>(record->state()) : 0;
}

int32_t gaEventInfo::getProgressionGrade() const {
    const gaSaveGameChunkProgression::EventRecord* record = recordOf(eventIndex);
    return record ? static_cast<int32_t>(record->grade()) : 0;
}

void gaEventInfo::raiseProgressionGrade(int32_t grade) const {
    gaSaveGameChunkProgression::EventRecord* record = recordOf(eventIndex);
    if (!record) return;
    if (static_cast<int32_t>(record->grade()) >= grade) return;
    record->setGrade(static_cast<uint32_t>(grade));
    gaSaveGame::instance()->progression->dirty = 1;
}

float gaEventInfo::getProgressionBest() const {
    const gaSaveGameChunkProgression::EventRecord* record = recordOf(eventIndex);
    return record ? record->bestValue : 0.0f;
}

void gaEventSetup::setupHub(int32_t colour) {
    reset();
    hubFlag = 1;
    mode = 0;
    levelName = "hub_s1";
    startType = 0;
    timeLimit = 120.0f;
    lapCount = 99;
    gaSaveGame* save = gaSaveGame::instance();
    const int32_t c = colour >= 0 && colour < 4 ? colour : 0;
    int32_t index = save ? save->settings.chosenVehicle[c] : 0;
    if (index < 0 || index > 5) index = 0;
    const elName vehicle(kHubVehicles[c][index]);
    driverColour = colour;
    const int32_t stage = getHubStage();
    if (stage > 0) {
        char level[8];
        std::snprintf(level, sizeof level, "hub_s%d", stage + 1);
        levelName = level;
    }
    trackName = "hub";
    event.vehicle = vehicle;
    event.vehicleParam = vehicle;
    event.respawnAllowed = 1;
    addLocalPlayer(gaVehicleChoice{vehicle, 0, 0});
}
