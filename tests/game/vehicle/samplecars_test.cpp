// The sample vehicles as the build packs them: the node models answer the
// node tree's queries through the platform's model registry, so the cars
// take their kinds, wheel positions (centre height = tyre radius, as the
// handling model reads it), body box and exhaust frames from them; seen from
// behind, the left wheels draw on the screen's left.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "carfixture.h"
#include "chaseview.h"
#include "platform/win/core/filemanager.h"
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
