/*
 * Samples named nodes of level path animations and uses three of them to drive the snowball duel's
 * balls. gaEventPath holds one path's node names and its length in frames, and passes each sample
 * on to the race camera flow's path source. gaSnowballLevelPaths keeps one such path per ball,
 * together with that ball's slide, model and optional physics body. load must run before any
 * query, because node indices, slides and models are only found there and stay -1 or null
 * otherwise; release undoes load and also runs from the destructor. Each per-ball query rejects
 * indices outside 0..2.
 */
#include "game/events/eventpaths.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "game/events/eventlevel.h"
#include "game/events/eventshadow.h"
#include "game/level/factories/levelviews.h"
#include "game/level/obstacles/gauntlet.h"
#include "game/race/racecameraflow.h"

namespace {

// Path frames per animation second; load multiplies the length by it, so a 4-second path is 120
// frames.
constexpr float kFramesPerSecond = 30.0f;
// A ball turns 12 degrees per path frame.
constexpr float kRollPerFrame = 0.20943952f;
constexpr float kBallRadiusScale = 7.95f;
constexpr const char* kBallModel = "tracks/sng/snowballModel";

}  // namespace

// Clearing first means a failed load leaves no nodes and an invalid path, though the name stays
// set. Both source callbacks must exist even though only info is called here, because sample needs
// the other one later.
bool gaEventPath::load(const char* pathName) {
    clear();
    name = pathName ? pathName : "";
    const gaCameraPathSource& source = gaRaceCameraFlow::pathSource;
    float seconds = 0.0f;
    if (name.empty() || !source.info || !source.sample || !source.info(name.c_str(), seconds, nodes)) {
        nodes.clear();
        return false;
    }
    // A zero, negative, infinite or NaN length gives 0 frames rather than a failure, so the path
    // still loads and every sample is clamped to frame 0.
    frames = std::isfinite(seconds) && seconds > 0.0f ? seconds * kFramesPerSecond : 0.0f;
    m_valid = true;
    return true;
}

void gaEventPath::clear() {
    name.clear();
    nodes.clear();
    frames = 0.0f;
    m_valid = false;
}

int32_t gaEventPath::node(const char* nodeName) const {
    if (!nodeName) return -1;
    for (size_t i = 0; i < nodes.size(); ++i)
        if (nodes[i] == nodeName) return int32_t(i);
    return -1;
}

bool gaEventPath::sample(int32_t index, float frame, elMatrix43& out) const {
    if (!m_valid || index < 0 || size_t(index) >= nodes.size() || !gaRaceCameraFlow::pathSource.sample) return false;
    // NaN or infinite frames fall to 0 and the rest are held to [0, frames]; with frames 120,
    // frame 150 samples 120 and frame -5 samples 0.
    const float at = std::isfinite(frame) ? std::clamp(frame, 0.0f, frames) : 0.0f;
    return gaRaceCameraFlow::pathSource.sample(name.c_str(), index, at, false, out);
}

gaSnowballLevelPaths::gaSnowballLevelPaths() = default;

gaSnowballLevelPaths::~gaSnowballLevelPaths() { release(); }

// Releasing first lets load run again without keeping the earlier models or bodies.
bool gaSnowballLevelPaths::load() {
    release();
    gaGauntletManager* gauntlets = gaGauntletManager::instance();
    elGraphicsDevice* device = elGraphicsDevice::instance();
    bool all = true;
    for (int32_t k = 0; k < 3; ++k) {
        Ball& b = balls[k];
        char name[64];
        std::snprintf(name, sizeof name, "tracks/sng/snowball%d", k + 1);
        // A failed path load is not checked here; its empty node list makes both node lookups -1,
        // which the result and every per-ball query then catch.
        b.path.load(name);
        std::snprintf(name, sizeof name, "snowballNode_%d", k + 1);
        b.ballNode = b.path.node(name);
        b.trackerNode = b.path.node("trackerNode");
        std::snprintf(name, sizeof name, "snowSlide%d", k + 1);
        b.slide = gauntlets ? gauntlets->findObject(name) : nullptr;
        // Only the ball node decides the result; a missing tracker node or slide still counts as
        // loaded.
        all = all && b.ballNode >= 0;
        b.model = elSSP<elVisual3d>(new elVisual3d());
        if (b.model) {
            b.model->model = elModelResource(kBallModel);
            // Clears the three-clock flag and the three running-clock flags; poseBall sets the
            // animation frame itself.
            b.model->flags &= uint8_t(~(elVisual3d::kFlagThreeClocks | elVisual3d::kFlagClock1Running |
                                        elVisual3d::kFlagClock2Running | elVisual3d::kFlagClock3Running));
            // The ball casts its own shadow, set before the device makes its contexts.
            b.model->setShadow(gaMakeSnowballShadow(b.model->model).get());
            if (device) {
                device->loadModel(b.model->model, false);
                device->createVisualContext(b.model.get(), 0);
            }
            gaLevelViews::setShown(b.model.get(), true);
            gaLevelViews::showInViews(b.model.get());
        }
    }
    // Read once per load, so overlapsPlayer keeps this value until the next load.
    extraRadius = gaEventLevel::current().playerExtraRadius();
    return all;
}

void gaSnowballLevelPaths::release() {
    for (Ball& b : balls) {
        // The body leaves the world before its model goes.
        b.body.reset();
        if (b.model) gaLevelViews::hideFromViews(b.model.get());
        // A fresh Ball drops the model reference, returns both nodes to -1 and the slide to null,
        // so queries after release fail quietly.
        b = Ball();
    }
}

