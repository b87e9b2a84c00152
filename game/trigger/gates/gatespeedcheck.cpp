/*
 * Implements the speed-check gate: a box trigger whose model shows the target speed in digits,
 * with a door and lights driven by two of the visual's clocks and physics bodies for the frame and
 * door. The constructor reads the font and door node matrices from a node file beside the model,
 * builds and measures the visual, makes the bodies and sizes the trigger box. Each update shuts
 * the door while the local car's scaled speed is below the target, opens it otherwise, and steps
 * the door and light clocks toward their targets. onEnter and onExit end the race or record the
 * passing speed.
 */
#include "game/trigger/gates/gatespeedcheck.h"

#include <strings.h>

#include <cmath>

#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/core/memory/vectorfast.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/collision/collisionprimitive.h"
#include "engine/physics/files/physfile.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "engine/visual/visual3d.h"
#include "game/base/steptime.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/trigger/triggerrace.h"

namespace {

// Collision groups and masks of the frame and the shut door.
constexpr uint16_t kFrameGroup = 4;
constexpr uint16_t kDoorGroup = 2;
constexpr uint16_t kGateMask = 25;
constexpr float kGateFriction = 4.0f;
constexpr float kGateRestitution = 1.0f;

// Sets friction and restitution, zeroes both velocities and moves the body to the given matrix. A
// body without a rigid body is left as it is.
void settle(gaPhys& body, const elMatrix43& at) {
    btRigidBody* rb = body.rigidBody();
    if (!rb) return;
    rb->setFriction(kGateFriction);
    rb->setRestitution(kGateRestitution);
    body.setLinearVelocity(elVec3());
    body.setAngularVelocity(elVec3());
    body.resetTransform(at);
}

}  // namespace

void gaGateSpeedCheckNodes::bindNodes(const std::vector<std::string>& names) {
    // Binds the first node named door_node, ignoring case; the loop stops once it is bound.
    for (size_t i = 0; i < names.size() && doorNode == -1; ++i)
        if (strcasecmp(names[i].c_str(), "door_node") == 0) doorNode = static_cast<int32_t>(i);
}

void gaGateSpeedCheckNodes::updateNodes(elMatrix43* m, uint8_t*, int32_t count) {
    if (doorNode < 0 || doorNode >= count) return;
    // Each draw stores the door node's matrix, plus a copy whose position is moved by minus half
    // its second row.
    bound = m[doorNode];
    current = bound;
    current.row[3] -= bound.row[1] * 0.5f;
}

void gaSpeedDigits::layout(float targetSpeed, float sw) {
    // A non-positive, NaN or infinite sheet width falls back to 1.
    if (!(sw > 0.0f) || !std::isfinite(sw)) sw = 1.0f;
    count = targetSpeed < 100.0f ? 2 : 3;
    // With sw 1, scale is 20/1024 ≈ 0.0195 and step is floor(21.59 - 3) = 18. For two digits, x is
    // -(36 + 3)/2 + k*18, which gives -19.5, -1.5 and 16.5.
    scale = 20.0f / (1024.0f * sw);
    step = std::floor(367.0f * sw / 17.0f - 3.0f * sw);
    for (int k = 0; k < 3; ++k) x[k] = -(count * step + 3.0f * sw) / 2.0f + k * step;
}

void gaSpeedDigits::show(float targetSpeed, bool live) {
    int32_t v = 0;
    // Zero, negative and NaN targets read 0. Targets at or above 2e9 are clamped before the cast,
    // so the conversion stays within int32.
    if (targetSpeed > 0.0f) v = targetSpeed >= 2.0e9f ? 2000000000 : static_cast<int32_t>(targetSpeed);
    count = targetSpeed < 100.0f ? 2 : 3;
    // Targets of 999 mph or more read 9 9 9.
    if (v >= 999) v = 999;
    int32_t d[3] = {0, 0, 0};
    // For example, 85 reads 8 5, 250 reads 2 5 0, and 99.9 truncates to 99 and still uses two
    // digits.
    if (count == 2) {
        d[0] = v / 10;
        d[1] = v % 10;
    } else {
        d[0] = v / 100;
        d[1] = (v % 100) / 10;
        d[2] = v % 10;
    }
    for (int k = 0; k < 3; ++k) {
        value[k] = d[k] < 0 ? 0 : (d[k] > 9 ? 9 : d[k]);
        // A digit is shown only when live and within the count, so the third digit stays hidden
        // for two-digit targets.
        shown[k] = live && k < count;
    }
}

