#include "game/players/playertracking.h"

#include "game/level/path/nodemanager.h"
#include "game/level/path/nodetrackerstate.h"
#include "game/players/playerbase.h"

gaPlayerPathTracking::gaPlayerPathTracking(gaPlayerBase& player) : m_player(player) { createTracker(); }

const elMatrix43& gaPlayerPathTracking::getTransform() const { return m_player.transform; }

int32_t gaPlayerPathTracking::getIndex() const { return m_player.index; }

bool gaPlayerPathTracking::track(bool local) {
    gaNodeManager* graph = gaNodeManager::instance();
    gaNodeTrackerState* state = getTracker();
    if (!graph || graph->nodes().empty() || !state) return false;
    state->trackPosition(local ? kLocalLookAhead : 0.0f, kAlignmentBound);
    return true;
}
