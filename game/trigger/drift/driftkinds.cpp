/*
 * Three drift-scored triggers. The donut pad and the rail slide are state machines run through
 * changeState and setState, and setState scores when state 3 is entered. On the pad in state 2, a
 * drifting local car lights the segment it sits over; once every segment reaches 0.01 the pad goes
 * to state 3. In state 4 it fades back to 1. The slide goes straight to 3 when a drifting local
 * car enters or is inside it. The drift gate scores once per rearm and emits flame spouts while a
 * local car approaches.
 */
#include "game/trigger/drift/driftkinds.h"

#include <algorithm>
#include <cmath>

#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerproperties.h"
#include "game/trigger/triggerrace.h"
#include "game/trigger/triggerscoring.h"

namespace {

// True only when a race exists and carBody fills the transform; the other outputs are thrown away.
bool carTransform(int32_t car, elMatrix43& t) {
    gaTriggerRace* r = race();
    elVec3 offset, size, velocity;
    return r && r->carBody(car, t, offset, size, velocity);
}

}  // namespace

// ---- donut pad ------------------------------------------------------------------

void gaNodeDriftDpad::bindNodes(const std::vector<std::string>& names) {
    // Only mode 1 collects glows: each node whose name starts with "Glow_Segment_", by its index,
    // at a full value of 255.
    if (mode == 1) {
        glows.clear();
        for (size_t i = 0; i < names.size(); ++i) {
            if (names[i].compare(0, 13, "Glow_Segment_") != 0) continue;
            Segment g;
            g.node = static_cast<int32_t>(i);
            g.value = 255.0f;
            glows.push_back(g);
        }
    }
    gaNodeDrift::bindNodes(names);
}

void gaNodeDriftDpad::updateNodes(std::vector<uint8_t>& bytes) const {
    // Glow values are truncated into bytes, e.g. 127.9 becomes 127; mode 3 leaves the base
    // segments unwritten.
    if (mode == 1 || mode == 2)
        for (const Segment& g : glows)
            if (g.node >= 0 && static_cast<size_t>(g.node) < bytes.size()) bytes[g.node] = static_cast<uint8_t>(g.value);
    if (mode != 3) gaNodeDrift::updateNodes(bytes);
}

void gaNodeDriftDpad::step(float dt) {
    gaNodeDrift::step(dt);
    for (Segment& g : glows) advance(g, dt);
}

void gaNodeDriftDpad::setGlowRates(float rate) {
    for (Segment& g : glows) g.rate = rate;
}

gaTriggerDriftDpad::gaTriggerDriftDpad(const char* name_, const elMatrix43& t, const char* model, int32_t points_,
                                       bool scale)
    : gaTriggerDrift(kTriggerSphere, name_, t, model, points_, scale) {
    preloadModels();
    changeState(1);
}

void gaTriggerDriftDpad::onLinkChanged(int32_t view, bool live) {
    gaTriggerDrift::onLinkChanged(view, live);
    // The node is made lazily, at the first link change after the visual exists, and its nodes are
    // bound once.
    if (!visual.made) return;
    if (!node) {
        node = std::make_unique<gaNodeDriftDpad>();
        node->mode = static_cast<int32_t>(state);
        bindVisualNodes();
    }
    node->mode = static_cast<int32_t>(state);
}

bool gaTriggerDriftDpad::segmentAt(const elMatrix43& car, float& angle, int32_t& segment) const {
    // Without a positive segment angle there is no segment to light.
    if (!node || !(node->segmentAngle > 0.0f)) return false;
    const elVec3 d = position() - car.row[3];
    // A car within 1 unit of the centre (squared distance at most 1) has no segment.
    if (!(elVec3::dot(d, d) > 1.0f)) return false;
    const elVec3 forward = normalisedOr(car.row[2], elVec3(0, 0, 1));
    // Fails only when the car faces exactly away from the pad (dot of -1) or the dot is NaN.
    if (!(elVec3::dot(forward, normalisedOr(d, elVec3(0, 0, 1))) > -1.0f)) return false;
    const elVec3 dir = normalisedOr(car.row[3] - position(), elVec3(0, 0, 1));
    const elVec3 y = normalisedOr(transform.row[1], elVec3(0, 1, 0));
    // The angle from the pad's Y axis runs from 0 to pi, and on the +X side it becomes 2pi minus
    // that. A car along +X gives acos(0) = pi/2, which becomes about 4.712.
    angle = std::acos(std::clamp(elVec3::dot(y, dir), -1.0f, 1.0f));
    if (elVec3::dot(transform.row[0], dir) > 0.0f) angle = 6.2831855f - angle;
    // With a segment angle of pi/4 (eight segments), 4.712 falls in segment 6.
    segment = static_cast<int32_t>(angle / node->segmentAngle);
    return true;
}

