// The car node's per-frame work: the node edits of the drawn and the shadow
// model, the per-frame values and the fans.
#include <algorithm>

#include "engine/core/math/mathfn.h"
#include "engine/core/math/random.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/vehicleframe.h"

namespace {

// Limits a stretch factor to [0, 1.5]. With a travel of 0.5, 1.1 - 2.596 * 0.5 is negative and is
// clamped to 0.
float clamp15(float x) { return clampFloat(x, 0.0f, 1.5f); }

elVec3 dir(const elVec3& row) {
    // A zero-length row falls back to +z, so the unchecked normalise never sees a zero vector.
    if (row.lengthSquared() <= 0.0f) return elVec3(0, 0, 1);
    return row.normalisedUnchecked();
}

// A turn by exactly 0 leaves the matrix as it is, so it is skipped.
void spinAbout(elMatrix43& m, int row, float angle) {
    if (angle != 0.0f) m.rotateAboutAxis(dir(m.row[row]), angle);
}

// Reads and writes node matrices in the form of the pass: passes 1 and 3
// hold them relative to the body, passes 2 and 3 as three rows of four.
struct NodeAccess {
    int32_t pass;
    elMatrix43* matrices;
    uint32_t count;
    const elMatrix43& w;
    const elMatrix43& winv;

    // Rejects -1 (unbound) and indices past count. Every edit makes this test before touching the
    // matrices or the alpha bytes.
    bool valid(int32_t node) const { return node >= 0 && static_cast<uint32_t>(node) < count; }
    elMatrix43 read(int32_t node) const {
        // read converts to the working form and write undoes each step in reverse order, so a read
        // followed by a write returns the same matrix.
        elMatrix43 m = matrices[node];
        if (pass == 2 || pass == 3) m.fromMatrix34();
        if (pass == 1 || pass == 3) w.applyTo(m);
        return m;
    }
    void write(int32_t node, elMatrix43 m) const {
        if (pass == 1 || pass == 3) winv.applyTo(m);
        if (pass == 2 || pass == 3) m.toMatrix34();
        matrices[node] = m;
    }
};

}  // namespace

// The car transform combined with an x rotation by the current wobble; a default matrix stands in
// when there is no car.
void gaCarNode::getBodyTransform(elMatrix43& out) const {
    elMatrix43 r;
    r.setRotationX(wobble);
    const elMatrix43 w = car ? car->transform : elMatrix43();
    out = w * r;
}

void gaCarNode::setNodeMask(uint8_t* maskBytes, uint32_t count) {
    // The mask is rewritten only after a bind or reset has set maskDirty. All nodes are shown
    // first, then each piece with a damaged node hides one node: the damaged node while attached,
    // the piece's own node once it is loose.
    if (!maskDirty || !maskBytes) return;
    maskDirty = 0;
    std::fill(maskBytes, maskBytes + count, uint8_t(1));
    for (const DamagePiece& p : damagePieces) {
        if (p.damagedNode < 0) continue;
        const int32_t hide = p.loose ? p.node : p.damagedNode;
        if (hide >= 0 && static_cast<uint32_t>(hide) < count) maskBytes[hide] = 0;
    }
}

// While a snapshot moment is shown the node edits pause and its stored poses are
// replayed; otherwise the edits run and the snapshots may store their result.
void gaCarNode::updateNodes(int32_t pass, elMatrix43* matrices, uint8_t* alpha, uint32_t count) {
    if (!matrices || !alpha) return;
    if (!gaCarSnapshots::showing()) editNodes(pass, matrices, alpha, count);
    // The snapshot record is created once its factory exists. After that it sees every frame's
    // final matrices and alpha.
    if (!snapshotNodes && gaCarSnapshots::makeNodes) snapshotNodes = gaCarSnapshots::makeNodes();
    if (snapshotNodes) snapshotNodes->onNodes(0.0f, matrices, alpha, static_cast<int32_t>(count));
}

