/*
 * Checks asynchronous model loading from a mounted pack: the fixture builds a pack into a
 * temporary directory, mounts it with a file manager, and tests run one frame of load dispatch at
 * a time until the model is no longer busy. One test checks that the model, its texture set and
 * its animation all arrive and that no load client stays active. The other checks that each kind
 * of failure, whether a missing file, a truncated file or an unsafe name, still ends with the
 * model not busy.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/os/thread.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/visual/resources/model.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/packwriter.h"

namespace {

// A mounted pack with the loader thread running; one frame of dispatch per step.
class AsyncModels : public testing::Test {
protected:
    // mkdtemp replaces the XXXXXX with a fresh name; the pack is written there as level 0 and
    // mounted before any model is acquired.
    void mount(const std::vector<packWriterFile>& files) {
        char tmpl[] = "/tmp/pelmar-modelasync-XXXXXX";
        m_dir = mkdtemp(tmpl);
        packWriterOutput out;
        ASSERT_TRUE(packBuild(files, out));
        ASSERT_TRUE(packWriteLevel(m_dir, 0, out));
        fm = new wsFileManager();
        fm->setDataRoot(m_dir);
        ASSERT_TRUE(fm->mountPacks());
    }
    void TearDown() override {
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
        // If mount stopped before creating the manager, fm is still nullptr and deleting it does
        // nothing.
        delete fm;
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    // Dispatches until the model is no longer busy (bounded).
    bool settle(wsModel* m) {
        // Up to 2000 frames, each with a 1 ms sleep, so a load that never finishes fails the test
        // instead of hanging it.
        for (int frame = 0; frame < 2000 && m->isBusy(); ++frame) {
            fm->dispatchLoadClients();
            host::sleepMilliseconds(1);
        }
        return !m->isBusy();
    }

    static std::vector<uint8_t> setBytes() {
        brresWriterFile set;
        set.textures.push_back({"crate", 4, 4, 0, ddsSolid(4, 4, 0x808080FF)});
        return writeBrresFile(set);
    }
    static std::vector<uint8_t> animBytes() {
        animWriterFile a;
        a.lengthSeconds = 1;
        animWriterChannel ch;
        ch.name = "box";
        ch.tracks[12].times = {0, 1};
        ch.tracks[12].values = {0, 1};
        a.channels.push_back(ch);
        return writeAnimFile(a);
    }

    wsFileManager* fm = nullptr;
    std::string m_dir;
};

TEST_F(AsyncModels, ModelSetAndAnimationLoadInTurn) {
    mount({{"graphics/props/box.bdae", writeBdaeFile(bdaeCube("box", "crate.dds")), false},
           {"graphics/props/box.anim.bdae", animBytes(), false},
           {"graphics/props/textures/batchtextures.brres", setBytes(), false}});
    wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource("props/box"), true);
    ASSERT_TRUE(m);
    // Straight after an asynchronous acquire the model is busy and not yet loaded.
    EXPECT_TRUE(m->isBusy());
    EXPECT_FALSE(m.isLoaded());
    ASSERT_TRUE(settle(m.get()));
    EXPECT_TRUE(m.isLoaded());
    ASSERT_TRUE(m->textureSet());
    EXPECT_TRUE(m->materialTexture(0, 0));
    ASSERT_TRUE(m->animation());
    EXPECT_EQ(m->nodeChannel(0), 0);
    EXPECT_EQ(fm->activeLoadClient(), nullptr);
}

TEST_F(AsyncModels, EveryFailureClearsBusy) {
    std::vector<uint8_t> cut = writeBdaeFile(bdaeCube("box", "crate.dds"));
    cut.resize(100);
    mount({{"graphics/props/cut.bdae", cut, false},
           {"graphics/props/noset.bdae", writeBdaeFile(bdaeCube("box", "crate.dds")), false}});
    struct Case {
        const char* name;
        bool loads;
    } cases[] = {{"props/missing", false}, {"props/cut", false}, {"../props/cut", false}, {"props/noset", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource(c.name), true);
        ASSERT_TRUE(m);
        ASSERT_TRUE(settle(m.get())) << "busy for ever";
        EXPECT_EQ(m.isLoaded(), c.loads);
    }
}

}  // namespace
