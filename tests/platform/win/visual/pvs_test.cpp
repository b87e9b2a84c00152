/*
 * Checks loading and querying of visibility files, which list object model names and, for each
 * box-shaped cell, which objects are visible from inside it. Tests write files with the writer,
 * load them by name through the registry path or bind raw bytes, then ask which objects a player
 * sees from a position or through a viewport's camera. Visibility state is kept separately for
 * each player index, and a player index outside 0..11 sees every object.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/visual/viewports/viewport.h"
#include "platform/win/visual/resources/pvs.h"
#include "support/memoryfiles.h"
#include "tools/pwriter.h"

namespace {

// Three objects; cell A (x 0..10) sees 0 and 1, cell B (x 8..20) sees 2.
pWriterFile track() {
    pWriterFile f;
    f.objects = {"road", "barn", "tower"};
    pWriterCell a;
    a.centre[0] = 5;
    a.min[0] = 0;
    a.max[0] = 10;
    a.min[1] = a.min[2] = -10;
    a.max[1] = a.max[2] = 10;
    a.visible = {1, 1, 0};
    pWriterCell b = a;
    b.centre[0] = 14;
    b.min[0] = 8;
    b.max[0] = 20;
    b.visible = {0, 0, 1};
    f.cells = {a, b};
    return f;
}

// Turns the per-object answers for one player into a list of 0s and 1s, in object order.
std::vector<int> visibleSet(const wsPVS& p, int32_t player) {
    std::vector<int> v;
    for (uint32_t i = 0; i < p.objectCount(); ++i) v.push_back(p.isVisible(player, i) ? 1 : 0);
    return v;
}

TEST(PVS, LoadsObjectsUnderTheModelsDirectory) {
    // The directory is the set's name up to its last "/", or the whole name
    // when it has none; object and second model names follow it directly.
    struct Case {
        const char* name;
        const char* object1;
        const char* second;
    };
    const Case cases[] = {
        {"tracks/oval", "tracks/barn", "tracks/lod"},
        {"tracks/sng/oval", "tracks/sng/barn", "tracks/sng/lod"},
        {"oval", "ovalbarn", "ovallod"},
    };
    memoryFileManager files;
    pWriterFile f = track();
    f.secondName = "lod";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        files.add(std::string("graphics/") + c.name + ".p", writePFile(f));
        elSSP<wsPVS> p = wsPVS::create(elModelResource(c.name), false);
        ASSERT_TRUE(p->isLoaded());
        ASSERT_EQ(p->objectCount(), 3u);
        EXPECT_STREQ(p->objectModel(1).c_str(), c.object1);
        EXPECT_EQ(p->secondName(), c.second);
        EXPECT_TRUE(p->firstFlag());
    }
}

TEST(PVS, BadFilesFail) {
    memoryFileManager files;
    std::vector<uint8_t> good = writePFile(track());
    struct Damage {
        const char* name;
        size_t at;
        std::vector<uint8_t> bytes;
    } damages[] = {
        {"first field 511", 0, {0xFF, 0x01}},
        {"cell count past the end", 6, {0x40, 0}},
        {"object count past the end", 4, {0xFF, 0xFF}},
        {"second name outside the name block", 8, {0xFF, 0xFF, 0, 0}},
        {"object name outside the name block", 12, {0, 0, 0, 1}},
        {"object name leaving the folder", 0, {}},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // An empty byte list marks the case built from a rewritten file, here with an object name
        // that steps out of the folder.
        if (d.bytes.empty()) {
            pWriterFile f = track();
            f.objects[0] = "../secret";
            bytes = writePFile(f);
        }
        for (size_t i = 0; i < d.bytes.size(); ++i) bytes[d.at + i] = d.bytes[i];
        files.add("graphics/t.p", bytes);
        EXPECT_FALSE(wsPVS::create(elModelResource("t"), false)->isLoaded()) << d.name;
    }
    // Dropping the final byte leaves the last name without its terminator.
    files.add("graphics/t.p", std::vector<uint8_t>(good.begin(), good.end() - 1));
    EXPECT_FALSE(wsPVS::create(elModelResource("t"), false)->isLoaded()) << "unterminated last name";
}

TEST(PVS, CellsDecideVisibility) {
    wsPVS p;
    const std::vector<uint8_t> bytes = writePFile(track());
    ASSERT_TRUE(p.bind("t", bytes.data(), bytes.size()));
    // x = 2 lies only in cell A, which spans 0..10.
    p.findVisibleAt(0, elVec3(2, 0, 0));
    EXPECT_EQ(visibleSet(p, 0), (std::vector<int>{1, 1, 0}));
    // x = 9 lies in both A (0..10) and B (8..20).
    p.findVisibleAt(0, elVec3(9, 0, 0));
    EXPECT_EQ(visibleSet(p, 0), (std::vector<int>{1, 1, 1})) << "overlapping cells give the union";
    EXPECT_EQ(visibleSet(p, 1), (std::vector<int>{0, 0, 0})) << "each player keeps its own state";
    EXPECT_EQ(visibleSet(p, 12), (std::vector<int>{1, 1, 1})) << "a player index outside 0..11 sees everything";
    EXPECT_EQ(visibleSet(p, -1), (std::vector<int>{1, 1, 1}));
}

TEST(PVS, OutsideEveryCellKeepsTheLastSetAndRefreshesAfterAJump) {
    wsPVS p;
    const std::vector<uint8_t> bytes = writePFile(track());
    ASSERT_TRUE(p.bind("t", bytes.data(), bytes.size()));
    // Settle inside cell A until the start-up refresh has run out.
    for (int i = 0; i < 3; ++i) p.findVisibleAt(0, elVec3(2, 0, 0));
    // Just outside, no jump: the last set stays and nothing is added.
    p.findVisibleAt(0, elVec3(2, 30, 0));
    EXPECT_EQ(visibleSet(p, 0), (std::vector<int>{1, 1, 0}));
    // A jump of more than 50 units next to cell B: two frames add B's objects.
    p.findVisibleAt(0, elVec3(16, 90, 0));
    EXPECT_EQ(visibleSet(p, 0), (std::vector<int>{1, 1, 1}));
    p.findVisibleAt(0, elVec3(16, 91, 0));
    EXPECT_EQ(visibleSet(p, 0), (std::vector<int>{1, 1, 1}));
    // Two frames after the jump, the refresh has run out.
    EXPECT_EQ(p.viewState(0).refreshCountdown, 0);
}

TEST(PVS, ViewsAskThroughTheirCamera) {
    wsPVS p;
    const std::vector<uint8_t> bytes = writePFile(track());
    ASSERT_TRUE(p.bind("t", bytes.data(), bytes.size()));
    elSSP<elViewport> view(new elViewport("v", 0, 0, 2, 3));
    view->camera = nullptr;  // views come with a camera; this one has none
    p.findVisible(view.get());  // no camera: nothing changes
    // Player 2 is the index that the viewport asks for; with no camera its set stays all 0.
    EXPECT_EQ(visibleSet(p, 2), (std::vector<int>{0, 0, 0}));
    view->camera = new elCamera();
    // An eye at x = 15 lies only in cell B, which sees object 2 alone.
    view->camera->eye = elVec3(15, 0, 0);
    p.findVisible(view.get());
    EXPECT_EQ(visibleSet(p, 2), (std::vector<int>{0, 0, 1}));
}

}  // namespace