void gaCarNode::editNodes(int32_t pass, elMatrix43* matrices, uint8_t* alpha, uint32_t count) {
    const float opacity = car ? car->opacity : 1.0f;
    // Alpha starts from the car's opacity: 0.5 gives 127. The hidden pieces are then zeroed, as in
    // setNodeMask.
    std::fill(alpha, alpha + count, static_cast<uint8_t>(opacity * 255.0f));
    for (const DamagePiece& p : damagePieces) {
        if (p.damagedNode < 0) continue;
        const int32_t hide = p.loose ? p.node : p.damagedNode;
        if (hide >= 0 && static_cast<uint32_t>(hide) < count) alpha[hide] = 0;
    }
    const elMatrix43 w = car ? car->transform : elMatrix43();
    // Without a wobble the lean is W's inverse followed by W: the identity,
    // which the node edits below skip.
    const bool leaning = wobblePrevious != 0.0f;
    elMatrix43 winv = w;
    // Only pass 0 without a lean skips the inversion; the body-relative passes need the inverse in
    // NodeAccess::write.
    if (leaning || pass != 0) winv.invert();
    elMatrix43 lean;
    // Inverse, wobble rotation, then the car transform: a lean about the body's own x axis.
    if (leaning) {
        lean = winv;
        elMatrix43 r;
        r.setRotationX(wobblePrevious);
        r.applyTo(lean);
        w.applyTo(lean);
    }
    const NodeAccess at{pass, matrices, count, w, winv};
    // Glow alpha scales with both glow level and opacity: 0.5 and 1.0 give 127.
    const uint8_t glowAlpha = static_cast<uint8_t>(glowLevel * 255.0f * opacity);
    const bool bike = bikeLayout();

    for (Wheel& wheel : wheels) {
        if (!at.valid(wheel.node)) continue;
        elMatrix43 m = wheel.matrix;
        // Wheels lean only on bike layouts and kind 4. lastMatrix keeps the matrix in read form,
        // before write converts it for the pass.
        if (leaning && (bike || m_kind == 4)) lean.applyTo(m);
        at.write(wheel.node, m);
        wheel.lastMatrix = m;
        if (at.valid(wheel.glowNode)) {
            elMatrix43 g = m;
            // The glow copy is enlarged by scaling only the three axis rows, so its position stays
            // put, and it takes the glow alpha.
            for (int row = 0; row < 3; ++row) g.row[row] = g.row[row] * 1.085f;
            at.write(wheel.glowNode, g);
            alpha[wheel.glowNode] = glowAlpha;
        } else if (wheel.visible) {
            // A visible wheel whose alpha is 0 (from a hidden piece or zero opacity) is shown at
            // full alpha.
            if (alpha[wheel.node] == 0) alpha[wheel.node] = 255;
        } else {
            alpha[wheel.node] = 0;
        }
    }

    // Rider-pose slots: 0 upper forks, 1 lower forks, 2 swingarm, 3 and 4 hands, 5 to 8 per-side
    // forks. The hand nodes are stored directly, without the pass conversion.
    if (bike || m_kind == 4 || m_kind == 7) {
        auto put = [&](Part p, const elMatrix43& m) {
            if (at.valid(m_part[p])) at.write(m_part[p], m);
        };
        put(kUpperForks, m_partMatrix[0]);
        put(kLowerForks, m_partMatrix[1]);
        put(kSwingarm, m_partMatrix[2]);
        for (int side = 0; side < 2; ++side)
            if (at.valid(handNode[side])) matrices[handNode[side]] = m_partMatrix[3 + side];
        put(kFrontFace, m_partMatrix[0]);
        put(kFrontFaceDamage, m_partMatrix[0]);
        // Each fender frame starts at its measured translation. Kind 3 passes through the
        // lower-fork bind and the upper-fork pose, then rises along its up row by the front-left
        // wheel's travel; other kinds only follow the upper-fork pose.
        for (Part fender : {kFrontFender, kFrontFenderDamage}) {
            if (!at.valid(m_part[fender])) continue;
            elMatrix43 frame;
            frame.row[3] = m_bind[fender].row[3];
            if (m_kind == 3) {
                m_bind[kLowerForks].applyTo(frame);
                m_partMatrix[0].applyTo(frame);
                frame.row[3] += dir(frame.row[1]) * wheels[0].travel;
            } else {
                m_partMatrix[0].applyTo(frame);
            }
            at.write(m_part[fender], frame);
        }
        if (m_kind == 4) {
            const float lift = std::max(wheels[2].travel, wheels[3].travel);
            put(kUpperForksL, m_partMatrix[6]);
            put(kUpperForksR, m_partMatrix[5]);
            put(kLowerForksL, m_partMatrix[7]);
            put(kLowerForksR, m_partMatrix[8]);
            if (at.valid(m_part[kMudFlap])) {
                elMatrix43 m = at.read(m_part[kMudFlap]);
                // The flap turns with the larger rear travel: a lift of 0.1 turns it by about
                // 0.236.
                m.rotateLocalX(lift * 1.5707964f * 1.5f);
                at.write(m_part[kMudFlap], m);
            }
            if (at.valid(m_part[kShockRear])) {
                elMatrix43 m = at.read(m_part[kShockRear]);
                // The shock's row 1 shrinks as rear-left travel grows: a travel of 0.1 gives a
                // factor of about 0.786. This factor is not clamped.
                m.row[1] = m.row[1] * (1.1f - 3.1415927f * wheels[2].travel);
                m.rotateLocalX(lift * 1.5707964f);
                at.write(m_part[kShockRear], m);
            }
        }
        // The kind 7 shock is rebuilt from its measured translation, tilted by the rear lift plus
        // a fixed angle, then carried by the swingarm pose.
        if (m_kind == 7 && at.valid(m_part[kShockRear])) {
            const float lift = std::max(wheels[2].travel, wheels[3].travel);
            elMatrix43 m;
            m.row[3] = m_bind[kShockRear].row[3];
            m.rotateLocalX(lift * 1.5707964f + 1.0471976f);
            m_partMatrix[2].applyTo(m);
            at.write(m_part[kShockRear], m);
        }
    }

    for (const Fan& fan : fans) {
        if (at.valid(fan.node)) {
            elMatrix43 m = at.read(fan.node);
            // Each fan and its glow node spin about their row 2 by the fan's angle; the
            // glow-of-glow node is hidden.
            spinAbout(m, 2, fan.angle);
            at.write(fan.node, m);
        }
        if (at.valid(fan.glowNode)) {
            elMatrix43 m = at.read(fan.glowNode);
            spinAbout(m, 2, fan.angle);
            at.write(fan.glowNode, m);
            alpha[fan.glowNode] = glowAlpha;
        }
        if (at.valid(fan.glowGlowNode)) alpha[fan.glowGlowNode] = 0;
    }

    if (at.valid(m_susp[kCaliperL])) at.write(m_susp[kCaliperL], wheels[0].caliperMatrix);
    if (at.valid(m_susp[kCaliperR])) at.write(m_susp[kCaliperR], wheels[1].caliperMatrix);

    elGraphicsDevice* device = elGraphicsDevice::instance();
    // While the device's time is frozen the engine does not jitter, and the shared random state is
    // not drawn from.
    if (!(device && device->timeFrozen)) {
        for (Susp e : {kEngine, kEngineR}) {
            if (!at.valid(m_susp[e])) continue;
            elMatrix43 m = at.read(m_susp[e]);
            // A random offset inside a sphere whose radius is the current engineShake.
            m.row[3] += elRandom::pointInSphere(gaVehicleGame.randomState, engineShake);
            at.write(m_susp[e], m);
        }
    }

    // Travels by wheel slot: 0 front left, 1 front right, 2 rear left, 3 rear right.
    const float t0 = wheels[0].travel, t1 = wheels[1].travel, t2 = wheels[2].travel, t3 = wheels[3].travel;
    const bool k12 = m_kind == 12;
    // A read-modify-write of one suspension node, skipped when the node is unbound.
    auto edit = [&](Susp s, auto&& fn) {
        if (!at.valid(m_susp[s])) return;
        elMatrix43 m = at.read(m_susp[s]);
        fn(m);
        at.write(m_susp[s], m);
    };
    auto stretch = [](elMatrix43& m, float f) { m.row[1] = m.row[1] * clamp15(f); };
    // With t2 = 0.2 the shock's row 1 is scaled by 1.1 - 0.519 = 0.581; kind 12 also raises the
    // shock by the rear-right travel.
    edit(kShockRL, [&](elMatrix43& m) { stretch(m, 1.1f - 2.5963576f * t2); if (k12) m.row[3].y += t3; });
    edit(kShockRR, [&](elMatrix43& m) { stretch(m, 1.1f - 2.5963576f * t3); if (k12) m.row[3].y += t3; });
    edit(kShockFL, [&](elMatrix43& m) { stretch(m, 1.0f - 3.1415927f * t1); if (k12) m.row[3].y += t1; });
    edit(kShockFR, [&](elMatrix43& m) { stretch(m, 1.0f - 3.1415927f * t1); if (k12) m.row[3].y += t1; });
    edit(kSpindleL, [&](elMatrix43& m) { m.row[3].y += t0; });
    edit(kSpindleR, [&](elMatrix43& m) { m.row[3].y += t1; });
    edit(kAxleRear, [&](elMatrix43& m) {
        // Kind 12 tilts the rear axle by the difference between the rear travels and raises it by
        // their mean: t2 = 0.1 and t3 = 0.3 raise it by 0.2. Other kinds spin it about row 0 by
        // the rear-right travel only.
        if (k12) {
            spinAbout(m, 2, (t3 - t2) * -40.0f * 0.017453293f);
            m.row[3].y += (t3 + t2) * 0.5f;
        } else {
            spinAbout(m, 0, t3 * 0.43633232f);
        }
    });
    edit(kAxleFront, [&](elMatrix43& m) {
        // The front axle works the same way with the front travels, but the tilt has the opposite
        // sign.
        spinAbout(m, 2, (t1 - t0) * 40.0f * 0.017453293f);
        m.row[3].y += (t1 + t0) * 0.5f;
    });
    edit(kSwingRear, [&](elMatrix43& m) { spinAbout(m, 0, t3 * 0.43633232f * 4.0f); });
    edit(kSwingRearL, [&](elMatrix43& m) { spinAbout(m, 0, t2 * 0.27925268f * 4.0f); });
    edit(kSwingRearR, [&](elMatrix43& m) { spinAbout(m, 0, t3 * 0.27925268f * 4.0f); });
    edit(kSuslinkL, [&](elMatrix43& m) { m.row[3].y += t2; });
    edit(kSuslinkR, [&](elMatrix43& m) { m.row[3].y += t3; });
    edit(kAxleL, [&](elMatrix43& m) { spinAbout(m, 2, t2 * 0.62831855f * 4.0f); });
    edit(kAxleR, [&](elMatrix43& m) { spinAbout(m, 2, t3 * -0.62831855f * 4.0f); });
    // The front swing arms and control arms slide along their own row-1 direction by their side's
    // front travel.
    for (Susp s : {kSwingFrontL, kControlFrontL}) edit(s, [&](elMatrix43& m) { m.row[3] += dir(m.row[1]) * t0; });
    for (Susp s : {kSwingFrontR, kControlFrontR}) edit(s, [&](elMatrix43& m) { m.row[3] += dir(m.row[1]) * t1; });
    edit(kSwayFront, [&](elMatrix43& m) { m.row[3].y -= t2; });
    edit(kSwayRearL, [&](elMatrix43& m) { spinAbout(m, 0, t2 * -0.87266463f); });
    edit(kSwayRearR, [&](elMatrix43& m) { spinAbout(m, 0, t3 * -0.87266463f); });
    edit(kStrapR, [&](elMatrix43& m) { stretch(m, (k12 ? 1.1f : 1.0f) - 3.1415927f * t3); });
    edit(kStrapL, [&](elMatrix43& m) { stretch(m, k12 ? 1.1f - 3.1415927f * t3 : 1.0f - 3.1415927f * t2); });

    // Every bound caliper glow takes the glow alpha.
    for (int32_t g : caliperGlow)
        if (at.valid(g)) alpha[g] = glowAlpha;

    // Every other shown node leans with the body; damage pieces follow their state.
    // Without a lean only the damage pieces' nodes can change.
    const uint32_t roles = std::min<uint32_t>(static_cast<uint32_t>(nodeRoles.size()), count);
    const uint32_t visits = leaning ? roles : static_cast<uint32_t>(m_pieceRoles.size());
    for (uint32_t k = 0; k < visits; ++k) {
        const uint32_t i = leaning ? k : m_pieceRoles[k];
        if (i >= roles) continue;
        const NodeRole& role = nodeRoles[i];
        // Wheels and wheel glows were already written, and hidden or unbound nodes and the
        // calipers are left alone.
        if (role.wheel >= 0 || role.glowWheel >= 0 || !at.valid(role.node) || alpha[role.node] == 0) continue;
        if (role.node == m_susp[kCaliperL] || role.node == m_susp[kCaliperR]) continue;
        if (!leaning && role.damagePiece < 0) continue;  // m stays as it is
        elMatrix43 m = at.read(role.node);
        if (leaning) lean.applyTo(m);
        if (role.damagePiece >= 0 && static_cast<size_t>(role.damagePiece) < damagePieces.size()) {
            DamagePiece* piece = &damagePieces[static_cast<size_t>(role.damagePiece)];
            // A piece with a parent piece takes the parent's state, so child pieces move with it.
            if (piece->parent >= 0 && static_cast<size_t>(piece->parent) < damagePieces.size())
                piece = &damagePieces[static_cast<size_t>(piece->parent)];
            // While attached, the current pose is recorded for the moment the piece comes loose. A
            // loose hinged piece with a non-zero pivot turns about its hinge axis, expressed in
            // the node's rows and scaled by the angle, then slides along row 2. A free piece uses
            // its own matrix.
            if (!piece->loose) {
                piece->matrix = m;
            } else if (piece->mode == 1 && !(piece->pivot == elVec3())) {
                elMatrix43 turn;
                turn.row[3] = elVec3();
                elVec3 axis = m.row[0] * piece->hingeAxis.x + m.row[1] * piece->hingeAxis.y +
                              m.row[2] * piece->hingeAxis.z;
                m.rotateByVectorAboutPoint(axis * piece->angle, piece->pivot);
                m.row[3] += m.row[2] * piece->slideOffset;
            } else if (piece->mode == 2) {
                m = piece->matrix;
            }
        }
        at.write(role.node, m);
    }
}

