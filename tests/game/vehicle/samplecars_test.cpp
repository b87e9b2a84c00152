// The sample vehicles as the build packs them: the node models answer the
// node tree's queries through the platform's model registry, so the cars
// take their kinds, wheel positions (centre height = tyre radius, as the
// handling model reads it), body box and exhaust frames from them; seen from
// behind, the left wheels draw on the screen's left.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "carfixture.h"
#include "chaseview.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/base/event/eventsetup.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "platform/win/core/filemanager.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/textureset.h"
#include "platform/win/visual/resources/visualresources.h"

namespace {

// A device that answers the model queries from the packed sample data.
class PackDevice : public FakeGraphicsDevice {
public:
    void loadModel(const elModelResource& token, bool async) override {
        wsVisualResources::instance().acquireModel(token, async);
    }
    bool isModelLoaded(const elModelResource& token) override {
        return wsVisualResources::instance().isModelLoaded(token);
    }
    bool getModelNodeInfo(const elModelResource& token, const char* name, elMatrix43& t, elVec3& a, elVec3& b,
                          bool loadNow) override {
        return token.isValid() && wsVisualResources::instance().getModelNodeInfo(token, name, t, a, b, loadNow);
    }
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        if (token.isValid()) wsVisualResources::instance().appendModelNodes(token, -1, out);
    }
    bool getModelBounds(const elModelResource& token, elVec3& a, elVec3& b, bool loadNow) override {
        return token.isValid() && wsVisualResources::instance().getModelBounds(token, a, b, loadNow);
    }
    bool animationFileExists(const elAnimationResource& token) override {
        elFileManager* files = elSingleton<elFileManager>::instance();
        return token.isValid() && files && files->exists(("graphics/" + std::string(token.c_str()) + ".anim.bdae").c_str());
    }
    bool getAnimationInfo(const elAnimationResource& token, int32_t& frames, float& seconds,
                          vectorfast<elName>* channels, bool loadNow) override {
        if (!token.isValid() || !wsVisualResources::instance().animationInfo(token, seconds, channels, loadNow))
            return false;
        frames = static_cast<int32_t>(seconds * 30.0f + 0.5f);
        return true;
    }
};

class SampleCars : public testing::Test {
protected:
    void SetUp() override {
        const char* binary = std::getenv("PELMAR_BINARY_DIR");
        ASSERT_TRUE(binary);
        fm = std::make_unique<wsFileManager>();
        fm->setDataRoot(std::string(binary) + "/run");
        ASSERT_TRUE(fm->mountPacks());
    }
    void TearDown() override {
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        fm.reset();
    }
    std::unique_ptr<wsFileManager> fm;
    PackDevice device;
    TestCarHost host;
};

void expectNear(const elVec3& a, const elVec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

}  // namespace

TEST_F(SampleCars, QuontelIsACarWithTwoExhausts) {
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    EXPECT_EQ(owner.kind, 0);
    EXPECT_TRUE(device.isModelLoaded(car.lodModel[0]));
    EXPECT_TRUE(device.isModelLoaded(car.shadowModel));
    expectNear(car.frontWheelOffset, elVec3(0.8f, 0.33f, 1.35f));
    expectNear(car.rearWheelOffset, elVec3(0.8f, 0.35f, -1.3f));
    expectNear(car.bodyExtent, elVec3(1.9f, 1.05f, 4.2f));  // ground to roof
    expectNear(car.boxCentre, elVec3(0, 0.525f, 0));
    ASSERT_EQ(car.bodyNodes->exhaustFrames.size(), 2u);
    EXPECT_TRUE(car.nodeLight[0] && car.nodeLight[1] && !car.nodeLight[2]);
    EXPECT_NEAR(car.bodyNodes->groundPoints[1].position.z, 2.15f, 1e-5f);
}

