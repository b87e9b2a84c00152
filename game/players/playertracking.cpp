/*
 * Adapts a player to the path graph's trackable interface. The transform and index are read live
 * from the referenced player, which must outlive this object. track and placed act only when the
 * node manager has nodes and a tracker exists.
 */
#include "game/players/playertracking.h"

#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/players/playerbase.h"

gaPlayerPathTracking::gaPlayerPathTracking(gaPlayerBase& player) : m_player(player) { createTracker(); }

const elMatrix43& gaPlayerPathTracking::getTransform() const { return m_player.transform; }

int32_t gaPlayerPathTracking::getIndex() const { return m_player.index; }

namespace {
bool hasNodes() {
    gaNodeManager* graph = gaNodeManager::instance();
    return graph && !graph->nodes().empty();
}
}  // namespace

bool gaPlayerPathTracking::track(float lookAhead) {
    gaNodeTrackerState* state = getTracker();
    if (!hasNodes() || !state) return false;
    state->trackPosition(lookAhead, kAlignmentBound);
    return true;
}

void gaPlayerPathTracking::placed() {
    if (gaNodeTrackerState* state = getTracker(); state && hasNodes()) state->resetProgress();
}