void gaCarNode::updateAltNodes(int32_t pass, elMatrix43* matrices, uint8_t*, uint32_t count) {
    // Nothing happens while a snapshot is shown. Every shadow node leans only when wobblePrevious
    // is non-zero, since the loop condition tests it.
    if (!matrices || gaCarSnapshots::showing()) return;
    const elMatrix43 w = car ? car->transform : elMatrix43();
    elMatrix43 winv = w;
    winv.invert();
    elMatrix43 lean = winv;
    elMatrix43 r;
    r.setRotationX(wobblePrevious);
    r.applyTo(lean);
    w.applyTo(lean);
    const NodeAccess at{pass, matrices, count, w, winv};
    for (uint32_t i = 0; i < count && wobblePrevious != 0.0f; ++i) {
        elMatrix43 m = at.read(static_cast<int32_t>(i));
        lean.applyTo(m);
        at.write(static_cast<int32_t>(i), m);
    }
    // Motorbike kinds copy the drawn model's fork and wheel poses onto the matching shadow slots.
    if (!gaVehicleOwner::isMotorbikeKind(m_kind)) return;
    auto put = [&](Part p, const elMatrix43& m) {
        if (at.valid(m_part[p])) at.write(m_part[p], m);
    };
    put(kShadowUpperForks, m_partMatrix[0]);
    put(kShadowLowerForks, m_partMatrix[1]);
    put(kShadowUpperForksL, m_partMatrix[6]);
    put(kShadowUpperForksR, m_partMatrix[5]);
    put(kShadowLowerForksL, m_partMatrix[7]);
    put(kShadowLowerForksR, m_partMatrix[8]);
    put(kShadowWheelFrontR, wheels[1].matrix);
    put(kShadowWheelFrontL, wheels[0].matrix);
    put(kShadowWheelFront, wheels[0].matrix);
    put(kShadowWheelRearL, wheels[3].matrix);
}