TEST_F(SampleCars, TruskIsABikeWhoseWheelsHangOnForkAndSwingArm) {
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("trusk")}, &owner);
    EXPECT_EQ(owner.kind, 5);
    EXPECT_TRUE(car.bodyNodes->lowerForksOnBody);
    EXPECT_EQ(car.bodyNodes->frontWheelLayout, 1);
    expectNear(car.frontWheelOffset, elVec3(0, 0.31f, 0.7f));
    expectNear(car.rearWheelOffset, elVec3(0, 0.33f, -0.7f));
    // Standing still, the fallback pose puts each wheel where the node model has it.
    car.computeFallbackPose();
    expectNear(car.wheels[0].worldMatrix.row[3], elVec3(0, 0.31f, 0.7f));
    expectNear(car.wheels[2].worldMatrix.row[3], elVec3(0, 0.33f, -0.7f));
    EXPECT_GT(car.bodyNodes->partMatrix(3).row[3].x, 0.0f);  // the left hand on the left wheels' side
}

// Seen from behind, the way the chase camera frames the car, the left wheels
// (the node model's "_l" wheels, 0 and 2) draw on the left of the screen and
// the front wheels above the rear ones, whichever way the car faces.
TEST_F(SampleCars, SeenFromBehindTheLeftWheelsDrawOnTheScreensLeft) {
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    for (float heading : {0.0f, 1.5707964f, 3.1415927f, -0.7f}) {
        car.transform.setRotationY(heading);
        car.transform.row[3] = elVec3(20.0f, 0.0f, -40.0f);
        car.computeFallbackPose();
        const ChaseView view(car.transform);
        float x[4], y[4];
        for (int i = 0; i < 4; ++i)
            ASSERT_TRUE(view.project(car.wheels[static_cast<size_t>(i)].worldMatrix.row[3], x[i], y[i])) << heading;
        EXPECT_LT(x[0], 0.0f) << heading;
        EXPECT_LT(x[2], 0.0f) << heading;
        EXPECT_GT(x[1], 0.0f) << heading;
        EXPECT_GT(x[3], 0.0f) << heading;
        EXPECT_GT(y[0], y[2]) << heading;
        EXPECT_GT(y[1], y[3]) << heading;
    }
}

namespace {

// The vehicle select's cars: the game's own table, six per driver colour.
std::vector<const char*> selectableCars() {
    std::vector<const char*> ids;
    for (const auto& row : vehicleIdsByColour)
        for (const char* id : row) ids.push_back(id);
    return ids;
}

std::vector<std::string> nodeNames(FakeGraphicsDevice& device, const std::string& model) {
    vectorfast<elModelNodeEntry> list;
    device.getModelNodes(elModelResource(model.c_str()), list);
    std::vector<std::string> names;
    for (const elModelNodeEntry& e : list) names.push_back(e.name ? e.name : "");
    return names;
}

}  // namespace