gaTriggerGateSpeedCheck::gaTriggerGateSpeedCheck(const char* name_, const elMatrix43& t, const char* model,
                                                 float target, const elVec3& size, float sheetWidth)
    : gaTriggerBase(kTriggerOrientedBox, name_, t), targetSpeed(target) {
    look.model = (model && *model) ? model : "misc/speedgate/speedgate";
    look.matrix = t;
    look.matrix.row[2] = -look.matrix.row[2];
    look.matrix.orthonormalise();
    look.shown = true;
    modelSize = size;
    // doorNodeMatrix is set here before makeBodies places the door body with it.
    readNodeFile();
    look.createVisual(&nodeCallback);
    if (elVisual3d* v = look.visual.get()) {
        // The gate drives clocks 2 and 4 itself; none follows the game's time.
        v->flags = static_cast<uint8_t>((v->flags | elVisual3d::kFlagThreeClocks) &
                                        ~(elVisual3d::kFlagClock1Running | elVisual3d::kFlagClock2Running |
                                          elVisual3d::kFlagClock3Running));
        // Clocks at indices 1 and 3 carry the light and door values written in update; both start
        // at 0.
        v->clocks[1] = v->clocks[3] = 0.0f;
        elVec3 first, second;
        if (elGraphicsDevice* device = gaLevelServices::graphics())
            if (device->getModelBounds(v->model, first, second, true)) {
                const elVec3 d = second - first;
                const elVec3 measured(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
                // The measured bounds replace the given size only when all three extents are
                // positive.
                if (measured.x > 0.0f && measured.y > 0.0f && measured.z > 0.0f) modelSize = measured;
            }
    }
    makeBodies();
    // The sheet width is divided by 1024, so a sheet 1024 wide lays out with sw 1.
    digits.layout(targetSpeed, sheetWidth / 1024.0f);
    if (gaTriggerRace* race = gaTriggerRace::instance()) race->loadSound("UI/MenuNav/Tally_Blit");
    elMatrix43 box = look.matrix;
    box.row[0] *= modelSize.x;
    box.row[1] *= modelSize.y;
    box.row[2] *= modelSize.z;
    setupShape(box);
}

gaTriggerGateSpeedCheck::~gaTriggerGateSpeedCheck() {
    look.releaseVisual();
    elPhysWorld* world = elPhysWorld::instance();
    // Each body leaves the world only if it has a rigid body in the world, before the owning
    // pointers are reset.
    for (gaPhys* body : {doorBody.get(), frameBody.get()})
        if (world && body && body->rigidBody() && body->isInWorld()) world->removeBody(body);
    doorBody.reset();
    frameBody.reset();
    frameCollision = elSSP<elCollisionPrimitive3d>();
}

void gaTriggerGateSpeedCheck::readNodeFile() {
    const std::string& path = look.model;
    // The node file is the model path up to its last '/' (or last '\\' when there is no '/') plus
    // "/nodes". For example, misc/speedgate/speedgate gives misc/speedgate/nodes. A path with
    // neither separator has no node file.
    size_t cut = path.rfind('/');
    if (cut == std::string::npos) cut = path.rfind('\\');
    if (cut == std::string::npos) return;
    const elModelResource nodeFile((path.substr(0, cut) + "/nodes").c_str());
    elGraphicsDevice* device = gaLevelServices::graphics();
    if (!device || !device->modelFileExists(nodeFile)) return;
    vectorfast<elModelNodeEntry> entries;
    device->getModelNodes(nodeFile, entries);
    bool font = false, door = false;
    for (const elModelNodeEntry& e : entries) {
        const char* name = e.name ? e.name : "";
        // Only the first font_node and the first door_node_collision count, each composed with the
        // look matrix.
        if (!font && strcasecmp(name, "font_node") == 0) {
            fontNodeMatrix = look.matrix * e.transform;
            font = true;
        } else if (!door && strcasecmp(name, "door_node_collision") == 0) {
            doorNodeMatrix = look.matrix * e.transform;
            door = true;
        }
    }
}

void gaTriggerGateSpeedCheck::makeBodies() {
    elPhysWorld* world = elPhysWorld::instance();
    if (!world) return;
    // The door's physics file is the model path with "door" appended, for example
    // misc/speedgate/speedgatedoor.
    const elPhysResource doorFile((look.model + "door").c_str());
    doorBody = std::make_unique<gaPhys>(0, "gaTriggerGateSpeedCheck door");
    if (elPhysFile::exists(doorFile))
        doorBody->createCompoundBodyFromFile(doorFile, doorNodeMatrix, 0.0f, elVec3(1, 1, 1), elVec3());
    // The door is settled but not added to the world; setDoorInWorld adds it when the door shuts.
    settle(*doorBody, doorNodeMatrix);
    elCollisionDevice3d* collision = gaLevelServices::collision();
    const elModelResource model(look.model.c_str());
    // Without a collision device or the model file there is no frame body.
    if (!collision || !collision->modelFileExists(model)) return;
    frameCollision = collision->createTrimesh(model, 0);
    auto* mesh = dynamic_cast<elTrimeshPrimitive*>(frameCollision.get());
    if (!mesh) return;
    frameBody = std::make_unique<gaPhys>(0, "gaTriggerGateSpeedCheck frame");
    frameBody->createTriMeshBody(mesh, look.model.c_str());
    settle(*frameBody, look.matrix);
    if (frameBody->rigidBody() && !frameBody->isInWorld()) world->addBody(frameBody.get(), kFrameGroup, kGateMask);
}

void gaTriggerGateSpeedCheck::setDoorInWorld(bool in) {
    // doorInWorld records the request even when no body can be added or removed.
    doorInWorld = in;
    elPhysWorld* world = elPhysWorld::instance();
    if (!world || !doorBody || !doorBody->rigidBody()) return;
    if (in && !doorBody->isInWorld()) world->addBody(doorBody.get(), kDoorGroup, kGateMask);
    if (!in && doorBody->isInWorld()) world->removeBody(doorBody.get());
}

void gaTriggerGateSpeedCheck::reset() {
    doorValue = 0.0f;
    // A target of -1 lets the first shutDoor or openDoor call go through, since both early returns
    // need a target other than -1.
    doorTarget = -1.0f;
    lightLow = lightHigh = lightValue = lightTarget = 0.0f;
    shownSpeed = 0.0f;
    endTimer = 0.0f;
    passed = false;
    doorShut = false;
    setDoorInWorld(false);
    showDigits();
}

void gaTriggerGateSpeedCheck::onLinkChanged(int32_t view, bool live) {
    if (view < 0 || view >= 32) return;
    if (live)
        liveMask |= 1u << view;
    else
        liveMask &= ~(1u << view);
    // Once any view is live, shown takes this call's live value. With the mask at 0, shown keeps
    // its previous value.
    if (liveMask != 0) look.shown = live;
    look.sync();
    showDigits();
}

void gaTriggerGateSpeedCheck::shutDoor() {
    // Repeated calls while shut do nothing, so the light cycle is not restarted every step.
    if (doorShut && doorTarget != -1.0f) return;
    doorShut = true;
    // When shut, the door clock heads to 10 and the lights cycle between 13 and 19, starting at
    // 19. When open, the door heads to 0 and the lights cycle between 0 and 9.
    doorTarget = 10.0f;
    lightLow = lightTarget = 13.0f;
    lightHigh = lightValue = 19.0f;
    setDoorInWorld(true);
    digits.red = true;
}

void gaTriggerGateSpeedCheck::openDoor() {
    if (!doorShut && doorTarget != -1.0f) return;
    doorShut = false;
    doorTarget = 0.0f;
    lightLow = lightTarget = 0.0f;
    lightHigh = lightValue = 9.0f;
    digits.red = false;
}

namespace {

// Moves value one step toward target and reports arrival. A gap no larger than the step snaps
// exactly: value 9.5, target 10 and step 0.67 give 10 and true.
bool approach(float& value, float target, float step) {
    if (std::fabs(target - value) <= step) {
        value = target;
        return true;
    }
    value += value < target ? step : -step;
    return false;
}

}  // namespace

void gaTriggerGateSpeedCheck::update() {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    gaTriggerRace* race = gaTriggerRace::instance();
    const float dt = stepTimeScaled;
    if (!passed) {
        const int32_t local = race ? race->firstLocalCar() : -1;
        // The local car's speed is scaled by 2.2369363 into the units of targetSpeed. It reads 0
        // without a local car and stays frozen once the gate is passed.
        shownSpeed = local >= 0 ? race->speed(local) * 2.2369363f : 0.0f;
    }
    showDigits();
    // After a pass, the door no longer reacts to speed. The end timer runs down and, on reaching
    // 0, marks the race ended and finished.
    if (passed) {
        if (endTimer > 0.0f) {
            endTimer -= dt;
            if (endTimer <= 0.0f && race) {
                race->setRaceEnded();
                race->setRaceFinished();
            }
        }
    } else if (targetSpeed > shownSpeed) {
        shutDoor();
    } else {
        openDoor();
    }
    // The door moves 40 clock units per scaled second; at steps of 1/60 s, going from 0 to 10
    // takes 15 steps. The door body leaves the world only when an open door reaches its target, so
    // it blocks cars until fully opened.
    if (approach(doorValue, doorTarget, 40.0f * dt) && !doorShut) setDoorInWorld(false);
    doorClock = doorValue > 0.0f ? doorValue : 0.0f;
    // The lights move 1 unit per scaled second and bounce between low and high. The shut lights
    // take 6 s to go from 19 to 13.
    if (approach(lightValue, lightTarget, dt)) lightTarget = lightTarget == lightLow ? lightHigh : lightLow;
    lightClock = lightValue > 0.0f ? lightValue : 0.0f;
    if (elVisual3d* v = look.visual.get()) {
        v->clocks[1] = lightClock;
        v->clocks[3] = doorClock;
        look.sync();
        if (gaLevelEnvironment* env = gaLevelEnvironment::instance()) env->classifyVisual(v);
    }
}

void gaTriggerGateSpeedCheck::onEnter(int32_t car, const elVec3&) {
    if (passed) return;
    // Kept as is: any car marks the gate passed, so a ghost arriving first
    // freezes the door and the readout for the rest of the race.
    passed = true;
    // Through an open door nothing more happens. A local car meeting a shut door is wiped out if
    // its speed exceeds 13.4112 (30 after the 2.2369363 scaling). The race is then marked finished
    // and ends 2.0 s later.
    if (!doorShut) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race || !race->isLocal(car)) return;
    if (race->speed(car) > 13.4112f) race->wipeOut(car);
    endTimer = 2.0f;
    race->setRaceFinished();
}

void gaTriggerGateSpeedCheck::onExit(int32_t car) {
    // A car leaving an open gate plays the pass sound and calls openDoor, which returns at once
    // unless doorTarget is still -1. It then records the speed frozen at the pass for that car.
    // Leaving a shut gate does nothing.
    if (doorShut) return;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (race) race->playSound("UI/MenuNav/Tally_Blit", race->profileEffectsVolume(), 0.0f, 1.0f);
    openDoor();
    if (race) race->addSpeedCheck(car, shownSpeed);
}