void gaSnowballLevelPaths::holdBody(int32_t ball, bool wanted) {
    if (ball < 0 || ball >= 3) return;
    Ball& b = balls[ball];
    if (!wanted) {
        b.body.reset();
        return;
    }
    // An existing body is kept, so repeated calls with wanted true build it only once.
    if (b.body || !b.model || !elPhysWorld::instance()) return;
    // Sized around the posed model; placed without the model's scale, which
    // the sphere's radius already holds (the model keeps its transform).
    const elMatrix43 shown = b.model->transform;
    b.body = std::make_unique<gaAnimPhys>(b.model.get());
    b.body->createBody();
    elMatrix43 place = shown;
    place.orthonormalise();
    b.body->moveTo(place);
    // moveTo was given the orthonormalised copy; writing shown back keeps the model's scaled pose
    // whatever the body did to the transform.
    b.model->transform = shown;
}

float gaSnowballLevelPaths::pathLength(int32_t ball) {
    // Zero for a bad index or for a ball whose node was not found, so callers see that ball as
    // having no path.
    return ball >= 0 && ball < 3 && balls[ball].ballNode >= 0 ? balls[ball].path.frames : 0.0f;
}

bool gaSnowballLevelPaths::slide(int32_t ball, float& lastFrame, float& currentFrame) {
    gaGauntletObject* s = ball >= 0 && ball < 3 ? balls[ball].slide : nullptr;
    if (!s) return false;
    // The last playable frame is one less than the slide's length.
    lastFrame = s->length - 1.0f;
    currentFrame = s->currentFrame();
    return true;
}

void gaSnowballLevelPaths::playSlide(int32_t ball) {
    gaGauntletObject* s = ball >= 0 && ball < 3 ? balls[ball].slide : nullptr;
    if (!s) return;
    // From its start.
    s->stop();
    s->setFrame(0.0f);
    s->play();
}

// Stops each slide at frame 0 without playing it, unlike playSlide.
void gaSnowballLevelPaths::resetSlides() {
    for (Ball& b : balls) {
        if (!b.slide) continue;
        b.slide->stop();
        b.slide->setFrame(0.0f);
    }
}

// With unscaled axes each row length is 1, the vector (1,1,1) has length about 1.732, and the
// radius comes to about 13.77; doubling every axis doubles it.
float gaSnowballLevelPaths::ballRadius(const elMatrix43& m) {
    const elVec3 axes(m.row[0].length(), m.row[1].length(), m.row[2].length());
    return kBallRadiusScale * axes.length();
}

bool gaSnowballLevelPaths::ballMatrix(int32_t ball, float frame, elMatrix43& out) {
    return ball >= 0 && ball < 3 && balls[ball].path.sample(balls[ball].ballNode, frame, out);
}

float gaSnowballLevelPaths::trackerDistance(int32_t ball, float frame) {
    elMatrix43 m;
    if (ball < 0 || ball >= 3 || !balls[ball].path.sample(balls[ball].trackerNode, frame, m)) return 0.0f;
    return gaEventLevel::current().trackDistance(m.row[3]);
}

float gaSnowballLevelPaths::ballDistanceSq(int32_t ball, float frame) {
    elMatrix43 m;
    // A failed sample answers a huge squared distance, so the ball reads as far from the player.
    if (!ballMatrix(ball, frame, m)) return 1e12f;
    return elVec3::distanceSquared(m.row[3], gaEventLevel::current().playerPosition());
}

bool gaSnowballLevelPaths::overlapsPlayer(int32_t ball, float frame) {
    elMatrix43 m;
    if (!ballMatrix(ball, frame, m)) return false;
    // Overlap means the centre gap is under the ball radius plus the player's extra radius; both
    // sides are squared to skip a square root.
    const float reach = extraRadius + ballRadius(m);
    return elVec3::distanceSquared(m.row[3], gaEventLevel::current().playerPosition()) < reach * reach;
}

void gaSnowballLevelPaths::poseBall(int32_t ball, float frame, bool smashed) {
    if (ball < 0 || ball >= 3 || !balls[ball].model) return;
    elVisual3d* model = balls[ball].model.get();
    // A smashed ball is hidden only when it has a slide; without one it keeps being posed along
    // the path.
    if (smashed && balls[ball].slide) {
        gaLevelViews::setShown(model, false);
        return;
    }
    elMatrix43 m;
    if (!ballMatrix(ball, frame, m)) return;
    // Rolls about the negated second axis, normalised so the angle is not scaled; a zero-length
    // axis falls back to +Z.
    elVec3 axis = m.row[1] * -1.0f;
    const float len = axis.length();
    axis = len > 0.0f ? axis * (1.0f / len) : elVec3(0.0f, 0.0f, 1.0f);
    // At 12 degrees per frame, frame 30 turns the ball a full 360 degrees.
    m.rotateAboutAxis(axis, frame * kRollPerFrame);
    if (Ball& b = balls[ball]; b.body) {
        // The body follows the ball without the model's scale.
        elMatrix43 place = m;
        place.orthonormalise();
        b.body->moveTo(place);
    }
    model->transform = m;
    model->setAnimFrame(frame);
    gaLevelViews::setShown(model, true);
    model->markDirty();
}