// Every car a player can pick in the vehicle select has its whole set in the packs:
// the models the game loads for it (body at both levels of detail in paint and
// livery, nodes, shadow, damage animation and damaged wheels, collision hull,
// driver animations, the three liveries the select offers), the select's own
// models of it, and a handling row. The select's car has the node tree of the car
// the game then builds: the same shape, that of the body it shares.
TEST_F(SampleCars, EverySelectableCarHasItsWholeModelSet) {
    elFileManager* files = elSingleton<elFileManager>::instance();
    ASSERT_TRUE(files);
    gaVehicleManager manager;
    const char* const gameFiles[] = {
        "nodes.bdae", "lod0_livery.bdae", "lod0_paint.bdae", "lod1_livery.bdae", "lod1_paint.bdae",
        "shadow.bdae", "collision.hzc", "lod0_damage.anim.bdae", "wheel_front_l_damage.bdae",
        "wheel_front_r_damage.bdae", "wheel_rear_l_damage.bdae", "wheel_rear_r_damage.bdae",
        "driveranim/animdriver.anim.bdae", "driveranim/idle.anim.bdae", "textures/batchTextures.brres",
        "textures/livery0/batchTextures.brres", "textures/livery1/batchTextures.brres",
        "textures/livery2/batchTextures.brres"};
    const char* const selectFiles[] = {"lod1_livery.bdae", "lod1_paint.bdae", "shadow.bdae",
                                       "textures/batchTextures.brres", "textures/livery0/batchTextures.brres",
                                       "textures/livery1/batchTextures.brres",
                                       "textures/livery2/batchTextures.brres"};
    const std::vector<const char*> cars = selectableCars();
    for (const char* id : cars) {
        ASSERT_TRUE(id && *id);
        const std::string game = std::string("graphics/vehicles/") + id + "/";
        for (const char* file : gameFiles) EXPECT_TRUE(files->exists((game + file).c_str())) << game << file;
        const std::string select = std::string("graphics/BE/VehicleSelect/") + id + "/";
        for (const char* file : selectFiles) EXPECT_TRUE(files->exists((select + file).c_str())) << select << file;
        EXPECT_NE(manager.findCarParams(elName(id), false), nullptr) << id << ": no handling row";
        // The node tree the game builds the car on.
        const std::vector<std::string> shape = nodeNames(device, std::string("vehicles/") + id + "/nodes");
        ASSERT_FALSE(shape.empty()) << id;
        EXPECT_EQ(nodeNames(device, std::string("vehicles/") + id + "/lod0_livery"), shape) << id;
        EXPECT_EQ(nodeNames(device, std::string("BE/VehicleSelect/") + id + "/lod1_livery"), shape) << id;
        // The game builds the car from them: its body and shadow load.
        TestCarOwner owner;
        gaCar built(gaVehicleInfo{elName(id)}, &owner);
        EXPECT_TRUE(device.isModelLoaded(built.lodModel[0])) << id;
        EXPECT_TRUE(device.isModelLoaded(built.shadowModel)) << id;
    }
}

namespace {

// The packed sample data with the damaged pose sampled from the animation registry,
// the way the game's wiring does it.
class SampleCarDamage : public SampleCars {
protected:
    void SetUp() override {
        SampleCars::SetUp();
        gaCarDamageServices::sampleBonePose = [](const char* name, const char* channel, float frame, elMatrix43& out) {
            wsAnimationHandle a = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource(name), false);
            if (!a.isLoaded()) return false;
            const int32_t c = a->findChannel(channel);
            return c >= 0 && a->sampleNode(c, frame / 30.0f, false, nullptr, out);
        };
    }
    void TearDown() override {
        gaCarDamageServices::sampleBonePose = nullptr;
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        SampleCars::TearDown();
    }
};

}  // namespace

TEST_F(SampleCarDamage, QuontelHasPiecesAndANoseBoneBentByItsDamageAnimation) {
    TestCarOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    ASSERT_TRUE(car.bodyNodes && car.bodyVisual);
    ASSERT_TRUE(car.bodyNodes->skeleton) << "no damage skeleton from vehicles/quontel/lod0_damage";
    const gaCarDamageBone* nose = nullptr;
    for (const gaCarDamageBone& b : car.bodyNodes->skeleton->bones)
        if (b.name == "nose_damageBone") nose = &b;
    ASSERT_NE(nose, nullptr);
    EXPECT_TRUE(nose->isDamageBone);
    // Frame 0 is the rest pose; the last frame moves the nose back and down.
    expectNear(nose->restPose.row[3], elVec3(0, 0, 2.0f));
    expectNear(nose->damagedPose.row[3], elVec3(0, -0.12f, 1.7f));

    // Bound as the blender binds the drawn model: the kit's pieces with their behaviour.
    vectorfast<elModelNodeEntry> list;
    device.getModelNodes(car.bodyVisual->model, list);
    std::vector<std::string> names;
    for (const elModelNodeEntry& e : list) names.push_back(e.name ? e.name : "");
    BoundModel model(names);
    model.bind(*car.bodyNodes);
    struct Expect {
        const char* name;
        int32_t mode;
        bool glass;
    };
    for (const Expect& e : {Expect{"bonnet_damage", 1, false}, Expect{"bumper_front_damage", 1, false},
                            Expect{"bumper_rear_damage", 1, false}, Expect{"door_l_damage", 1, false},
                            Expect{"windshield_glass_damage", 0, true}}) {
        const int32_t at = model.index(e.name);
        ASSERT_GE(at, 0) << e.name;
        const int32_t role = car.bodyNodes->nodeRoles[static_cast<size_t>(at)].damagePiece;
        ASSERT_GE(role, 0) << e.name;
        const gaCarNode::DamagePiece& p = car.bodyNodes->damagePieces[static_cast<size_t>(role)];
        EXPECT_EQ(p.mode, e.mode) << e.name;
        EXPECT_EQ(p.isGlass != 0, e.glass) << e.name;
    }
}

