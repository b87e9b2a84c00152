/*
 * Answers lock questions for the named items of the locked-items table. Each lookup finds the
 * item's first row and uses that row's rowIndex to index the current profile's progression chunk.
 * The writers (unlock, markUnlockShown) change a state only when it holds a value they move away
 * from, and then mark the chunk dirty so the next save writes it.
 */
#include "game/save/unlockmanager.h"

#include "game/save/savegame.h"

gaUnlockManager::gaUnlockManager() : items(gaReadLockedTable()) {}

gaUnlockManager::gaUnlockManager(std::vector<gaLockedItem> rows) : items(std::move(rows)) {}

gaSaveGameChunkProgression* gaUnlockManager::chunk() {
    gaSaveGame* save = gaSaveGame::instance();
    // Null when there is no save-game object. The lookups below then answer as if the item had no
    // state.
    return save ? save->progression.get() : nullptr;
}

const gaLockedItem* gaUnlockManager::find(const elName& name) const {
    if (!name.isValid()) return nullptr;
    for (const gaLockedItem& item : items)
        if (item.name == name) return &item;
    return nullptr;
}

namespace {

gaSaveGameChunkProgression::ItemState* stateOf(gaSaveGameChunkProgression* chunk, const gaLockedItem* item) {
    // A negative rowIndex, or one past the chunk's item states, yields null. The table can hold
    // more rows than the profile has states.
    if (!chunk || !item || item->rowIndex < 0 || static_cast<size_t>(item->rowIndex) >= chunk->itemStates.size())
        return nullptr;
    return &chunk->itemStates[static_cast<size_t>(item->rowIndex)];
}

}  // namespace

bool gaUnlockManager::isLocked(const elName& name) const {
    const gaLockedItem* item = find(name);
    if (!item) return false;
    gaSaveGameChunkProgression::ItemState* state = stateOf(chunk(), item);
    // A found item without a state counts as locked, while a name in no row (returned above)
    // counts as unlocked.
    return !state || state->locked != 0;
}

void gaUnlockManager::unlock(const elName& name) {
    gaSaveGameChunkProgression* c = chunk();
    gaSaveGameChunkProgression::ItemState* state = stateOf(c, find(name));
    // Only a value of exactly 1 is cleared, so a call that changes nothing does not dirty the
    // chunk.
    if (!state || state->locked != 1) return;
    state->locked = 0;
    c->dirty = 1;
}

bool gaUnlockManager::wasUnlockShown(const elName& name) const {
    gaSaveGameChunkProgression::ItemState* state = stateOf(chunk(), find(name));
    return state && state->unlockShown != 0;
}

void gaUnlockManager::markUnlockShown(const elName& name) {
    gaSaveGameChunkProgression* c = chunk();
    gaSaveGameChunkProgression::ItemState* state = stateOf(c, find(name));
    // Any value other than 1 becomes 1 and dirties the chunk.
    if (!state || state->unlockShown == 1) return;
    state->unlockShown = 1;
    c->dirty = 1;
}

int32_t gaUnlockManager::countUnlocked() const {
    // Rows that repeat a name are each counted, all with the state of the name's first row.
    int32_t n = 0;
    // Placeholder rows of malformed entries name no item and are not counted.
    for (const gaLockedItem& item : items)
        if (item.name.isValid() && !isLocked(item.name)) ++n;
    return n;
}
