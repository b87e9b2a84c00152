// A player as the path graph sees it: the player's transform and index, and the
// tracking state that follows it along the level's path nodes.
#pragma once
#include "game/level/path/nodetrackable.h"

class gaPlayerBase;

class gaPlayerPathTracking : public gaNodeTrackable {
public:
    // The bound of the alignment with the track in the per-frame step.
    static constexpr float kAlignmentBound = 90.0f;

    explicit gaPlayerPathTracking(gaPlayerBase& player);

    const elMatrix43& getTransform() const override;
    int32_t getIndex() const override;

    // One frame: follows the player along the path, looking lookAhead ahead, when
    // the level has nodes; answers false (nothing tracked) otherwise.
    bool track(float lookAhead);
    // After the player was placed: the segment is found afresh, the laps stay.
    void placed();

private:
    gaPlayerBase& m_player;
};
