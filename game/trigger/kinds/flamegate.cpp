/*
 * Runs a flame gate: a rectangle split into nozzle segments of eight jets each. The gate cycles
 * through three stages of random length: smoke puffs from randomly picked jets, a flame running
 * over four adjacent jets, and bursts from every jet. The stage and emission timers advance only
 * while some local camera faces the gate. A local car entering during the burst stage gets heat
 * and is set on fire, and later emissions are marked boosted until a one-second cooldown ends. All
 * draws use the race's random word, or a file-level word when there is no race.
 */
#include "game/trigger/kinds/flamegate.h"

#include <cmath>

#include "engine/core/math/random.h"
#include "game/camera/camera.h"
#include "game/camera/cameracontroller.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerproperties.h"
#include "game/trigger/triggerrace.h"

namespace {

// One word shared by every gate when no race exists.
uint32_t s_fallbackWord = 1;

uint32_t& flameWord() {
    gaTriggerRace* r = race();
    return r ? r->randomWord() : s_fallbackWord;
}

}  // namespace

float gaTriggerFlameGate::draw(float lo, float hi) { return elRandom::nextRange(flameWord(), lo, hi); }

uint32_t gaTriggerFlameGate::rawDraw() { return elRandom::advance(flameWord()); }

gaTriggerFlameGate::gaTriggerFlameGate(const char* name_, const elMatrix43& t, const gaFlameGateSetup& s)
    : gaTriggerBase(kTriggerRectangle, name_, t), heat(s.heat), model(s.model) {
    for (int i = 0; i < 3; ++i) {
        stageMin[i] = s.stageMin[i];
        stageMax[i] = s.stageMax[i];
    }
    flags |= gaTriggerFlags::kCullable;
    // One segment per unit of bounding radius, rounded to nearest and capped at kMaxSegments.
    // Example: radius 3.4 gives floor(3.9) = 3 segments.
    const float count = std::floor(boundingRadius + 0.5f);
    // A radius below 0.5 gives no nozzles: no picks and no emissions.
    if (!(count > 0.0f)) {
        segmentCount = 0;
    } else if (count > kMaxSegments) {
        gaTriggerDiagnostics::report("FlameGate", name_, "scale", "asks for more than 64 nozzle models");
        segmentCount = kMaxSegments;
    } else {
        segmentCount = static_cast<int32_t>(count);
    }
    const elVec3 across = normalisedOr(t.row[0], elVec3(0, 0, 1));
    for (int32_t i = 0; i < segmentCount; ++i) {
        elMatrix43 m = t;
        // Segment centres lie 2 apart across the normalised row 0, from 1 - R upwards: radius 3
        // gives -2, 0 and 2. They are lowered by just under half of row 1.
        m.row[3] = t.row[3] - t.row[1] * 0.4999f + across * (2.0f * static_cast<float>(i) + 1.0f - boundingRadius);
        m.setAxisScale(1.0f, 1.0f, 1.0f);
        segments.push_back(m);
    }
    if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->flameSpoutWanted = env->smokeSpoutWanted = 1;
    // Calling reset draws the first stage length and arms the timers.
    reset();
}

void gaTriggerFlameGate::reset() {
    gaTriggerBase::reset();
    stage = 0;
    stageTime = draw(stageMin[0], stageMax[0]);
    burnt = boosted = false;
    cooldown = 0.0f;
    runIndex = 0;
    puffTime = 0.02f;
    // Tiny start values make the first pick, puff, run and burst fire right after their stage
    // begins.
    pickTime = runTime = burstTime = 0.01f;
    smokingJets.clear();
}

bool gaTriggerFlameGate::seen() const {
    gaTriggerRace* r = race();
    if (!r) return false;
    const elVec3 x = normalisedOr(transform.row[0], elVec3(0, 0, 1));
    for (int32_t car = 0; car < r->playerCount(); ++car) {
        if (!r->isLocal(car)) continue;
        gaCameraController* c = r->cameraController(car);
        gaCamera* cam = c ? c->getCurrentCamera() : nullptr;
        if (!cam) continue;
        const elVec3 v = normalisedOr(cam->lookDirection, elVec3(0, 0, 1));
        const float along = elVec3::dot(x, v);
        elVec3 p = position();
        // When the view runs mostly along the gate's X axis (|cos| of 0.8 or more), the end of the
        // gate farther along the view is tested instead of the centre.
        if (along >= 0.8f)
            p += x * boundingRadius;
        else if (along <= -0.8f)
            p -= x * boundingRadius;
        // The test is only whether the point lies in front of the camera plane, not whether it is
        // inside the view.
        if (elVec3::dot(v, normalisedOr(p - cam->eye, elVec3(0, 0, 1))) >= 0.0f) return true;
    }
    return false;
}

