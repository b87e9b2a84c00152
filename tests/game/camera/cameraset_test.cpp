// The camera set with its set-ups, the fixed camera and the factory of the
// scene's fixed and static camera entities.

#include "camerafixture.h"
#include "game/camera/camerafixed.h"
#include "game/camera/cameraset.h"

namespace {

class CameraSetTest : public CameraTest {
protected:
    void SetUp() override {
        CameraTest::SetUp();
        plainCameras();
    }
    // TearDown destroys the singleton so each test's create starts from nothing.
    // FactoryReadsTheEntity destroys it earlier, so a second destroy with no set must be harmless.
    void TearDown() override { gaCameraSet::destroy(); }
};

TEST_F(CameraSetTest, ControllersPerLocalPlayer) {
    struct Case {
        int32_t asked, made;
    } cases[] = {{1, 1}, {0, 1}, {-3, 1}, {4, 4}, {12, 12}, {40, 12}};
    for (const Case& k : cases) {
        // These sets are built directly on the stack, apart from the singleton that create
        // manages.
        gaCameraSet set(k.asked);
        for (int32_t i = 0; i < gaCameraSet::kMaxControllers; ++i) {
            EXPECT_EQ(set.controllers[i] != nullptr, i < k.made) << k.asked << " " << i;
            // Every player slot starts at −1, meaning no player registered.
            EXPECT_EQ(set.playerSlots[i], -1);
        }
    }
}

TEST_F(CameraSetTest, CreatorMakesOneSet) {
    gaCameraSet* a = gaCameraSet::create(2);
    // A second create returns the existing set and ignores the new count of 3.
    EXPECT_EQ(gaCameraSet::create(3), a);
    EXPECT_EQ(gaCameraSet::instance(), a);
    gaCameraSet::destroy();
    EXPECT_EQ(gaCameraSet::instance(), nullptr);
}

TEST_F(CameraSetTest, BindPlayersUsesTheRegisteredSlots) {
    gaCameraSet* set = gaCameraSet::create(3);
    FakeCameraPlayer p0, p1;
    flow.hasPlayerList = true;
    flow.players = {&p1, &p0};
    // A slot is an index into flow.players, so slot 1 gives players[1], which is p0.
    set->playerSlots[0] = 1;
    set->playerSlots[1] = 0;
    // Controller 2's player never registered: it stays unbound.
    set->bindPlayers();
    EXPECT_EQ(set->controllers[0]->player, &p0);
    EXPECT_EQ(set->controllers[1]->player, &p1);
    // playerIndex holds the controller's own index, 1, not its slot, 0.
    EXPECT_EQ(set->controllers[1]->playerIndex, 1);
    EXPECT_EQ(set->controllers[2]->player, nullptr);
    // A slot past the list is skipped too.
    set->playerSlots[2] = 5;
    set->bindPlayers();
    EXPECT_EQ(set->controllers[2]->player, nullptr);
    flow.setFrame(1.0f / 60);
    // The set must also update with one controller left unbound.
    set->update();
}

TEST_F(CameraSetTest, SetupsOverwriteAndClear) {
    gaCameraSet* set = gaCameraSet::create(1);
    set->addSetup(elToken("cam_a"), elVec3(1, 2, 3), elVec3(0, 0, 1), 50.0f, true);
    // Tokens compare without case, so "CAM_A" replaces the "cam_a" set-up, and every field comes
    // from the later call.
    gaCameraSetup& s = set->addSetup(elToken("CAM_A"), elVec3(4, 5, 6), elVec3(1, 0, 0), 60.0f, false);
    EXPECT_EQ(set->setups.size(), 1u);
    EXPECT_EQ(s.position, elVec3(4, 5, 6));
    EXPECT_EQ(s.look, elVec3(1, 0, 0));
    EXPECT_EQ(s.fov, 60.0f);
    EXPECT_FALSE(s.lookFlag);
    // Each new set-up gets these default trailing values.
    const float trailing[4] = {0.5f, 0.5f, 1.0f, 1.0f};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.trailing[i], trailing[i]);
    // A reload of the scenes drops the old set-ups before new ones arrive.
    set->clearSetups();
    EXPECT_EQ(set->findSetup(elToken("cam_a")), nullptr);
    set->addSetup(elToken("cam_b"), elVec3(), elVec3(), 65.0f, false);
    EXPECT_NE(set->findSetup(elToken("cam_b")), nullptr);
}

