// The device's rules around its resources: names, paths, frame counts,
// draining before any release, and what none or empty names answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/posetarget.h"
#include "platform/win/graphics/device/resourceaccess.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "support/graphicsdoubles.h"

using gfxtest::RenderThread;

namespace {

// Resources given by the test; every call is logged, and with a device to
// watch, whether both frame records were skip frames holding no view then
// (the render thread draws nothing from them, so nothing released is in use).
class Resources : public wsGraphicsResourceAccess {
public:
    // Without a device the double logs plain call names; with one, each entry gets " drained" or "
    // NOT drained" appended.
    explicit Resources(const wsGraphicsDevice* d = nullptr) : device(d) {}
    void note(const std::string& s) {
        if (!device) {
            calls.push_back(s);
            return;
        }
        bool drained = true;
        // Drained means every frame record is a skip frame with no views. An empty list of records
        // also counts as drained.
        for (const wsFrameRecord& r : device->frameRecords) drained = drained && r.skip && r.views.empty();
        calls.push_back(s + (drained ? " drained" : " NOT drained"));
    }

    bool visibilitySetModels(const elModelResource& set, vectorfast<elModelResource>& models) override {
        note(std::string("set ") + set.c_str());
        // Only level/pvs is a visibility set. Any other name answers false with no models, and the
        // device then loads that name as an ordinary model.
        if (std::string(set.c_str()) != "level/pvs") return false;
        // The list is unordered and mixes case, so the test can see the device sort the names and
        // lower-case B2.
        for (const char* m : {"level/b", "level/c", "level/a", "level/B2"}) models.push_back(elModelResource(m));
        return true;
    }
    void acquireModel(const elModelResource& m, bool async) override {
        note(std::string("model ") + m.c_str() + (async ? " async" : " now"));
    }
    bool isModelLoaded(const elModelResource&) override { return true; }
    void releaseModel(const elModelResource& m) override { note(std::string("release model ") + m.c_str()); }
    // The flag chooses whether texture sets go as well; the log text tells the two cases apart.
    void releaseUnusedModels(bool t) override { note(t ? "release unused models and sets" : "release unused models"); }
    bool getModelBounds(const elModelResource&, elVec3& a, elVec3& b, bool) override {
        a = elVec3(1, 2, 3);
        b = elVec3(4, 5, 6);
        return true;
    }
    bool getModelNodeInfo(const elModelResource&, const char*, elMatrix43&, elVec3&, elVec3&, bool) override {
        return true;
    }
    float getModelAnimationLength(const elModelResource&) override { return 1.5f; }
    void appendModelNodes(const elModelResource& m, int32_t setIndex, vectorfast<elModelNodeEntry>& out) override {
        elModelNodeEntry e;
        e.setIndex = setIndex;
        out.push_back(e);
        note(std::string("nodes ") + m.c_str() + " " + std::to_string(setIndex));
    }
    bool setVisibilitySetNodeFlag(const elModelResource&, uint32_t index, uint32_t bit, bool) override {
        note("flag " + std::to_string(index) + " " + std::to_string(bit));
        return true;
    }
    void setMaterialMipBias(const char* name, float bias) override {
        note(std::string("mip ") + name + " " + std::to_string(bias));
    }
    void acquireTextureSet(const elTextureResource& p, bool) override { note(std::string("set ") + p.c_str()); }
    void releaseTextureSet(const elTextureResource& p) override { note(std::string("release set ") + p.c_str()); }
    void keepTextureSet(const elTextureResource& p) override { note(std::string("keep ") + p.c_str()); }
    void releaseKeptTextureSets() override { note("release kept"); }
    bool findTexture(const elTextureResource& p, const char* name, float& a, float& b) override {
        note(std::string("find ") + p.c_str() + " '" + name + "'");
        a = 64;
        b = 32;
        return true;
    }
    void acquireAnimation(const elAnimationResource& a, bool) override { note(std::string("anim ") + a.c_str()); }
    void releaseAnimation(const elAnimationResource& a) override { note(std::string("release anim ") + a.c_str()); }
    int32_t releaseUnusedAnimations() override {
        note("release unused anims");
        return 3;
    }
    // names is cleared before filling, so whatever the caller passed in is replaced by exactly
    // root and wheel.
    bool animationInfo(const elAnimationResource&, float& seconds, vectorfast<elName>* names, bool) override {
        seconds = length;
        if (names) {
            names->clear();
            names->push_back(elName("root"));
            names->push_back(elName("wheel"));
        }
        return true;
    }
    bool sampleAnimation(const elAnimationResource&, elPoseTarget*, float seconds, float, float) override {
        note("sample " + std::to_string(seconds));
        return true;
    }
    void reserveRegistries() override { note("reserve"); }