void gaCarNode::update(bool doDamage, bool throttleOn, float buildUp) {
    const float dt = frameSeconds();
    // Damage runs only when asked and when there is an owner, and loose pieces are updated only
    // while piecesMoving is set.
    if (doDamage && player) {
        updateDamage();
        if (piecesMoving) {
            updateLoosePieces();
            scrapeLoosePieces();
        }
    }
    // wobblePrevious keeps the last wobble, which editNodes and updateAltNodes lean by.
    wobblePrevious = wobble;
    if (wobbleTimer > 0.0f) {
        wobbleTimer -= dt;
        // With a timer of 0.09 the sine argument is 0.5 times pi, giving the peak wobble of
        // -0.005.
        wobble = mathSin(wobbleTimer / 0.18f * 3.1415927f) * -0.005f;
    } else {
        wobble = 0.0f;
    }
    throttleTime = throttleOn ? throttleTime + dt : 0.0f;
    // The shake target is 0.0075 at idle, 0.025 in the first second of throttle, and 0.01 after
    // that. Each call closes 95% of the gap, so going from 0.0075 toward 0.025 gives 0.024125.
    const float target = throttleTime >= 1.0f ? 0.01f : (throttleTime > 0.0f ? 0.025f : 0.0075f);
    engineShake += (target - engineShake) * 0.95f;
    if (bodyVisual) {
        // Every node's dirt is set to buildUp on each call.
        if (elVisualShader* m = bodyVisual->getShader().get())
            for (uint32_t i = 0; i < m->nodeDirt.size(); ++i) m->nodeDirt[i] = buildUp;
    }
    for (Fan& fan : fans) updateFan(fan, throttleOn);
    elGraphicsDevice* device = elGraphicsDevice::instance();
    const float steps = device ? static_cast<float>(device->stepCount) : 1.0f;
    // Glow moves by its rate times the device step count, then is clamped to [0, 1]: a rate of 0.1
    // over 2 steps adds 0.2.
    glowLevel += glowRising ? glowRate * steps : -glowRate * steps;
    glowLevel = clampFloat(glowLevel, 0.0f, 1.0f);
}

