// What the level's sounds ask of the race around them: the player views' cameras,
// whether a 3-D snapshot is shown, the event type, the players and the first player's
// car. The level loader installs the object that answers through the real managers;
// until then (and in tests) a stand-alone one answers with neutral values.
#pragma once
#include <cstdint>

#include "engine/core/math/matrix43.h"

class gaCar;

class gaLevelSoundLink {
public:
    virtual ~gaLevelSoundLink() = default;
    // Player views in use for local players (1 to 4).
    virtual int32_t viewCount() { return 1; }
    // World transform of view i's camera; false when the view has none.
    virtual bool viewCamera(int32_t index, elMatrix43& out) { return false; }
    // A 3-D snapshot is being shown (its shown index is not -1).
    virtual bool snapshotShown() { return false; }
    // The current event's type (27 is the push challenge).
    virtual int32_t eventType() { return 0; }
    // Players of the player list, and whether player i is a local human one.
    virtual int32_t playerCount() { return 0; }
    virtual bool isPlayerLocal(int32_t index) { return false; }
    // The car of the first player of the player list.
    virtual gaCar* firstPlayerCar() { return nullptr; }
    // The car's owner is a local player in a skid-out or with a forced stop done.
    virtual bool isSkiddingOut(const gaCar& car) { return false; }
    // The game's scaled frame time in seconds.
    virtual float frameSeconds() { return 1.0f / 60.0f; }
};

// The installed link; never null.
gaLevelSoundLink& gaLevelSoundLinkGet();
// Installs a link (null restores the stand-alone one); the caller keeps it alive.
void gaSetLevelSoundLink(gaLevelSoundLink* link);
