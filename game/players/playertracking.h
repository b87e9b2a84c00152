// A player as the path graph sees it: the player's transform and index, and the
// tracking state that follows it along the level's path nodes.
#pragma once
#include "game/level/path/nodetrackable.h"

class gaPlayerBase;

class gaPlayerPathTracking : public gaNodeTrackable {
public:
    // Look-ahead distances of the per-frame step: local players look ahead, others not.
    static constexpr float kLocalLookAhead = 56.0f;
    static constexpr float kAlignmentBound = 90.0f;

    explicit gaPlayerPathTracking(gaPlayerBase& player);

    const elMatrix43& getTransform() const override;
    int32_t getIndex() const override;

    // One frame: follows the player along the path when the level has nodes;
    // answers false (nothing tracked) otherwise.
    bool track(bool local);

private:
    gaPlayerBase& m_player;
};
