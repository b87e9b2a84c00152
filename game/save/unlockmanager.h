// gaUnlockManager: every lockable item of the game (vehicles, liveries,
// gallery pictures and movies...) by name, from "config/locked", and their
// lock state in the current profile's progression chunk.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/names/token.h"
#include "game/base/singleton.h"
#include "game/save/lockedtable.h"

class gaSaveGameChunkProgression;

class gaUnlockManager : public gaSingleton<gaUnlockManager> {
public:
    static constexpr const char* kSingletonName = "gaUnlockManager";

    // Reads "config/locked".
    gaUnlockManager();
    // Takes the rows as given (tests and tools).
    explicit gaUnlockManager(std::vector<gaLockedItem> rows);

    // Lookups use the first row of the name. A name in no row is unlocked; a
    // row beyond the profile's item states (a table grown since the profile
    // was made) is locked.
    bool isLocked(const elName& name) const;
    // Clears the lock and marks the chunk dirty; nothing when the name is in
    // no row, out of range or already unlocked.
    void unlock(const elName& name);
    bool wasUnlockShown(const elName& name) const;
    void markUnlockShown(const elName& name);
    int32_t countUnlocked() const;
    // The first record of the name, or null.
    const gaLockedItem* find(const elName& name) const;

    std::vector<gaLockedItem> items;

private:
    // The current profile's progression chunk and the item state of a
    // record, or null when there is none or the row is beyond the chunk.
    static gaSaveGameChunkProgression* chunk();
};