TEST_F(SampleCarDamage, DamagedWheelsWingsAndAirResistanceArePacked) {
    elVec3 a, b;
    for (const char* model : {"vehicles/quontel/wheel_front_l_damage", "vehicles/quontel/wheel_front_r_damage",
                              "vehicles/quontel/wheel_rear_l_damage", "vehicles/quontel/wheel_rear_r_damage",
                              "vehicles/skyvrolt/wing_l_livery", "vehicles/skyvrolt/wing_l_paint",
                              "vehicles/skyvrolt/wing_r_livery", "vehicles/skyvrolt/wing_r_paint",
                              "misc/airresist/airresist"})
        EXPECT_TRUE(device.getModelBounds(elModelResource(model), a, b, true)) << model;
    for (const char* animation : {"misc/airresist/airresist_good", "misc/airresist/airresist_bad"})
        EXPECT_TRUE(device.animationFileExists(elAnimationResource(animation))) << animation;
    // The jet car's wings hang on its two pivots.
    TestCarOwner owner;
    gaCar jet(gaVehicleInfo{elName("skyvrolt")}, &owner);
    ASSERT_TRUE(jet.bodyNodes);
    expectNear(jet.bodyNodes->getLeftWingPivot().row[3], elVec3(0.9f, 0.6f, -0.4f));
    expectNear(jet.bodyNodes->getRightWingPivot().row[3], elVec3(-0.9f, 0.6f, -0.4f));
}

namespace {

// A local player with health, for the crash.
class CrashOwner : public TestCarOwner {
public:
    float health() const override { return healthValue; }
    float maxHealth() const override { return 100.0f; }
    void setHealth(float v) override { healthValue = std::clamp(v, 0.0f, 100.0f); }
    float healthValue = 100.0f;
};

}  // namespace