    const wsGraphicsDevice* device;
    std::vector<std::string> calls;
    // Length in seconds reported by animationInfo; the frame-count test changes it between calls.
    float length = 2.49f;
};

}  // namespace

// The set's four models load in sorted, lower-cased order (a, b, b2, c), all as "now", and the
// set's own name is never acquired as a model. A name that is not a set loads itself as "async"
// when passed true.
TEST(GraphicsResources, VisibilitySetModelsLoadSortedByNameAndNoModelOfTheSetsName) {
    Resources res;
    wsGraphicsDevice device;
    device.attachRenderer(nullptr, 0.5f);
    device.setResourceAccess(&res);
    device.loadModel(elModelResource("level/pvs"), true);
    EXPECT_EQ(res.calls, (std::vector<std::string>{"set level/pvs", "model level/a now", "model level/b now",
                                                   "model level/b2 now", "model level/c now"}));
    res.calls.clear();
    device.loadModel(elModelResource("cars/one"), true);
    EXPECT_EQ(res.calls, (std::vector<std::string>{"set cars/one", "model cars/one async"}));
    // nodes is not cleared between the two calls. The set's four entries carry set indexes 0 to 3,
    // and the ordinary model's entry is appended at position 4 with index -1.
    vectorfast<elModelNodeEntry> nodes;
    device.getVisibilitySetNodes(elModelResource("level/pvs"), nodes);
    ASSERT_EQ(nodes.size(), 4u);
    EXPECT_EQ(nodes[3].setIndex, 3);
    device.getModelNodes(elModelResource("cars/one"), nodes);
    EXPECT_EQ(nodes[4].setIndex, -1);
}

// Two endFrame calls turn both frame records over, so both must be empty skip frames by the first
// release. Each release is logged with the drained state the double sees at that moment.
TEST(GraphicsResources, ReleasesDrainTheFramesFirst) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    Resources res;
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    device.setResourceAccess(&res);
    res.device = &device;
    // A recorded view in flight before the releases.
    elSSP<elViewport> view = gfxtest::makeView(0, 0);
    device.endFrame();
    device.endFrame();
    // Unloading a model also releases the texture set graphics/<model
    // directory>/textures/batchtextures.brres, here with the directory cars/abc.
    device.unloadModel(elModelResource("cars/abc/body"), true);
    device.releaseModelsNotInUse(true);
    // A texture-set name maps to graphics/<name>/batchtextures.brres, without the textures segment
    // that model sets get.
    device.unloadTextureSet(elTextureResource("hud"));
    device.unloadAnimation(elAnimationResource("idle"));
    EXPECT_EQ(device.releaseAnimationsNotInUse(), 3);
    // shutdown ends by releasing the kept texture sets, also after draining.
    device.shutdown();
    // res is destroyed after device, so any later call must not read the destroyed device's frame
    // records.
    res.device = nullptr;
    EXPECT_EQ(res.calls, (std::vector<std::string>{
                             "release model cars/abc/body drained",
                             "release set graphics/cars/abc/textures/batchtextures.brres drained",
                             "release unused models and sets drained",
                             "release set graphics/hud/batchtextures.brres drained",
                             "release anim idle drained",
                             "release unused anims drained",
                             "release kept drained",
                         }));
}

