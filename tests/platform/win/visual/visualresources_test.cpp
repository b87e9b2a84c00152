// The graphics device answering its resource queries from the real visual
// resources, with files made by the writers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/graphics/posetarget.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"
#include "platform/win/visual/resources/pvs.h"
#include "platform/win/visual/resources/textureset.h"
#include "platform/win/visual/resources/visualresources.h"
#include "support/memoryfiles.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/pwriter.h"

namespace {

// The installed access, noting the models the device asks for.
class NotingResources : public wsVisualResources {
public:
    // Notes the name with " async" or " now" and then forwards to the base, so the model still
    // loads.
    void acquireModel(const elModelResource& model, bool async) override {
        acquired.push_back(std::string(model.c_str()) + (async ? " async" : " now"));
        wsVisualResources::acquireModel(model, async);
    }
    // The models in the order the device asked for them.
    std::vector<std::string> acquired;
};

class VisualResources : public testing::Test {
protected:
    void SetUp() override {
        device.attachRenderer(nullptr, 0.5f);
        // The device is declared after resources, so it is destroyed first, before the access
        // whose address it was given.
        device.setResourceAccess(&resources);
    }
    void TearDown() override {
        // Kept texture sets are released before their registry is freed.
        resources.releaseKeptTextureSets();
        elResourceRegistry<wsPVS>::instance().freeAll(true);
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
    }
    memoryFileManager files;
    NotingResources resources;
    wsGraphicsDevice device;
};

TEST_F(VisualResources, LoadingALoadedSetsNameLoadsItsModelsSortedByName) {
    pWriterFile set;
    set.objects = {"road", "barn", "tower"};
    pWriterCell cell;
    cell.visible = {1, 1, 1};
    set.cells = {cell};
    files.add("graphics/tracks/oval.p", writePFile(set));
    for (const char* name : {"road", "barn", "tower"})
        files.add(std::string("graphics/tracks/") + name + ".bdae", writeBdaeFile(bdaeCube(name, "")));
    // The set is loaded first, so that loadModel below sees the name of a loaded set and loads its
    // objects instead of a model of that name.
    wsPVSHandle loaded = elResourceRegistry<wsPVS>::instance().acquire(elModelResource("tracks/oval"), false);
    ASSERT_TRUE(loaded.isLoaded());

    // Even though loadModel is called with true, each object is noted as "now", and the objects
    // are taken in name order: barn, road, tower.
    device.loadModel(elModelResource("tracks/oval"), true);
    auto& models = elResourceRegistry<wsModel>::instance();
    EXPECT_EQ(resources.acquired, (std::vector<std::string>{"tracks/barn now", "tracks/road now", "tracks/tower now"}))
        << "no model of the set's own name";
    uint32_t loadedModels = 0;
    for (uint32_t i = 0; i < models.entryCount(); ++i) {
        const auto& e = models.entryAt(i);
        if (!e.token.isValid()) continue;  // a freed slot
        // The registry is the process's: cases run before this one in the same
        // program may leave entries of their own behind.
        const std::string token = e.token.c_str();
        // Only the four names that this test could load are counted; any other entry is skipped.
        if (token != "tracks/oval" && token != "tracks/road" && token != "tracks/barn" && token != "tracks/tower")
            continue;
        EXPECT_TRUE(e.resource && e.resource->isLoaded()) << e.token.c_str();
        ++loadedModels;
    }
    // Three and not four: the set's own name has no loaded model entry.
    EXPECT_EQ(loadedModels, 3u);
    EXPECT_TRUE(device.isModelLoaded(elModelResource("tracks/road")));

    // A name that is no loaded set loads the model of that name.
    files.add("graphics/props/box.bdae", writeBdaeFile(bdaeCube("box", "")));
    device.loadModel(elModelResource("props/box"), false);
    EXPECT_TRUE(device.isModelLoaded(elModelResource("props/box")));
}

TEST_F(VisualResources, ModelBounds) {
    bdaeWriterFile cube = bdaeCube("box", "");
    // Distinct values on distinct axes show which output gets which: the first output takes the
    // size, as x = 4 shows, and the second takes the centre, as y = 7 shows.
    cube.boundsSize[0] = 4;
    cube.boundsCentre[1] = 7;
    files.add("graphics/props/box.bdae", writeBdaeFile(cube));

    elVec3 first(-5, -5, -5), second(-6, -6, -6);
    ASSERT_TRUE(device.getModelBounds(elModelResource("props/box"), first, second, true));
    EXPECT_EQ(first.x, 4.0f);
    EXPECT_EQ(second.y, 7.0f);

    first = elVec3(-5, -5, -5);
    EXPECT_FALSE(device.getModelBounds(elModelResource("props/missing"), first, second, true));
    // The missing model makes the call return false before either output is written.
    EXPECT_EQ(first, elVec3(-5, -5, -5)) << "not loaded: outputs untouched";
}

TEST_F(VisualResources, FindTextureEmptyNameGivesTheFirstAndCountsIt) {
    brresWriterFile set;
    set.textures.push_back({"crate", 8, 4, 0, ddsSolid(8, 4, 0x808080FF)});
    set.textures.push_back({"paint", 2, 16, 2, ddsSolid(2, 16, 0xFF0000FF)});
    files.add("graphics/props/batchTextures.brres", writeBrresFile(set));
    // A set file with no textures, used for the empty-set case below.
    files.add("graphics/bare/batchTextures.brres", writeBrresFile(brresWriterFile()));

    float first = -1, second = -1;
    // The device maps the set name "props" to graphics/props/batchTextures.brres, the path
    // acquired just below.
    ASSERT_TRUE(device.findTexture(elTextureResource("props"), "", first, second));
    wsTextureSetHandle loaded = elResourceRegistry<wsTextureSet>::instance().acquire(
        elTextureResource("graphics/props/batchTextures.brres"), false);
    ASSERT_TRUE(loaded.isLoaded());
    const float crateFirst = first, crateSecond = second;
    // Use counts are read per texture index; with an empty name, index 0 ("crate") is the texture
    // used.
    const uint32_t usedBefore = loaded->useCount(0);
    EXPECT_GE(usedBefore, 1u);
    ASSERT_TRUE(device.findTexture(elTextureResource("props"), "", first, second));
    EXPECT_EQ(loaded->useCount(0), usedBefore + 1) << "each use of the first texture is counted";
    EXPECT_EQ(first, crateFirst);
    EXPECT_EQ(second, crateSecond);

    ASSERT_TRUE(device.findTexture(elTextureResource("props"), "paint", first, second));
    // The two floats are only compared, as a pair, with the first texture's pair.
    EXPECT_NE(std::make_pair(first, second), std::make_pair(crateFirst, crateSecond)) << "the named texture's entry";

    EXPECT_FALSE(device.findTexture(elTextureResource("props"), "nothing", first, second));
    // An empty name on a set with no textures has no first texture to give, so the call returns
    // false.
    EXPECT_FALSE(device.findTexture(elTextureResource("bare"), "", first, second)) << "an empty set";
    EXPECT_FALSE(device.findTexture(elTextureResource("missing"), "", first, second));
}

TEST_F(VisualResources, AnimationInfoFrameCount) {
    struct Case {
        float seconds;
        int32_t frames;
    } cases[] = {{2.0f, 60}, {0.01f, 0}, {0.75f, 23}, {1.2f, 36}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        animWriterFile f;
        f.lengthSeconds = c.seconds;
        animWriterChannel ch;
        ch.name = "Bone";
        f.channels.push_back(ch);
        animWriterJoint j;
        j.name = "bone";
        f.joints.push_back(j);
        // Every pass rewrites the same file name, so the animation is unloaded at the end of each
        // pass and the next pass reads the new length.
        files.add("graphics/walk.anim.bdae", writeAnimFile(f));
        int32_t frames = -1;
        float seconds = -1;
        vectorfast<elName> tracks;
        ASSERT_TRUE(device.getAnimationInfo(elAnimationResource("walk"), frames, seconds, &tracks, true));
        EXPECT_EQ(frames, c.frames);
        EXPECT_FLOAT_EQ(seconds, c.seconds);
        EXPECT_EQ(tracks.size(), 1u);
        device.unloadAnimation(elAnimationResource("walk"));
    }
    int32_t frames = -1;
    float seconds = -1;
    EXPECT_FALSE(device.getAnimationInfo(elAnimationResource("missing"), frames, seconds, nullptr, true));
    // On failure the frame count keeps its -1.
    EXPECT_EQ(frames, -1);
}

// Two tracks over two seconds: "Root" moves x from 0 to 10 in the first
// second and then holds, "Cam" moves y from 0 to 20 over both.
animWriterFile twoTracks() {
    animWriterFile f;
    f.lengthSeconds = 2;
    const char* names[] = {"Root", "Cam"};
    // These track slots are used only by this helper.
    const int tracks[] = {12, 13};
    // Each row holds an end time and an end value; both tracks start at time 0 with value 0.
    const float ends[][2] = {{1, 10}, {2, 20}};
    for (int i = 0; i < 2; ++i) {
        animWriterChannel ch;
        ch.name = names[i];
        animWriterTrack& t = ch.tracks[size_t(tracks[i])];
        t.times = {0, ends[i][0]};
        t.values = {0, ends[i][1]};
        f.channels.push_back(ch);
        animWriterJoint j;
        j.name = names[i];
        f.joints.push_back(j);
    }
    return f;
}

TEST_F(VisualResources, SampleAnimationPosesTheTargetsTracksByNameOrIndex) {
    files.add("graphics/paths/intro.anim.bdae", writeAnimFile(twoTracks()));
    const elAnimationResource intro("paths/intro");
    elPoseTarget pose;
    // "CAM" finds the track "Cam", so name lookup ignores case; index 0 is "Root", the first
    // channel written.
    pose.addTrack("CAM");
    pose.addTrack(0);
    pose.addTrack("missing");
    pose.addTrack(7);
    // At 30 frames a second, frame 15 is 0.5 s. Cam's y is 20 × 0.5 / 2 = 5, and Root's x is 10 ×
    // 0.5 / 1 = 5.
    ASSERT_TRUE(device.sampleAnimation(intro, &pose, 15.0f, 0.0f, 0.0f)) << "frame 15 is half a second";
    EXPECT_TRUE(pose.nodes[0].sampled);
    EXPECT_EQ(pose.nodes[0].transform.row[3], elVec3(0, 5, 0));
    EXPECT_TRUE(pose.nodes[1].sampled);
    EXPECT_EQ(pose.nodes[1].transform.row[3], elVec3(5, 0, 0));
    // Targets that match no track stay unsampled, and the call still returns true.
    EXPECT_FALSE(pose.nodes[2].sampled) << "no track of that name";
    EXPECT_FALSE(pose.nodes[3].sampled) << "no track of that index";

    // Frame 75 is 2.5 s: clamped it is the end, looped half a second.
    struct Case {
        bool loop;
        float y;
    } cases[] = {{false, 20}, {true, 5}};
    for (const Case& c : cases) {
        elMatrix43 m;
        ASSERT_TRUE(device.sampleAnimationNode(intro, 1, 75.0f, c.loop, m)) << c.loop;
        EXPECT_NEAR(m.row[3].y, c.y, 1e-4) << c.loop;
    }

    // Nothing to sample: false and the output untouched.
    elMatrix43 untouched;
    untouched.row[3] = elVec3(7, 7, 7);
    // Node 2 is past the two tracks, -1 is negative, and the last two calls name a missing file
    // and an empty resource.
    EXPECT_FALSE(device.sampleAnimationNode(intro, 2, 0.0f, false, untouched));
    EXPECT_FALSE(device.sampleAnimationNode(intro, -1, 0.0f, false, untouched));
    EXPECT_FALSE(device.sampleAnimationNode(elAnimationResource("paths/missing"), 0, 0.0f, false, untouched));
    EXPECT_FALSE(device.sampleAnimationNode(elAnimationResource(), 0, 0.0f, false, untouched));
    EXPECT_EQ(untouched.row[3], elVec3(7, 7, 7));
    // A null pose target makes the call return false.
    EXPECT_FALSE(device.sampleAnimation(intro, nullptr, 0.0f, 0.0f, 0.0f));
}

TEST_F(VisualResources, ReleasingUnusedAnimationsCountsThoseReleased) {
    for (const char* name : {"a", "b", "c"})
        files.add(std::string("graphics/") + name + ".anim.bdae", writeAnimFile(twoTracks()));
    for (const char* name : {"a", "b", "c"}) device.loadAnimation(elAnimationResource(name), false);
    // The held handle keeps "b" in use, so only "a" and "c" can be released.
    wsAnimationHandle held = elResourceRegistry<wsAnimation>::instance().acquire(elAnimationResource("b"), false);
    ASSERT_TRUE(held.isLoaded());
    EXPECT_EQ(device.releaseAnimationsNotInUse(), 2);
    // A second call finds nothing more to release, and the held animation is still loaded.
    EXPECT_EQ(device.releaseAnimationsNotInUse(), 0);
    EXPECT_TRUE(held.isLoaded());
}

TEST_F(VisualResources, VisibilitySetNodeFlagsReachTheModelOfThatIndex) {
    pWriterFile set;
    set.objects = {"road", "barn"};
    pWriterCell cell;
    cell.visible = {1, 1};
    set.cells = {cell};
    files.add("graphics/tracks/farm.p", writePFile(set));
    for (const char* name : {"road", "barn"})
        files.add(std::string("graphics/tracks/") + name + ".bdae", writeBdaeFile(bdaeCube(name, "")));
    const elModelResource farm("tracks/farm");
    wsPVSHandle loaded = elResourceRegistry<wsPVS>::instance().acquire(farm, false);
    ASSERT_TRUE(loaded.isLoaded());
    device.loadModel(farm, false);
    // The object order in the set is not assumed, so the barn's index is found from the set
    // itself.
    const uint32_t barnIndex = std::string(loaded->objectModel(0).c_str()) == "tracks/barn" ? 0 : 1;
    wsModelHandle barn = elResourceRegistry<wsModel>::instance().acquire(elModelResource("tracks/barn"), false);
    wsModelHandle road = elResourceRegistry<wsModel>::instance().acquire(elModelResource("tracks/road"), false);
    ASSERT_TRUE(barn.isLoaded() && road.isLoaded());
    // The node bit is checked as set before the test clears it.
    ASSERT_TRUE(barn->nodeBit(0));

    device.setVisibilitySetNodeFlag(farm, int32_t(barnIndex), 0, false);
    EXPECT_FALSE(barn->nodeBit(0));
    EXPECT_TRUE(road->nodeBit(0)) << "only the model of that index";
    device.setVisibilitySetNodeFlag(farm, int32_t(barnIndex), 0, true);
    EXPECT_TRUE(barn->nodeBit(0));

    // Out of range: ignored.
    device.setVisibilitySetNodeFlag(farm, int32_t(barnIndex), 0, false);
    // Index 2 is past the set's two objects, and node indices 100000 and -1 are out of range.
    device.setVisibilitySetNodeFlag(farm, 2, 0, true);
    device.setVisibilitySetNodeFlag(farm, int32_t(barnIndex), 100000, true);
    device.setVisibilitySetNodeFlag(farm, int32_t(barnIndex), -1, true);
    EXPECT_FALSE(barn->nodeBit(0));
    EXPECT_FALSE(barn->nodeBit(100000));
    // Asked directly of the access, a set that does not exist gives false.
    EXPECT_FALSE(resources.setVisibilitySetNodeFlag(elModelResource("tracks/nothing"), 0, 0, true));
}

}  // namespace