void gaTriggerDriftDpad::whileInside(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (state != 2 || !node || !r || !r->isLocal(car)) return;
    if (!r->isDrifting(car)) {
        // A local car inside but not drifting fades every segment at -1.5.
        node->setAllRates(-1.5f);
        return;
    }
    elMatrix43 t;
    if (!carTransform(car, t)) return;
    float angle = 0.0f;
    int32_t segment = 0;
    if (!segmentAt(t, angle, segment)) return;
    node->setRate(segment, 0.5f);
    // The pad completes once all segments reach 0.01, and only once, because state 3 is checked.
    if (node->allAtLeast(0.01f) && state != 3) changeState(3);
    // Afterwards each glow with a value above 0 fades and each dark one rises, reset every frame
    // the car stays inside.
    for (gaNodeDrift::Segment& g : node->glows) g.rate = g.value > 0.0f ? -0.5f : 0.5f;
}

void gaTriggerDriftDpad::setState(uint32_t, uint32_t newState) {
    if (node) node->mode = static_cast<int32_t>(newState);
    applyStateModel();
    if (newState == 1) {
        if (node) node->setGlowRates(0.5f);
    } else if (newState == 3) {
        if (node)
            for (gaNodeDrift::Segment& s : node->segments) s.value = 0.0f;
        if (points != 0)
            scoreTriggerMessage(kMessage, lastCar, points);
        else if (gaTriggerRace* r = race())
            r->scoreMessage(kMessage, 0.0f, lastCar);  // the table's value
    } else if (newState == 4) {
        if (node) node->setAllRates(-1.5f);
    }
}

void gaTriggerDriftDpad::applyStateModel() {
    gaTriggerDrift::applyStateModel();
    visual.perClockAnimation = true;
}

void gaTriggerDriftDpad::update() {
    gaTriggerDrift::update();
    if (node) node->step(stepTimeScaled);
    // The fade of state 4 ends, back at state 1, once no segment is above 0.
    if (state == 4 && !(node && node->anyAbove(0.0f))) changeState(1);
}

void gaTriggerDriftDpad::reset() {
    if (state != 1) changeState(1);
    if (node) node->clearNodes(true);
    gaTriggerDrift::reset();
}

// ---- rail slide -----------------------------------------------------------------

gaTriggerDriftRslide::gaTriggerDriftRslide(const char* name_, const elMatrix43& t, const char* model, int32_t points_,
                                           bool scale)
    : gaTriggerDrift(kTriggerBox, name_, t, model, points_, scale) {
    preloadModels();
    changeState(1);
}

void gaTriggerDriftRslide::onEnter(int32_t car, const elVec3& point) {
    gaTriggerDrift::onEnter(car, point);
    gaTriggerRace* r = race();
    // Drifting at the moment of entry completes at once; whileInside covers a drift started
    // inside.
    if (state == 2 && r && r->isLocal(car) && r->isDrifting(car)) changeState(3);
}

void gaTriggerDriftRslide::whileInside(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    if (state == 2 && r && r->isLocal(car) && r->isDrifting(car)) changeState(3);
}

void gaTriggerDriftRslide::setState(uint32_t, uint32_t newState) {
    node.mode = static_cast<int32_t>(newState);
    applyStateModel();
    visual.perClockAnimation = true;
    // Unlike the pad, zero points score nothing here.
    if (newState == 3 && points > 0) scoreTriggerMessage(kMessage, lastCar, points);
}

void gaTriggerDriftRslide::onCompletionDone() {
    visual.perClockAnimation = state != 3;
    changeState(1);
}

void gaTriggerDriftRslide::reset() {
    gaTriggerDrift::reset();
    changeState(1);
    node.clearNodes(true);
}

void gaTriggerDriftRslide::onLinkChanged(int32_t view, bool live) {
    gaTriggerDrift::onLinkChanged(view, live);
    if (!visual.made) return;
    visual.perClockAnimation = true;
    // The box fits itself to the model: its extent across and along, twice as tall.
    gaTriggerRace* r = race();
    const elVec3 extent = r ? r->modelExtent(visual.model.c_str()) : elVec3();
    // A non-positive or non-finite extent leaves the box as it was; NaN fails the > tests.
    if (!(extent.x > 0.0f) || !(extent.z > 0.0f) || !std::isfinite(extent.x) || !std::isfinite(extent.z)) return;
    elMatrix43 m = transform;
    m.orthonormalise();
    // For a model 4 wide and 10 long, the orthonormal rows are scaled by 4, 2 and 10.
    m.row[0] = m.row[0] * extent.x;
    m.row[1] = m.row[1] * 2.0f;
    m.row[2] = m.row[2] * extent.z;
    setTransform(m);
}

