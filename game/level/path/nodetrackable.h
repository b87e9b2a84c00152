// Base of everything that follows the path graph (players, the driving assist): it
// owns its tracking state and answers where it is and which way it takes at forks.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/core/math/matrix43.h"

struct gaPathNode;
class gaNodeTrackerState;

class gaNodeTrackable {
public:
    gaNodeTrackable();
    virtual ~gaNodeTrackable();
    gaNodeTrackable(const gaNodeTrackable&) = delete;
    gaNodeTrackable& operator=(const gaNodeTrackable&) = delete;

    // Translation row = position, third axis row = forward direction.
    virtual const elMatrix43& getTransform() const = 0;
    virtual int32_t getIndex() const { return -1; }
    virtual int32_t getTrackingKind() const { return 0; }
    virtual bool isRestrictedTracker() const { return false; }
    // The link slot (0, 1 or 2) taken at a fork, drawn from the alternative chances.
    virtual int32_t chooseBranch(const gaPathNode& node);

    // Made by the owner once it is fully built (its restriction answer is read then).
    gaNodeTrackerState* createTracker();
    gaNodeTrackerState* getTracker() const { return m_tracker.get(); }

private:
    std::unique_ptr<gaNodeTrackerState> m_tracker;
};