TEST_F(CameraSetTest, FactoryReadsTheEntity) {
    gaCameraSet* set = gaCameraSet::create(1);
    gaCameraFixedFactory fixed(gaCameraFixedFactory::Fixed), still(gaCameraFixedFactory::Static);
    elMatrix43 m;
    // A quarter turn about Y turns the forward row, row 2, toward +x, which the static set-up's
    // look picks up below.
    m.setRotationY(3.14159265f / 2);
    m.row[3] = elVec3(10, 3, -2);
    const float fov = 30.0f;
    // The fixed factory stores only the position: the FOV defaults to 65, the look stays zero and
    // lookFlag is off, even though the matrix has a forward row.
    EXPECT_TRUE(fixed.create("follow", m, nullptr));
    EXPECT_TRUE(still.create("look", m, &fov));
    elMatrix43 flat = m;
    // With the forward row zeroed, the static set-up falls back to a look of (0, 0, 1).
    flat.row[2] = elVec3();
    EXPECT_TRUE(still.create("zero", flat, nullptr));

    const gaCameraSetup* f = set->findSetup(elToken("follow"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->fov, 65.0f);
    EXPECT_FALSE(f->lookFlag);
    EXPECT_EQ(f->look, elVec3());
    EXPECT_EQ(f->position, elVec3(10, 3, -2));
    const gaCameraSetup* l = set->findSetup(elToken("look"));
    EXPECT_EQ(l->fov, 30.0f);
    EXPECT_TRUE(l->lookFlag);
    expectVecNear(l->look, elVec3(1, 0, 0));
    expectVecNear(set->findSetup(elToken("zero"))->look, elVec3(0, 0, 1));
    // Without a set nothing is stored, and the entity still counts as handled.
    gaCameraSet::destroy();
    // With no set, create still returns true, so the entity counts as handled.
    EXPECT_TRUE(still.create("late", m, nullptr));
}

TEST_F(CameraSetTest, FixedCameraLooksAlongItsSetup) {
    gaCameraFixed cam;
    cam.eye = elVec3(0, 5, 0);
    cam.lookFlag = true;
    cam.lookAtPoint = elVec3(0, 5, 10);
    // The look target is the point plus the offset, (10, 5, 10). Minus the eye (0, 5, 0) that is
    // (10, 0, 10), which normalises to the expected forward row.
    cam.lookAtOffset = elVec3(10, 0, 0);
    cam.update(&car, false);
    expectVecNear(cam.transform.row[2], elVec3(1, 0, 1).normalised());
    EXPECT_EQ(cam.transform.row[3], elVec3(0, 5, 0));
}

TEST_F(CameraSetTest, FollowShotTrailsTheCarWithoutAJump) {
    gaCameraFixed cam;
    cam.eye = elVec3(0, 5, -20);
    // reset clears tracking, so the first update snaps the smoothed target onto the car.
    cam.reset();
    car.transform.row[3] = elVec3(0, 0, 0);
    flow.setFrame(0.1f);
    cam.update(&car, false);
    // First frame: exactly on the car.
    EXPECT_EQ(cam.smoothedTarget, elVec3(0, 0, 0));
    expectVecNear(cam.transform.row[2], (elVec3(0, 0, 0) - cam.eye).normalised());

    car.velocity = elVec3(10, 0, 0);
    car.advance(0.1f);
    cam.update(&car, false);
    // Velocity lerp by dt, then a 5 dt pull toward the car.
    const elVec3 v = elVec3(10, 0, 0) * 0.1f;
    const elVec3 moved = v * 0.1f;
    // Worked through: the velocity eases from 0 toward 10 by dt = 0.1, giving 1; the target moves
    // 1 × 0.1 = 0.1. The car is now at 1, and a 5 × 0.1 = 0.5 pull gives 0.1 + 0.9 × 0.5 = 0.55 in
    // x.
    const elVec3 want = moved + (car.transform.row[3] - moved) * 0.5f;
    expectVecNear(cam.smoothedTarget, want);
    for (int i = 0; i < 40; ++i) {
        car.advance(0.1f);
        cam.update(&car, false);
    }
    // Caught up: it trails a steadily moving car by a small, steady gap.
    EXPECT_LT(elVec3::distance(cam.smoothedTarget, car.transform.row[3]), 0.5f);
    cam.reset();
    // reset clears trackingStarted again, so the next update snaps back onto the car.
    EXPECT_FALSE(cam.trackingStarted);
    cam.update(&car, false);
    EXPECT_EQ(cam.smoothedTarget, car.transform.row[3]);
}

}  // namespace