// ---- drift gate -------------------------------------------------------------------

gaTriggerDriftGate::gaTriggerDriftGate(const char* name_, const elMatrix43& t, const char* model_, int32_t points_)
    : gaTriggerBase(kTriggerRectangle, name_, t), points(points_), model(model_ ? model_ : "") {
    flags |= gaTriggerFlags::kCullable;
    // The model count is boundingRadius rounded, e.g. 3.4 gives 3; negative or NaN gives 0 and
    // more than 64 is capped.
    const float count = std::floor(boundingRadius + 0.5f);
    if (!(count >= 0.0f)) {
        modelCount = 0;
    } else if (count > kMaxModels) {
        // The entity's scale would make hundreds of models: capped.
        gaTriggerDiagnostics::report("DriftObject", name_, "scale", "asks for more than 64 gate models");
        modelCount = kMaxModels;
    } else {
        modelCount = static_cast<int32_t>(count);
    }
    const elVec3 across = normalisedOr(t.row[0], elVec3(1, 0, 0));
    for (int32_t i = 0; i < modelCount; ++i) {
        elMatrix43 m = t;
        // Models sit 2 units apart and centred across: a radius of 3 gives offsets -2, 0 and 2,
        // each lowered by 0.4999 of row 1.
        m.row[3] = t.row[3] - t.row[1] * 0.4999f + across * (2.0f * static_cast<float>(i) + 1.0f - boundingRadius);
        m.setAxisScale(1.0f, 1.0f, 1.0f);
        models.push_back(m);
    }
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->flameSpoutWanted = 1;
    reset();
}

void gaTriggerDriftGate::reset() {
    gaTriggerBase::reset();
    scored = boosted = 0;
    boostTime = rearmTime = 0.0f;
}

void gaTriggerDriftGate::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // Every unscored entry by a local car sets the 3 s gate timer, drifting or not; only drifting
    // scores.
    if (scored || !r || !r->isLocal(car)) return;
    if (r->isDrifting(car)) {
        scoreTriggerMessage(kMessage, car, points);
        boosted = 1;
        rearmTime = 1.0f;
        scored = 1;
        boostTime = 1.0f;
    }
    r->setGateTimer(car, 3.0f);
}

bool gaTriggerDriftGate::approachedBy(const elMatrix43& car) const {
    // Approach bands: within 5 any heading except exactly away, within 25 when the dot is above
    // -0.5, within 85 above 0.4. For example, a car 50 away and 45 degrees off (dot about 0.707)
    // counts.
    static const float kDistance[3] = {5.0f, 25.0f, 85.0f};
    static const float kDot[3] = {-1.0f, -0.5f, 0.4f};
    const elVec3 d = position() - car.row[3];
    const float distance = d.length();
    const float dot = elVec3::dot(normalisedOr(car.row[2], elVec3(0, 0, 1)), normalisedOr(d, elVec3(0, 0, 1)));
    for (int i = 0; i < 3; ++i)
        if (distance <= kDistance[i] && dot > kDot[i]) return true;
    return false;
}

void gaTriggerDriftGate::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* r = race();
    bool approached = false;
    // The search stops at the first local car that approaches.
    for (int32_t c = 0; r && c < r->playerCount() && !approached; ++c) {
        elMatrix43 t;
        if (r->isLocal(c) && carTransform(c, t)) approached = approachedBy(t);
    }
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaLevelParticleSystem* flames = env ? env->system(gaLevelParticleKind::flameSpout) : nullptr;
    if (approached && flames) {
        for (const elMatrix43& m : models)
            for (int j = 0; j < 8; ++j) {
                gaParticleEmit e;
                // Eight spouts per model, 0.25 apart along row 0 from -0.875 to 0.875, flagged
                // when boosted.
                e.position = m.row[3] + m.row[0] * (static_cast<float>(j) * 0.25f - 0.875f);
                e.velocity = elVec3(0, 4.5f, 0);
                e.values[0] = boosted ? 1.0f : 0.0f;
                flames->emit(e);
            }
    }
    if (approached) ++spouts;
    if (rearmTime > 0.0f) {
        rearmTime -= stepTimeScaled;
        // After 1 s the gate rearms: scored and boosted clear, so it can score again.
        if (rearmTime <= 0.0f) scored = boosted = 0;
    }
    if (boostTime > 0.0f) {
        boostTime -= stepTimeScaled;
        // Boosted clears here only once rearmTime has run out as well.
        if (rearmTime <= 0.0f) boosted = 0;
    }
}