// The sample car driven at full throttle into a wall in a real physics world: its
// handling model reports the hit, the damage reaches the pieces and the nose bone,
// and the skeleton's blender hooks then hand out a nose pushed back from its rest
// pose; front pieces hang loose.
TEST_F(SampleCarDamage, DrivenIntoAWallTheCarShowsLoosePiecesAndABentNose) {
    elPhysWorld world(1.0f / 120.0f);
    world.setGravity(25.0f);
    const float savedStep = stepTimeScaled, savedRate = simulationRate;
    stepTimeScaled = 1.0f / 120.0f;
    simulationRate = 120.0f;
    gaVehicleGame = gaVehicleGameState();
    elMatrix43 groundAt, wallAt;
    groundAt.row[3] = elVec3(0, -1.0f, 0);
    wallAt.row[3] = elVec3(0, 2.0f, 30.0f);
    gaPhys ground(2, "ground"), wall(2, "wall");
    ground.createBoxBody(elVec3(200, 1, 200), groundAt, 0.0f, elVec3(1, 1, 1), elVec3());
    wall.createBoxBody(elVec3(20, 2, 1), wallAt, 0.0f, elVec3(1, 1, 1), elVec3());
    world.addBody(&ground, 2, 0x7FFF);
    world.addBody(&wall, 2, 0x7FFF);

    gaVehicleManager manager;
    gaCarParams* params = manager.findCarParams(elName("quontel"), false);
    ASSERT_NE(params, nullptr);
    CrashOwner owner;
    gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
    ASSERT_TRUE(car.bodyNodes && car.bodyNodes->skeleton && car.bodyVisual);
    vectorfast<elModelNodeEntry> list;
    device.getModelNodes(car.bodyVisual->model, list);
    std::vector<std::string> names;
    for (const elModelNodeEntry& e : list) names.push_back(e.name ? e.name : "");
    BoundModel model(names);
    gaCarSkeletal& skeleton = *car.bodyNodes->skeleton;
    // The blender's pass over the drawn model: each node's local matrix through the
    // local hook, composed with its parent's, then through the world hook. Answers the
    // model-space matrices.
    const auto blend = [&] {
        std::vector<elMatrix43> world(list.size());
        for (size_t i = 0; i < list.size(); ++i) {
            elModelNodeRecord record;
            record.name = list[i].name;
            elMatrix43 local = list[i].transform;
            skeleton.adjustLocalBone(&record, static_cast<int32_t>(i), local);
            const int32_t parent = list[i].parent;
            world[i] = parent >= 0 && static_cast<size_t>(parent) < i ? world[static_cast<size_t>(parent)] * local : local;
            skeleton.adjustWorldBone(&record, static_cast<int32_t>(i), world[i]);
        }
        return world;
    };
    const size_t noseNode = static_cast<size_t>(model.index("nose_damageBone"));
    // Bound with the model-space rest matrices, as the blender binds.
    const std::vector<elMatrix43> rest = blend();
    model.binds = rest;
    model.bind(*car.bodyNodes);
    const std::vector<elMatrix43> before = blend();

    gaVehiclePhys vehicle(&owner);
    owner.phys = &vehicle;
    vehicle.carParams = *params;
    vehicle.setVehicleModel(elName("quontel"), &car);
    elMatrix43 start;
    start.row[3] = elVec3(0, 0.3f, 0);
    vehicle.resetTransform(vehicle.modelToBodyTransform(start), true);
    vehicle.resetContactState();
    manager.vehicles.push_back(&vehicle);
    // Frames of one physics step each: the node update sees every hit.
    const auto frame = [&] {
        vehicle.postStep();
        manager.stepSimulation();
        car.takeVehicleState(vehicle);
        blend();
        car.bodyNodes->updateDamage();
    };
    vehicle.setControlInput(gaVehicleControls());
    for (int i = 0; i < 120; ++i) frame();
    gaVehicleControls full;
    full.accelerate = 1.0f;
    vehicle.setControlInput(full);
    float fastest = 0.0f;
    for (int i = 0; i < 720 && owner.healthValue >= 100.0f; ++i) {
        frame();
        fastest = std::max(fastest, car.velocity.length());
    }
    for (int i = 0; i < 60; ++i) frame();
    manager.vehicles.clear();
    stepTimeScaled = savedStep;
    simulationRate = savedRate;
    EXPECT_GT(fastest, 10.0f);
    EXPECT_LT(owner.healthValue, 100.0f) << "the car stopped at z " << car.transform.row[3].z;

    // Loose pieces: the hit reached the front of the car.
    int32_t loose = 0;
    for (const gaCarNode::DamagePiece& p : car.bodyNodes->damagePieces) loose += p.loose;
    EXPECT_GT(loose, 0);
    // Read back through the blender's hooks: the nose is pushed back and down from
    // where it stood before the crash.
    const gaCarDamageBone* nose = nullptr;
    for (const gaCarDamageBone& b : skeleton.bones)
        if (b.name == "nose_damageBone") nose = &b;
    ASSERT_NE(nose, nullptr);
    EXPECT_GT(nose->damage, 0.0f);
    const std::vector<elMatrix43> after = blend();
    EXPECT_LT(after[noseNode].row[3].z, before[noseNode].row[3].z - 0.01f);
    EXPECT_LT(after[noseNode].row[3].y, before[noseNode].row[3].y);
    world.removeBody(&wall);
    world.removeBody(&ground);
}

