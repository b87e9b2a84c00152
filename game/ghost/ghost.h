// A ghost records one car's run frame by frame into a buffer and plays such a
// recording back: from an event's ghost file, the profile's own ghost, or an earlier
// recording of this run. Recording keeps the exact last values and writes only what
// changed; playback decodes frames around the play time and interpolates between them.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "game/ghost/ghoststate.h"

class gaPlayerBase;

// What the recorder reads of a car each frame.
struct gaGhostSample {
    gaGhostCarState state;
    int32_t vehicleFlag = 0;
    bool parachuteOpen = false;
    bool parachuteReleased = false;
    bool brokenUp = false;
    uint32_t breakup[3] = {};
    // The player is local and in an active state: its animation layers are recorded.
    bool layersActive = false;
};

class gaGhost : public virtual elSSPBase {
public:
    static constexpr uint32_t kCapacity = 0x60000;
    // Recording stops this close to the end of the buffer.
    static constexpr uint32_t kReserve = 10240;

    gaGhost();

    // Mode 0 records, 1 plays back. The lap count is the event's.
    void start(int32_t mode, int32_t laps, float frameTime);
    void rewind(int32_t laps);
    // One step; false when nothing was written (no buffer, or the buffer is full).
    bool recordFrame(const gaGhostSample& sample, float frameTime, int32_t stepMultiplier);
    void playFrame(float frameTime);
    // Reads a ghost file's bytes; false leaves the ghost unchanged.
    bool loadFileBytes(const uint8_t* bytes, size_t size);
    // Reads "ghosts/<event>/ghost_NNN.bin" through the file manager.
    bool loadFile(const char* path);
    // The profile's own ghost: the data and what the save game says of it. A ghost
    // longer than the buffer or one whose check failed is refused with an empty buffer.
    bool loadOwnGhost(const uint8_t* data, uint32_t length, float frameRate, float savedDuration, bool checkPassed);
    bool loadFromSaveGame();
    // Plays another ghost's recording without owning it.
    void borrowRecording(const gaGhost& from);
    // The first frame's state (cleared without data), rows rebuilt.
    const gaGhostCarState& peekFirstFrame();

    const uint8_t* data() const { return m_buffer; }
    uint32_t capacity() const { return m_capacity; }

    int32_t frameCount = 0;
    uint8_t mode = 0;
    uint8_t active = 0;
    uint8_t finished = 0;
    uint8_t hasData = 0;
    elVec3 lastPosition;
    gaPlayerBase* player = nullptr;
    uint8_t ownsBuffer = 0;
    uint32_t offset = 0;
    uint32_t dataSize = 0;
    int32_t lapCount = 0;
    float duration = 0.0f;
    float playTime = 0.0f;
    float elapsed = 0.0f;
    float frameStep = 1.0f / 60.0f;
    float timeScale = 1.0f;
    float rampTime = 1.0f;
    float rampTarget = 1.0f;
    uint8_t recordDetail = 1;
    uint8_t skipNextRewind = 0;
    uint8_t firstFrame = 1;
    uint8_t teleport = 0;
    uint8_t vehicleStateSent = 0;
    uint8_t parachuteOpened = 0;
    uint8_t parachuteReleased = 0;
    int32_t number = 0;
    int32_t vehicleFlag = 0;
    uint32_t vehicleState[3] = {};
    // The frames around the play time (A, B) and the state shown (C). Recording and
    // playback own them; the game only reads them.
    gaGhostCarState frameA;
    gaGhostCarState frameB;
    gaGhostCarState frameC;

private:
    void clearRun();
    // Sets frameC's rows from the lerped rows 1 and 2: normalised, then rebuilt.
    void poseRows(elVec3 row1, elVec3 row2);
    // Makes the owned buffer at least kCapacity bytes.
    void ownFullBuffer();

    std::vector<uint8_t> m_owned;
    const uint8_t* m_buffer = nullptr;
    uint32_t m_capacity = 0;
    // Keeps a borrowed recording alive.
    elSSP<gaGhost> m_lender;
    // frameA's layers are bit for bit frameB's (no layers part since frameA was
    // taken from frameB), and frameB's layers interpolate to themselves: then
    // frameC's layers are frameB's at any t, copied instead of lerped.
    bool m_layersSame = true;
    bool m_layersSettle = true;
    // frameA's layers may hold a running layer with a NaN (true when not known):
    // the recorder's held-layers check then also looks for one.
    bool m_keptLayersNaN = false;
    // frameC's layers were last set to frameB's, and frameB's have not changed since.
    bool m_shownLayersB = false;
    // The last lerped rows 1 and 2 (compared as bits) and the finished rows they gave.
    bool m_poseKnown = false;
    elVec3 m_rowKey[2];
    elVec3 m_pose[3];
};

// Every ghost the game makes, numbered by creation.
class gaGhostRegistry {
public:
    static gaGhostRegistry& instance();
    elSSP<gaGhost> nextGhost();
    void clear() { ghosts.clear(); }
    std::vector<elSSP<gaGhost>> ghosts;
};
