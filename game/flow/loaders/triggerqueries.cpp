// The triggers' message scoring through the data tracker and the message
// groups, and their model questions (node names and boxes, extent, animation length,
// pre-loading) through the graphics device.
#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "game/flow/loaders/triggerrace.h"
#include "game/stats/msggroupmanager.h"
#include "game/stats/datatracker.h"

// Passes the message, car and value on to the data tracker, which takes them as message, car,
// value rather than in this method's order; without a tracker nothing is scored.
void gaRaceTriggerRace::scoreMessage(int32_t message, float value, int32_t car) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->scoreMessage(message, car, value);
}

// The flag and count arguments arrive as integers and reach the tracker as booleans, so any
// nonzero value counts as true: 2 and 1 behave alike.
void gaRaceTriggerRace::addMessageScore(int32_t car, int32_t message, int32_t points, int32_t flag, int32_t count) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->addMessageScore(car, message, points, flag != 0, count != 0);
}

bool gaRaceTriggerRace::messageAllowed(int32_t message) const {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups && groups->isEnabled(message);
}

// Without a message group manager the answer is -1; any other value comes from the manager.
int32_t gaRaceTriggerRace::messagePriority(int32_t message) const {
    gaMsgGroupManager* groups = gaMsgGroupManager::instance();
    return groups ? groups->getPriority(message) : -1;
}

void gaRaceTriggerRace::extendCombo(int32_t car, int32_t message) {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->extendCombo(car, message);
}

void gaRaceTriggerRace::touchCombo() {
    if (gaDataTracker* tracker = gaDataTracker::instance()) tracker->touchCombo();
}

// Collects the model's node names in the device's order; an empty or null model name gives an
// empty list without asking the device, and a node with a null name becomes an empty string, so
// the list keeps one entry per node.
std::vector<std::string> gaRaceTriggerRace::modelNodeNames(const char* model) const {
    std::vector<std::string> names;
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || !model || !*model) return names;
    vectorfast<elModelNodeEntry> nodes;
    gd->getModelNodes(elModelResource(model), nodes);
    names.reserve(nodes.size());
    for (size_t i = 0; i < nodes.size(); ++i) names.emplace_back(nodes[i].name ? nodes[i].name : "");
    return names;
}

// Asks the device for the animation's frame count and length and keeps only the length; a failed
// query, a non-finite length or one of zero or less all come back as 0.
float gaRaceTriggerRace::modelAnimationLength(const char* model) const {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || !model || !*model) return 0.0f;
    int32_t frames = 0;
    float seconds = 0.0f;
    if (!gd->getAnimationInfo(elAnimationResource(model), frames, seconds, nullptr, true)) return 0.0f;
    return std::isfinite(seconds) && seconds > 0.0f ? seconds : 0.0f;
}

// The node's transform is fetched and dropped; only the box corners a and b reach the caller, and
// on an early return they are left untouched.
bool gaRaceTriggerRace::modelNodeBox(const char* model, const char* node, elVec3& a, elVec3& b) const {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || !model || !*model || !node) return false;
    elMatrix43 transform;
    return gd->getModelNodeInfo(elModelResource(model), node, transform, a, b, true);
}

void gaRaceTriggerRace::preloadModel(const char* model) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (gd && model && *model) gd->loadModel(elModelResource(model), false);
}

// The model's extent: the first vector of its bounds (the rail slide sizes its box by it).
elVec3 gaRaceTriggerRace::modelExtent(const char* model) const {
    // A failed bounds query and any non-finite component both give the zero vector; summing the
    // three components catches a NaN or infinity in any one of them, since it spreads through the
    // sum: a size of (2, NaN, 4) sums to NaN and yields zero.
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    if (!gd || !model || !*model) return elVec3();
    elVec3 size, centre;
    if (!gd->getModelBounds(elModelResource(model), size, centre, true)) return elVec3();
    return std::isfinite(size.x + size.y + size.z) ? size : elVec3();
}
