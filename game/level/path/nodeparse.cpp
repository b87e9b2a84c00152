// Building a path node from its scene entity.
#include <cstdio>

#include "engine/core/math/matrix43.h"
#include "engine/scene/scenepropertylist.h"
#include "game/level/factories/sceneprops.h"
#include "game/level/path/nodemanager.h"

using namespace gaSceneProps;

gaPathNode gaNodeManager::parseNode(const char*, const elScenePropertyList& properties, const elMatrix43& transform) {
    gaPathNode n;
    n.position = transform.translation();
    // The first row's length is the node's scale along that axis, so a row of length 20 gives a
    // half width of 10.
    n.radius = transform.row[0].length() * 0.5f;
    if (!has(properties, "PathIndex")) return n;
    n.pathIndex = gaSaturateToInt(number(properties, "PathIndex"));
    static const char* const kLinks[gaPathNode::kLinkCount] = {"NextNode", "AltNode1", "AltNode2"};
    for (int k = 0; k < gaPathNode::kLinkCount; ++k) {
        // A link key missing from the entity stores -1 in that slot.
        n.linkIds[k] = has(properties, kLinks[k]) ? gaSaturateToInt(number(properties, kLinks[k])) : -1;
    }
    n.altProbabilities[0] = number(properties, "AltProb1");
    n.altProbabilities[1] = number(properties, "AltProb2");
    n.disableSpawn = flagOf(properties, "DisableSpawn") ? 1 : 0;
    // Hot spots 1..4 are kept; keys past the fourth are read past. A position without
    // its chance has chance 0.
    for (int i = 1; i <= properties.size() + 1; ++i) {
        char key[24];
        std::snprintf(key, sizeof key, "Hot%dPos", i);
        // The loop ends at the first missing index, so a gap in the numbering drops every later
        // hot spot.
        if (!has(properties, key)) break;
        if (i > gaPathNode::kHotSpotCount) continue;
        gaPathHotSpot spot;
        // Hot-spot positions are offsets from the node: a node at (10,0,5) with Hot1Pos (2,0,0)
        // gives a spot at (12,0,5).
        spot.position = n.position + vector(properties, key);
        std::snprintf(key, sizeof key, "Hot%dProb", i);
        spot.probability = number(properties, key);
        // The node keeps the spot's index in the manager's list, not the spot itself.
        n.hotSpots[i - 1] = addHotSpot(spot);
    }
    return n;
}