TEST(GraphicsResources, NamesAndPaths) {
    Resources res;
    wsGraphicsDevice device;
    device.attachRenderer(nullptr, 0.5f);
    device.setResourceAccess(&res);
    // A model name with no directory leaves that path segment empty, which gives
    // graphics//textures.
    device.unloadModel(elModelResource("body"), true);
    EXPECT_EQ(res.calls.back(), "release set graphics//textures/batchtextures.brres") << "kept as is";
    float a = 0, b = 0;
    // A null texture name reaches the resource as an empty string.
    EXPECT_TRUE(device.findTexture(elTextureResource("menu"), nullptr, a, b));
    EXPECT_EQ(res.calls.back(), "find graphics/menu/batchtextures.brres ''");
    EXPECT_EQ(a, 64.0f);
    device.keepTextureSet(elTextureResource("fonts"));
    EXPECT_EQ(res.calls.back(), "keep graphics/fonts/batchtextures.brres");
    // The expected name shows the colon turned into an underscore and the _FB12 ending dropped.
    device.setMaterialMipBias("a:b_FB12", 1.5f);
    EXPECT_EQ(res.calls.back(), "mip a_b 1.500000");
    device.setMaterialMipBias(std::string(100, 'm').c_str(), 1.0f);
    EXPECT_EQ(res.calls.back(), "mip " + std::string(64, 'm') + " 1.000000") << "names are cut at 64";
    elPoseTarget pose;
    // The 15 is a frame count; at 30 per second the resource receives 0.5 seconds.
    device.sampleAnimation(elAnimationResource("run"), &pose, 15.0f, 0, 0);
    EXPECT_EQ(res.calls.back(), "sample 0.500000");
    // A negative index or bit is rejected before the resource is called, so the last logged call
    // stays the sample.
    device.setVisibilitySetNodeFlag(elModelResource("level/pvs"), -1, 3, true);
    device.setVisibilitySetNodeFlag(elModelResource("level/pvs"), 0, -2, true);
    EXPECT_EQ(res.calls.back(), "sample 0.500000") << "negative index or bit reaches nothing";

    // None and empty names answer false, 0 or nothing, and reach no resource.
    res.calls.clear();
    // A default-constructed name counts as none; every query below must answer without calling the
    // resource.
    const elModelResource none;
    elVec3 v;
    elMatrix43 m;
    device.loadModel(none, false);
    EXPECT_FALSE(device.isModelLoaded(none));
    EXPECT_FALSE(device.loadVisibilitySetModels(elModelResource("")));
    EXPECT_FALSE(device.getModelBounds(none, v, v, true));
    EXPECT_FALSE(device.getModelNodeInfo(none, "x", m, v, v, true));
    EXPECT_EQ(device.getModelAnimationLength(none), 0.0f);
    EXPECT_FALSE(device.findTexture(elTextureResource(), "x", a, b));
    int32_t frames = 0;
    float seconds = 0;
    EXPECT_FALSE(device.getAnimationInfo(elAnimationResource(), frames, seconds, nullptr, true));
    EXPECT_FALSE(device.modelFileExists(none));
    EXPECT_TRUE(res.calls.empty());
}

// Frame counts round seconds times 30 to the nearest whole number. 2.49 gives 74.7, so 75; 1/60
// gives 0.5, which rounds up to 1; 0.016 gives 0.48, so 0. Each call must also replace the
// caller's "old" entry with the double's two names.
TEST(GraphicsResources, AnimationInfoCountsFramesAtThirtyPerSecond) {
    Resources res;
    wsGraphicsDevice device;
    device.attachRenderer(nullptr, 0.5f);
    device.setResourceAccess(&res);
    struct Case {
        float seconds;
        int32_t frames;
    } cases[] = {{2.49f, 75}, {0.0f, 0}, {1.0f / 60.0f, 1}, {0.016f, 0}, {10.0f, 300}};
    for (const Case& c : cases) {
        res.length = c.seconds;
        int32_t frames = -1;
        float seconds = -1;
        vectorfast<elName> names;
        names.push_back(elName("old"));
        ASSERT_TRUE(device.getAnimationInfo(elAnimationResource("drive"), frames, seconds, &names, false));
        EXPECT_EQ(frames, c.frames) << c.seconds;
        EXPECT_EQ(seconds, c.seconds);
        ASSERT_EQ(names.size(), 2u);
        EXPECT_STREQ(names[0].c_str(), "root");
        EXPECT_STREQ(names[1].c_str(), "wheel");
    }
}
