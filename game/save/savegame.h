// gaSaveGame: the one save-game object. It owns the current profile's four
// chunks (settings, progression, statistics, high scores) and a backup copy of
// each, knows where each chunk lives in which save file, and loads and saves
// them through the save device. Game code reads and changes the chunks of the
// current profile directly and sets their `dirty` flags; only the load/save
// flow loads, saves, creates or deletes the files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/base/singleton.h"
#include "game/save/savechunkhighscores.h"
#include "game/save/savechunkprogression.h"
#include "game/save/savechunksettings.h"
#include "game/save/savechunkstats.h"

class elSaveDevice;

// A chunk that keeps the player's own ghost after its region. Its tail, read
// by readTailData, holds a 32-bit check value, then 4 + ghostLength bytes
// that the check covers: a 32-bit word and the frames. No chunk of
// "save.bin" is one.
class gaSaveGameGhostChunk : public gaSaveGameChunk {
public:
    // The tail bytes of the last readTailData.
    std::vector<uint8_t> tail;
    // Whether the chunk holds a ghost, and its frame rate, duration and length.
    uint8_t ghostPresent = 0;
    float ghostFrameRate = 0.0f;
    float ghostDuration = 0.0f;
    uint32_t ghostLength = 0;
    // 0 after a good check, -1 after a failed one.
    int32_t ghostState = 0;
};

// Grade points over every event: grade 1 gives 1, grades 2 and 3 give 2, grade 4
// gives 3.
int32_t sumEventGradePoints(const gaSaveGameChunkProgression& progression);

class gaSaveGame : public gaSingleton<gaSaveGame> {
public:
    static constexpr const char* kSingletonName = "gaSaveGame";
    static constexpr int kChunkCount = 4;
    static constexpr int kMaxFiles = 4;
    static constexpr uint32_t kRegionAlignment = 32;

    struct Slot {
        gaSaveGameChunk* chunk = nullptr;
        uint32_t fileOffset = 0;
        // Bytes of the last good read or write.
        uint32_t encodedSize = 0;
        int32_t fileIndex = -1;
    };

    // Sized from the locked-items table and the progression's events.
    gaSaveGame();
    gaSaveGame(uint32_t itemCount, uint32_t eventCount);
    gaSaveGame(const gaSaveGame&) = delete;
    gaSaveGame& operator=(const gaSaveGame&) = delete;

    void resetProfile(int32_t profile);
    // True when every chunk was read and found good. A missing file changes
    // nothing; a damaged chunk, a short, oversized or foreign file resets all
    // four chunks to their defaults (all dirty). A file that stands there but
    // cannot be opened or read whole is no damage: `unreadable` is set, with
    // the reason in `readFailure`; the chunks read before the failure hold
    // the file's values, the others what they held.
    bool load();
    // Writes every enabled, dirty chunk; true when all were written and the
    // file committed. With savingSuspended nothing is written and the result
    // is true. A file of the wrong size is made again at the layout's size.
    bool save();
    bool deleteFiles();
    bool readChunkTail(gaSaveGameChunk* chunk);
    // False while savingSuspended; else whether any enabled chunk is dirty.
    bool isDirty() const;
    void backupCurrentProfile();
    void restoreFromBackup();
    // The frames of the player's own ghost kept in a ghost chunk, after its
    // tail was read and its check value verified; null (ghost state -1) when
    // the check fails or the stored length does not fit the tail. Null for
    // any other chunk: the chunks of "save.bin" hold no ghost.
    const uint8_t* getOwnGhost(gaSaveGameChunk* ghostChunk, uint32_t* length = nullptr);
    // Collected tokens minus the tokens spent (truncated).
    int32_t getTokenBalance(const gaSaveGameChunkProgression* progressionChunk) const;

    // Makes the progression chunks again for another event count (reset,
    // dirty) and lays the files out again.
    void sizeEvents(uint32_t count);
    // Grade points over every event of the current profile.
    int32_t sumEventGradePoints() const { return ::sumEventGradePoints(*progression); }

    // Size in bytes of a save file of the layout; 0 for an unknown name.
    uint32_t getFileSize(const char* name) const;
    const char* getFileName(int32_t index) const { return index >= 0 && index < fileCount ? fileNames[index] : nullptr; }

    uint8_t loaded = 0;
    uint8_t profileActive = 0;
    uint8_t savingSuspended = 0;
    uint8_t damaged = 0;
    // Set by load when a save file stands at its name but could not be opened
    // or read whole; `readFailure` says which and why ("<path>: <reason>").
    uint8_t unreadable = 0;
    std::string readFailure;
    int32_t currentProfile = 0;

    gaSaveGameChunkSettings settings;
    // Held by pointer: its size follows the configuration tables.
    std::unique_ptr<gaSaveGameChunkProgression> progression;
    gaSaveGameChunkStats stats;
    gaSaveGameChunkHighScores highScores;

    Slot slots[kChunkCount];
    char fileNames[kMaxFiles][32] = {};
    uint32_t fileSizes[kMaxFiles] = {};
    int32_t fileCount = 0;
    std::unique_ptr<gaSaveGameChunk> backupChunks[kChunkCount];
    // The chunk that keeps the player's own ghost, where a platform offers one;
    // this system offers none, so there is no own ghost.
    gaSaveGameGhostChunk* ghostChunk = nullptr;

private:
    void layOut();
    static elSaveDevice* device();
};
