#include "game/save/savegame.h"

#include "game/save/progression.h"

int32_t sumEventGradePoints(const gaSaveGameChunkProgression& progression) {
    int32_t sum = 0;
    for (const gaSaveGameChunkProgression::EventRecord& e : progression.eventRecords) {
        const uint32_t grade = e.grade();
        sum += grade == 0 ? 0 : grade == 1 ? 1 : grade <= 3 ? 2 : 3;
    }
    return sum;
}

gaSaveGame::gaSaveGame() {
    gaProgression* career = gaProgression::instance();
    progression = std::make_unique<gaSaveGameChunkProgression>(
        0, career ? static_cast<uint32_t>(career->eventCount) : 0u);
}

void gaSaveGame::sizeEvents(uint32_t count) {
    progression = std::make_unique<gaSaveGameChunkProgression>(0, count);
}
