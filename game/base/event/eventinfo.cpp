#include "game/base/event/eventinfo.h"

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

void gaEventInfo::reset() {
    groupName.reset();
    eventName.reset();
    vehicle.reset();
    vehicleParam.reset();
    game = -1;
    start = 0;
    art.reset();
    design.reset();
    time = 0.0f;
    timeBonusPtsPerSec = 0.0f;
    timeReward = 0.0f;
    airSlowdownTime = 0.0f;
    for (auto& row : opponentMultipliers)
        for (float& v : row) v = 1.0f;
    laps = 100;
    hudIcon = -1;
    replayAsGhost = 0;
    respawnAsRestart = 0;
    respawnAllowed = 0;
    airResistance = 0;
    stuntSlowMo = 0;
    timeDilationFactor = 2.0f;
    enableStunts = 0;
    useEliminationCountDown = 0;
    exitTriggersFail = 1;
    allowAirSloMo = 0;
    storyVideo.reset();
    opponents = 0;
    for (elName& w : wingVariants) w.reset();
    for (gaEventGoal& g : goals) g = gaEventGoal{};
    predecessors.clear();
    eventIndex = -1;
    furtherIndex = -1;
    showInProgression = 0;
    excluded = 0;
    wheelieChainPerSec = 1.0f;
    stoppieChainPerSec = 1.0f;
    chainDurationTime = kDefaultChainDuration;
    eventOrder = 0;
}

void gaEventInfo::resetPredecessor(gaEventPredecessor& record) {
    record.group.reset();
    record.name.reset();
    record.requiredPoints = 0;
}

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