void gaTriggerFlameGate::emitFlame(int32_t segment, int32_t jet) {
    if (segment < 0 || segment >= segmentCount) return;
    ++flames;
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    gaLevelParticleSystem* system = env ? env->system(gaLevelParticleKind::flameSpout) : nullptr;
    if (!system) return;
    const elMatrix43& m = segments[static_cast<size_t>(segment)];
    gaParticleEmit e;
    // Jets 0 to 7 sit 0.25 apart from -0.875 to 0.875 along the segment's row 0.
    e.position = m.row[3] + m.row[0] * (static_cast<float>(jet) * 0.25f - 0.875f);
    e.velocity = elVec3(0, 4.5f, 0);
    e.values[0] = boosted ? 1.0f : 0.0f;
    system->emit(e);
}

void gaTriggerFlameGate::emitSmoke(int32_t segment, int32_t jet) {
    if (segment < 0 || segment >= segmentCount) return;
    ++smokes;
    gaLevelEnvironment* env = gaLevelEnvironment::instance();
    // The rise of 1 to 3 is drawn before the system check, so the random word advances even when
    // no smoke system exists.
    const float rise = 1.0f + 2.0f * elRandom::nextUnit(flameWord());
    gaLevelParticleSystem* system = env ? env->system(gaLevelParticleKind::smokeSpout) : nullptr;
    if (!system) return;
    const elMatrix43& m = segments[static_cast<size_t>(segment)];
    gaParticleEmit e;
    e.position = m.row[3] + m.row[0] * (static_cast<float>(jet) * 0.25f - 0.875f);
    e.velocity = elVec3(env->wind.x, rise, env->wind.z);
    e.colour = elVec4(0.8f, 0.8f, 0.8f, 0.7f);
    e.values[0] = boosted ? 1.0f : 0.0f;
    system->emit(e);
}

void gaTriggerFlameGate::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    const float dt = stepTimeScaled;
    if (seen()) {
        if (stageTime > 0.0f) {
            stageTime -= dt;
            if (stageTime <= 0.0f) {
                // Stages cycle 0, 1, 2, 0, and each new length is drawn from that stage's min and
                // max.
                stage = (stage + 1) % 3;
                stageTime = draw(stageMin[stage], stageMax[stage]);
            }
        }
        if (stage == 0) {
            if (pickTime > 0.0f) {
                pickTime -= dt;
                if (pickTime <= 0.0f) {
                    pickTime = draw(15.0f, 30.0f);
                    smokingJets.clear();
                    if (segmentCount > 0)
                        for (int32_t i = 0; i < 2 * segmentCount; ++i) {
                            // Picks 2n jets out of 8n, with repeats possible; the mask keeps the
                            // value non-negative. Example with n = 2: r = 13 gives segment 1, jet
                            // 5.
                            const uint32_t r = (rawDraw() & 0x7FFFFFFFu) % static_cast<uint32_t>(8 * segmentCount);
                            smokingJets.push_back({static_cast<int32_t>(r / 8), static_cast<int32_t>(r % 8)});
                        }
                }
            }
            if (puffTime > 0.0f) {
                puffTime -= dt;
                if (puffTime <= 0.0f) {
                    puffTime = draw(0.02f, 0.09f);
                    for (const Jet& j : smokingJets) emitSmoke(j.segment, j.jet);
                }
            }
        } else if (stage == 1) {
            if (runTime > 0.0f) {
                runTime -= dt;
                if (runTime <= 0.0f) {
                    runTime = draw(0.1f, 0.2f);
                    // runIndex selects a block of four consecutive jets: runIndex 3 gives jets 12
                    // to 15, which is segment 1, jets 4 to 7. The block emits every frame of stage
                    // 1.
                    runIndex = segmentCount > 0 ? static_cast<int32_t>((rawDraw() & 0x7FFFFFFFu) %
                                                                       static_cast<uint32_t>(2 * segmentCount))
                                                : 0;
                }
            }
            for (int32_t i = 0; i < 4; ++i) {
                const int32_t a = i + 4 * runIndex;
                emitFlame(a / 8, a % 8);
            }
        } else if (burstTime > 0.0f) {
            burstTime -= dt;
            if (burstTime <= 0.0f) {
                burstTime = draw(0.0f, 0.05f);
                for (int32_t s = 0; s < segmentCount; ++s)
                    for (int32_t j = 0; j < 8; ++j) emitFlame(s, j);
            }
        }
    }
    // The cooldown runs even while the gate is unseen.
    if (cooldown > 0.0f) {
        cooldown -= dt;
        if (cooldown <= 0.0f) burnt = boosted = false;
    }
}

void gaTriggerFlameGate::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* r = race();
    // Only a local car, only in the burst stage, and only once until the cooldown clears burnt.
    if (burnt || !r || !r->isLocal(car) || stage != 2) return;
    r->addHeat(car, heat);
    cooldown = 1.0f;
    boosted = true;
    burnt = true;
    r->setOnFire(car, 3.0f);
}