void gaCarNode::updateFan(Fan& fan, bool throttleOn) {
    const float dt = frameSeconds();
    // Under throttle the timer counts up. Once it passes spinDelay it jumps to spinDelay +
    // holdTime, and maxSpin is redrawn in [2.05, 2.95]. Off throttle it counts down to 0, so with
    // a delay of 3 and a hold of 5 the fan keeps spinning up for about 5 seconds after release.
    if (throttleOn) {
        if (fan.runTimer < fan.spinDelay + fan.holdTime) {
            fan.runTimer += dt;
            if (fan.runTimer > fan.spinDelay) {
                fan.runTimer = fan.spinDelay + fan.holdTime;
                fan.maxSpin = 2.5f + elRandom::nextRange(gaVehicleGame.randomState, -0.45f, 0.45f);
            }
        }
    } else {
        fan.runTimer = std::max(fan.runTimer - dt, 0.0f);
    }
    // Spin grows by dt up to maxSpin while the timer is past the delay; otherwise it decays to a
    // floor of 0.01.
    fan.spin = fan.runTimer > fan.spinDelay ? std::min(fan.spin + dt, fan.maxSpin) : std::max(fan.spin - dt, 0.01f);
    if (fan.spin > 0.0f) {
        // Speed is linear in spin: spin at half of maxSpin gives the midpoint between slowSpeed
        // and fastSpeed.
        const float speed = fan.slowSpeed + (fan.fastSpeed - fan.slowSpeed) * fan.spin / fan.maxSpin;
        if (speed != 0.0f) {
            fan.angle += dt * speed;
            // The angle is wrapped back by one full turn per call.
            if (fan.angle > 6.2831855f) fan.angle -= 6.2831855f;
        }
    }
}

void gaCarNode::reset() {
    // The damage and per-frame state are cleared. Each fan's delay, hold, speeds and maxSpin are
    // kept, and maskDirty forces the next mask rewrite.
    resetDamage();
    glowLevel = glowRate = 0.0f;
    glowRising = 0;
    impactPoint = elVec3();
    wobble = wobbleTimer = 0.0f;
    previousVelocity = elVec3();
    maskDirty = 1;
    engineShake = throttleTime = 0.0f;
    for (Fan& f : fans) f.angle = f.runTimer = f.spin = 0.0f;
}