namespace {

bool rotationIsRest(const elMatrix43& m) {
    const elMatrix43 rest;
    for (int r = 0; r < 3; ++r)
        if ((m.row[r] - rest.row[r]).length() > 1e-4f) return false;
    return true;
}

}  // namespace

// The stand-in people: every colour's driver and rider model carries the joints, head,
// helmet and hand nodes the game binds and one skin; every driver animation of the
// sample vehicles is posed over 100 frames with frame 50 at rest and frames 0 and 100
// turned the same amount either way (the car driver's steering pose over 14 frames, 7 straight).
TEST_F(SampleCarDamage, DriversCarryTheBoundNodesAndPosedAnimations) {
    for (const char* kind : {"car", "bike"})
        for (const char* colour : {"green", "blue", "yellow", "red"}) {
            const std::string path = std::string("drivers/") + kind + "/" + colour + "/animdriver";
            vectorfast<elModelNodeEntry> list;
            device.getModelNodes(elModelResource(path.c_str()), list);
            std::vector<std::string> names;
            for (const elModelNodeEntry& e : list) names.push_back(e.name ? e.name : "");
            for (const char* node : {"Driver_JNTs", "RedTeamDriver_Head", "RedTeamDriver_Helmet", "LeftHand",
                                     "RightHand", "LeftForeArm", "LeftArm"})
                EXPECT_NE(std::find(names.begin(), names.end(), node), names.end()) << path << " " << node;
            elVec3 a, b;
            EXPECT_TRUE(device.getModelBounds(elModelResource(path.c_str()), a, b, true)) << path;
        }
    const char* layers[] = {"idle", "upToDown", "turnLeftToRight", "leanLeftToRight", "footPlant", "reverseTop",
                            "reverseBottom", "reverseTransition", "footPlantReverse", "collisionFrontToBack",
                            "collisionLeftToRight", "backToFront", "inAirTurn", "inAirPitch", "inAirLean", "superMan",
                            "superManIdle", "tsunami", "tsunamiIdle", "lazyBoy", "nackNackRight", "nackNackRightIdle",
                            "nackNackLeft", "nackNackLeftIdle", "flail", "compression"};
    struct animCase {
        std::string name;
        int32_t frames;
    };
    for (const char* vehicle : {"quontel", "trusk"}) {
        std::vector<animCase> cases;
        for (const char* layer : layers) cases.push_back({std::string("vehicles/") + vehicle + "/DriverAnim/" + layer, 100});
        cases.push_back({std::string("vehicles/") + vehicle + "/DriverAnim/animDriver", 14});
        for (const animCase& c : cases) {
            int32_t frames = 0;
            float seconds = 0.0f;
            vectorfast<elName> channels;
            ASSERT_TRUE(device.getAnimationInfo(elAnimationResource(c.name.c_str()), frames, seconds, &channels, true))
                << c.name;
            EXPECT_EQ(frames, c.frames) << c.name;
            ASSERT_EQ(channels.size(), 1u) << c.name;
            elMatrix43 first, middle, last;
            const char* channel = channels[0].c_str();
            ASSERT_TRUE(gaCarDamageServices::sampleBonePose(c.name.c_str(), channel, 0.0f, first)) << c.name;
            ASSERT_TRUE(gaCarDamageServices::sampleBonePose(c.name.c_str(), channel, float(c.frames) / 2, middle));
            ASSERT_TRUE(gaCarDamageServices::sampleBonePose(c.name.c_str(), channel, float(c.frames), last));
            EXPECT_TRUE(rotationIsRest(middle)) << c.name;
            EXPECT_FALSE(rotationIsRest(first)) << c.name;
            // Turned the same amount either way: the two rotations undo each other.
            elMatrix43 both = first;
            both.row[3] = elVec3();
            elMatrix43 back = last;
            back.row[3] = elVec3();
            back.applyTo(both);
            EXPECT_TRUE(rotationIsRest(both)) << c.name;
            expectNear(first.row[3], middle.row[3]);
        }
    }
}
