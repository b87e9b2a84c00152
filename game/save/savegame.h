// The save data of the current profile, kept in memory: the four chunks (settings,
// progression, career statistics, high scores) and the own ghost. Checking, loading and
// writing the save file arrive with the save game's file handling; until then a profile
// starts from the chunks' defaults at every run.
#pragma once
#include <cstdint>
#include <memory>

#include "game/flow/singleton.h"
#include "game/save/savechunkhighscores.h"
#include "game/save/savechunkprogression.h"
#include "game/save/savechunksettings.h"
#include "game/save/savechunkstats.h"

// The profile's own ghost: absent until ghosts are stored in the save file.
struct gaOwnGhost {
    uint8_t present = 0;
    float frameRate = 0.0f;
    float duration = 0.0f;
    uint32_t length = 0;
};

// Grade points of all events: grade 1 = 1, grades 2 and 3 = 2, grade 4 and more = 3.
int32_t sumEventGradePoints(const gaSaveGameChunkProgression& progression);

class gaSaveGame : public gaSingleton<gaSaveGame> {
public:
    static constexpr const char* kSingletonName = "gaSaveGame";

    // The progression chunk holds one record per progression event (the progression is
    // made first at start-up).
    gaSaveGame();

    // Resizes the progression chunk for a number of events (its contents are reset).
    void sizeEvents(uint32_t count);
    // The own ghost after its check value was verified; null when there is none.
    const gaOwnGhost* getOwnGhost() const { return ownGhost.present ? &ownGhost : nullptr; }
    int32_t sumEventGradePoints() const { return ::sumEventGradePoints(*progression); }

    uint8_t savingDisabled = 0;
    gaSaveGameChunkSettings settings;
    std::unique_ptr<gaSaveGameChunkProgression> progression;
    gaSaveGameChunkStats stats;
    gaSaveGameChunkHighScores highScores;
    gaOwnGhost ownGhost;
};
