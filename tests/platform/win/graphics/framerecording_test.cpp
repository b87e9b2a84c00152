// Recording of views, visuals and debug lists into the frame records.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "engine/visual/visual2d.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualgroup.h"
#include "engine/visual/visualkinds.h"
#include "platform/host/os/thread.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "support/graphicsdoubles.h"

using gfxtest::CallLog;
using gfxtest::Makers;
using gfxtest::RecordingContext;
using gfxtest::RenderThread;

// Every allocation of the process is counted while `g_counting` is set.
namespace {
// Set only around the stretch being measured, so allocations made by test set-up and by warm-up
// frames are not counted. It is atomic because the allocation hook or operator new can run on
// other threads, such as a render thread.
std::atomic<bool> g_counting{false};
// Counts allocations made while g_counting is set. Releases are never subtracted, so after a
// measured stretch the value is the number of new blocks, and the test resets it to 0 before each
// stretch.
std::atomic<long> g_allocations{0};
}  // namespace

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
// Marks an AddressSanitizer build. There, counting goes through the sanitizer's malloc hooks
// rather than through a replacement of the global operator new.
#define PELMAR_TEST_ASAN 1
#endif
#endif

#ifdef PELMAR_TEST_ASAN
#include <sanitizer/allocator_interface.h>
namespace {
// The malloc hook sees every allocation the sanitizer's allocator makes, plain malloc included,
// not only operator new. Pointer and size are ignored, because only the number of calls matters.
void countAllocation(const volatile void*, size_t) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
}
// Frees need no bookkeeping, because the test compares a count of allocations with zero rather
// than checking a balance.
void ignoreRelease(const volatile void*) {}
// Running the install in a static initialiser puts the hooks in place before any test runs. The
// int is kept only so that the call can sit in an initialiser.
const int g_hooksInstalled = __sanitizer_install_malloc_and_free_hooks(countAllocation, ignoreRelease);
}  // namespace
#else
// Replaces the global operator new when the build has no sanitizer. It counts while g_counting is
// set, then takes memory from malloc. A zero size is raised to 1 so that each call still gets its
// own non-null block. A null from malloc becomes std::bad_alloc, as the standard requires. By
// default the array forms forward here too.
void* operator new(size_t size) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Blocks from the replaced new came from malloc, so both the plain and the sized delete hand them
// back to free.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
#endif

namespace {

// A device without a render side: each frame ends at once and the record
// just submitted stays readable until two frames later.
struct Recorder {
    // Receives the calls that the shared context makers log. Tests count matching entries by their
    // text.
    CallLog log;
    wsGraphicsDevice device;
    // Points the makers at this log before anything is made. It attaches no hand-over, so endFrame
    // records on the calling thread and nothing is drawn. It then installs the makers, so
    // createVisualContext builds RecordingContexts.
    Recorder() {
        Makers::reset(&log);
        device.attachRenderer(nullptr, 0.5f);
        device.setContextMakers(Makers::all());
    }
    // Detaches the makers from the log, which is destroyed with this object, so that a later maker
    // call cannot write into a dead log.
    ~Recorder() { Makers::reset(nullptr); }
    // The two frame records alternate, and bufferIndex names the one being filled. 1 - bufferIndex
    // is therefore the record that endFrame just submitted: with bufferIndex 0 it is record 1.
    wsFrameRecord& last() { return device.frameRecords[1 - device.bufferIndex]; }
};

// The mask defaults to all bits, so the visual shows in every view. A mask of 1u << 1, as used
// below, limits it to the view of player 1.
elSSP<elVisual> visual3d(const char* model, uint32_t mask = 0xFFFFFFFFu) {
    elVisual3d* v = new elVisual3d();
    v->model = elModelResource(model);
    v->viewMask = mask;
    return elSSP<elVisual>(v);
}

// The downcast holds only for contexts built by the makers that Recorder installs. A visual with
// no context gives null, because the cast of a null pointer stays null.
RecordingContext* contextOf(const elSSP<elVisual>& v) { return static_cast<RecordingContext*>(v->context.get()); }

// Lists each recorded view's tag in record order, so a test can compare the kept views as one
// vector.
std::vector<int32_t> recordedTags(const wsFrameRecord& record) {
    std::vector<int32_t> tags;
    for (const wsRenderView* v : record.views) tags.push_back(v->viewTag);
    return tags;
}

}  // namespace

// Seven cases, each one change away from case 1, go through a single endFrame on the game thread.
// Then the loading renderer records frames on its own.
TEST(FrameRecording, ViewsAreRecordedByTheirFlagsActivityAndParent) {
    wsFrameHandOver handOver;
    // The render side pulls frames and commands off the hand-over and keeps them, so the test can
    // read them afterwards.
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    // The loading renderer's thread must exist before startLoadingRenderer can hand drawing to it.
    ASSERT_TRUE(device.startLoadingRendererThread());
    // tag identifies a case in the record. flags, active and parent are the three things the cases
    // vary.
    struct Case {
        int32_t tag;
        uint32_t flags;
        bool active, parent;
    } cases[] = {
        {1, 0x0, true, false},        {2, 0x1000, true, false},    {3, 0x20000000, true, false},
        {4, 0x40000000, true, false}, {5, 0x0, false, false},      {6, 0x0, true, true},
        {7, 0x1200, true, false},
    };
    std::vector<elSSP<elViewport>> views;
    // A shared parent, used by case 6. It is itself a view with flags 0x20000000, like case 3, and
    // is not expected in the record.
    elSSP<elViewport> root = gfxtest::makeView(0, 0x20000000);
    for (const Case& c : cases) {
        elSSP<elViewport> v = gfxtest::makeView(0, c.flags);
        v->word2 = c.tag;
        // viewFlags[0] set to 0 makes case 5 an inactive view.
        v->viewFlags[0] = c.active ? 1 : 0;
        if (c.parent) v->parentView = root;
        views.push_back(v);
    }
    EXPECT_EQ(device.endFrame(), 1u) << "a record never drawn counts as one refresh";
    // Only tag 1 is expected: each of the other cases, and the root, is left out of the game
    // thread's record.
    EXPECT_EQ(recordedTags(device.frameRecords[1 - device.bufferIndex]), std::vector<int32_t>{1});

    // With no callback, the loading renderer records frames by itself. Tags 2 and 7 both carry bit
    // 0x1000 (0x1200 includes it), which is why two views are expected per loading frame.
    device.startLoadingRenderer(nullptr);
    // Waits up to about 500 one-millisecond sleeps for six frames. A slow machine may see fewer,
    // so the check below asks for only two loading frames.
    for (int i = 0; i < 500 && render.frames().size() < 6; ++i) host::sleepMilliseconds(1);
    device.stopLoadingRenderer();
    uint32_t loadingFrames = 0;
    for (const RenderThread::Frame& f : render.frames()) {
        if (!f.loadingFrame) continue;
        ++loadingFrames;
        EXPECT_EQ(f.views, 2u) << "loading frames hold the two 0x1000 views only";
    }
    EXPECT_GE(loadingFrames, 2u);
    device.shutdown();
}

TEST(FrameRecording, NothingIsRecordedWhileTheLoadingRendererRuns) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    // While the loading renderer runs, the game thread's endFrame, printLine, drawText and
    // drawDebugPrimitive are expected to leave the debug lists empty.
    device.startLoadingRenderer(nullptr);
    EXPECT_EQ(device.endFrame(), 1u);
    device.printLine("dropped %d", 1);
    device.drawText(1, 2, 3, "dropped");
    device.drawDebugPrimitive(1, 1, 1, 1, 1, 1, 1, 1);
    EXPECT_TRUE(device.debugLists[0].texts.empty());
    EXPECT_TRUE(device.debugLists[0].primitives.empty());
    device.stopLoadingRenderer();
    // Each frame the render side saw came either from the loading renderer or was an empty skipped
    // frame.
    for (const RenderThread::Frame& f : render.frames()) EXPECT_TRUE(f.skip || f.loadingFrame);
    device.shutdown();
}

TEST(FrameRecording, CaptureBecomesASquareTiledViewOrIsDropped) {
    // Only the back-buffer size is set on this render device. The capture view's size is checked
    // below: 4096 pixels over 8 tiles gives 512.
    wsRenderDevice rd;
    rd.presentParams.backBufferWidth = 1280;
    rd.presentParams.backBufferHeight = 720;
    wsGraphicsDevice device;
    device.attachRenderDevice(&rd);
    device.attachRenderer(nullptr, 0.5f);
    // Two views of player 2 with the same 100 by 100 area (0 to 99). The last argument makes this
    // one kind 1 and the next kind 0. Only a kind-0 view becomes the capture view.
    elSSP<elViewport> other = gfxtest::makeView(2, 0, 0, 0, 99, 99, 1);
    elSSP<elViewport> player = gfxtest::makeView(2, 0, 0, 0, 99, 99, 0);
    elMatrix43 at;
    // Only the translation row is set. Its z of 3 is looked for again in the capture view's
    // camera.
    at.row[3] = elVec3(1, 2, 3);
    device.requestCapture("shot", at, 4096, 0xFF, 2);
    device.endFrame();
    wsFrameRecord& r = device.frameRecords[1 - device.bufferIndex];
    EXPECT_EQ(r.captureRequested, 1);
    // A 4096-pixel capture split into 8 tiles of 512 gives a square view spanning 0 to 511, with
    // aspect 1 and a 90-degree field of view.
    EXPECT_EQ(r.captureTiles, 8u);
    EXPECT_EQ(r.captureFlags, 0xB3u);
    EXPECT_EQ(r.captureViewTag, 2u);
    EXPECT_STREQ(r.screenshotName, "shot");
    ASSERT_EQ(r.views.size(), 2u);
    // views[1] is the capture view, while views[0], the kind-1 view, keeps its own 100-pixel
    // width.
    const wsRenderView& v = *r.views[1];
    EXPECT_EQ(v.right, 511.0f);
    EXPECT_EQ(v.bottom, 511.0f);
    EXPECT_EQ(v.width, 512.0f);
    EXPECT_EQ(v.fieldOfView, 90.0f);
    EXPECT_EQ(v.previousFieldOfView, 90.0f);
    EXPECT_EQ(v.aspect, 1.0f);
    EXPECT_EQ(v.camera.row[3].z, 3.0f);
    EXPECT_EQ(r.views[0]->width, 100.0f) << "a kind-1 view is not the capture view";

    // A request lasts one frame: the next record has no capture, and the device's stored capture
    // transform is cleared.
    device.endFrame();
    EXPECT_EQ(device.frameRecords[1 - device.bufferIndex].captureRequested, 0) << "requests last one frame";
    EXPECT_EQ(device.captureTransform.row[3].z, 0.0f);

    // Player 5 has no kind-0 view, so this request is dropped. The capture flags are still written
    // to the record.
    device.requestCapture("shot", at, 256, 0xFF, 5);
    device.endFrame();
    wsFrameRecord& dropped = device.frameRecords[1 - device.bufferIndex];
    EXPECT_EQ(dropped.captureRequested, 0) << "no kind-0 view of player 5";
    EXPECT_EQ(dropped.captureFlags, 0xB3u);
}

TEST(FrameRecording, ScreenshotAndCaptureRequestsOutsideTheirLimitsAreRefused) {
    Recorder r;
    elMatrix43 at;
    // Each case varies the name, the screenshot tile count or the capture size against the valid
    // form: the name "ok", 1 to 16 tiles and 1 to 16384 pixels.
    struct Case {
        const char* name;
        int32_t tiles, size;
    } cases[] = {
        {"ok", 0, 1},      {"ok", 17, 0},        {"ok", -1, -5},      {"ok", 1, 16385},   {"../up", 1, 64},
        {"a/b", 1, 64},    {"a\\b", 1, 64},      {"raw:x", 1, 64},    {"hst:x", 1, 64},   {"", 1, 64},
        {nullptr, 1, 64},  {"a..b", 1, 64},      {"sp ace", 1, 64},
    };
    for (const Case& c : cases) {
        // Both requests get the same name: the tile count goes to the screenshot and the size to
        // the capture, so each field is judged on its own.
        r.device.requestScreenshot(c.name, c.tiles, 1);
        r.device.requestCapture(c.name, at, c.size, 1, 0);
        // Path separators, dots, a colon prefix, a space, the empty string and null are all
        // refused. So are tiles 0, 17 and -1, and sizes 0, 16385 and -5. A case such as {"ok", 1,
        // 16385} keeps the screenshot and refuses the capture.
        EXPECT_EQ(r.device.screenshotRequested, c.name && std::strcmp(c.name, "ok") == 0 && c.tiles >= 1 &&
                                                        c.tiles <= 16) << (c.name ? c.name : "null") << c.tiles;
        EXPECT_EQ(r.device.captureRequested, c.name && std::strcmp(c.name, "ok") == 0 && c.size >= 1 &&
                                                     c.size <= 16384) << (c.name ? c.name : "null") << c.size;
        // endFrame clears the pending requests. Without that, an accepted request would carry into
        // the next case and break its expectation.
        r.device.endFrame();
    }
    // Letters, digits, an underscore, a hyphen and a single dot are accepted, and 16 tiles is the
    // top of the range. The record carries both the name and the count.
    r.device.requestScreenshot("Shot_01-a.tga", 16, 7);
    r.device.endFrame();
    EXPECT_EQ(r.last().screenshotRequested, 1);
    EXPECT_STREQ(r.last().screenshotName, "Shot_01-a.tga");
    EXPECT_EQ(r.last().captureTiles, 16u);
}

TEST(FrameRecording, DebugTextRoomRowsAndCutting) {
    Recorder r;
    // 513 texts go into a list that holds 512. The last one is dropped rather than overwriting an
    // earlier entry.
    for (int i = 0; i < 513; ++i) r.device.drawText(i, 0, 1, "t%d", i);
    EXPECT_EQ(r.device.debugLists[0].texts.size(), 512u);
    r.device.printLine("a");
    EXPECT_EQ(r.device.debugLists[0].texts.size(), 512u) << "a full list drops lines too";
    r.device.endFrame();
    EXPECT_EQ(r.last().texts.size(), 512u);
    EXPECT_STREQ(r.last().texts[511].text, "t511");
    // The first text points at the start of the record's textBuffer, so the text pointers lead
    // into the frame's own buffer.
    EXPECT_EQ(r.last().textBuffer, r.last().texts[0].text) << "strings live in the frame's text buffer";

    // The three lines land at rows 5, 6 and 7, so printLine keeps a row counter of its own.
    for (const char* s : {"one", "two", "three"}) r.device.printLine("%s", s);
    r.device.endFrame();
    ASSERT_EQ(r.last().texts.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(r.last().texts[i].row, 5 + i);
        EXPECT_EQ(r.last().texts[i].column, 1);
        EXPECT_EQ(r.last().texts[i].colourCode, 70);
    }
    r.device.printLine("again");
    r.device.endFrame();
    // The row counter restarts every frame, so a single line after endFrame is back at row 5.
    EXPECT_EQ(r.last().texts[0].row, 5) << "each frame starts at row 5";

    // 400 texts of 40 characters do not fit in 12,288 bytes: the last are cut
    // or empty and the count never passes the buffer.
    std::string forty(40, 'x');
    // Counting the terminator, 300 texts of 41 bytes would need 12,300 bytes, more than 12,288.
    // Text 299 is therefore the first one checked as cut, and every text after it comes back empty
    // while the entry count stays at 400.
    for (int i = 0; i < 400; ++i) r.device.drawText(0, 0, 0, "%s", forty.c_str());
    // textBufferIndex names the buffer that the current frame's texts are written into.
    const wsGraphicsDevice::TextBuffer& buffer = r.device.textBuffers[r.device.textBufferIndex];
    EXPECT_EQ(buffer.used, wsGraphicsDevice::kTextBufferSize);
    const auto& texts = r.device.debugLists[0].texts;
    EXPECT_EQ(texts.size(), 400u);
    EXPECT_STREQ(texts[0].text, forty.c_str());
    EXPECT_LT(std::strlen(texts[299].text), 40u);
    EXPECT_STREQ(texts[399].text, "");
    EXPECT_EQ(texts[299].text[std::strlen(texts[299].text)], '\0');
    r.device.clearDebugText();
    EXPECT_TRUE(r.device.debugLists[0].texts.empty());
    // A name from outside is copied as it stands, never read as a format.
    r.device.addProfileEntry(0, 1, "%s%n%s", 2);
    EXPECT_STREQ(r.device.profileEntries[0].back().name, "%s%n%s");
}

TEST(FrameRecording, TextsPrimitivesAndTyreTracksTravelWithTheFrame) {
    Recorder r;
    elSSP<elViewport> view = gfxtest::makeView(0, 0);
    // Two points are added after this reset, yet the record holds three. The first of them, slot
    // -1, off the ground and with colour 0, sits ahead of both added points.
    r.device.resetTyreTracks();
    // The colour (1, 0, 0, 1) is expected back packed as 0xFFFF0000. The 7 and 8 come back as
    // uRight and uLeft, and 0.25 comes back as vPerUnit.
    r.device.addTyreTrackPoint(3, true, elVec3(1, 2, 3), elVec3(4, 5, 6), 7, 8, 0.5f, 0.25f, elColour(1, 0, 0, 1));
    r.device.addTyreTrackPoint(4, true, elVec3(), elVec3(), 0, 0, 0, 0, elColour());
    r.device.drawDebugPrimitive(1, 2, 3, 4, 0.1f, 0.2f, 0.3f, 0.4f);
    // The longest of the two lines, "wxyz", has 4 characters at 8 pixels each. So the text is
    // moved 16 pixels left of its projected x of 50.
    r.device.drawText3d(view.get(), elVec3(0, 0, 10), 9, "ab\nwxyz");
    // Negative z puts this text behind the camera, so it is left out of the record.
    r.device.drawText3d(view.get(), elVec3(0, 0, -10), 9, "behind");
    r.device.addProfileEntry(1, 5, "proxy work", 6);
    r.device.endFrame();
    const wsFrameRecord& f = r.last();
    ASSERT_EQ(f.tyreTrackPoints.size(), 3u);
    EXPECT_EQ(f.tyreTrackPoints[0].slot, -1);
    EXPECT_EQ(f.tyreTrackPoints[0].onGround, 0u);
    EXPECT_EQ(f.tyreTrackPoints[0].colour, 0u);
    EXPECT_EQ(f.tyreTrackPoints[1].slot, 3);
    EXPECT_EQ(f.tyreTrackPoints[1].uRight, 7.0f);
    EXPECT_EQ(f.tyreTrackPoints[1].uLeft, 8.0f);
    EXPECT_EQ(f.tyreTrackPoints[1].colour, 0xFFFF0000u);
    EXPECT_EQ(f.tyreTrackPoints[1].vPerUnit, 0.25f);
    ASSERT_EQ(f.primitives.size(), 1u);
    EXPECT_EQ(f.primitives[0].height, 4);
    EXPECT_EQ(f.primitives[0].alpha, 0.4f);
    ASSERT_EQ(f.texts.size(), 1u) << "the text behind the camera is not shown";
    EXPECT_EQ(f.texts[0].positioned, 1);
    EXPECT_EQ(f.texts[0].x, 50.0f - 16.0f) << "centred on its longest line, 8 pixels a character";
    EXPECT_EQ(f.texts[0].y, 50.0f);
    EXPECT_EQ(f.texts[0].colourCode, 9);
    ASSERT_EQ(f.profileEntries[1].size(), 1u);
    EXPECT_STREQ(f.profileEntries[1][0].name, "proxy work");
    EXPECT_TRUE(r.device.debugLists[0].texts3d.empty());
    // The 3D texts are resolved at endFrame. Their list empties, and the view's use count falls
    // back to 1, the test's own reference.
    EXPECT_EQ(view->useCount(), 1) << "the 3D texts gave their views back";

    // Past the limits: 1030 track points are kept to 1024, and 600 primitives and 600 3D texts are
    // kept to 512 each.
    for (int i = 0; i < 1030; ++i) r.device.addTyreTrackPoint(i, false, elVec3(), elVec3(), 0, 0, 0, 0, elColour());
    for (int i = 0; i < 600; ++i) {
        r.device.drawDebugPrimitive(0, 0, 1, 1, 0, 0, 0, 0);
        r.device.drawText3d(view.get(), elVec3(0, 0, 5), 1, "x");
    }
    EXPECT_EQ(r.device.tyreTrackPoints.size(), 1024u);
    EXPECT_EQ(r.device.debugLists[0].primitives.size(), 512u);
    EXPECT_EQ(r.device.debugLists[0].texts3d.size(), 512u);
}

TEST(FrameRecording, ThreeDVisualsFollowTheViewMaskAndShadowCastersAreQueuedOncePerFrame) {
    Recorder r;
    // Gives every 3D context a first sub-context named wheels. The car's wheels and the track's
    // wheels are both counted under that name.
    Makers::meshNames[0] = "wheels";
    elSSP<elViewport> v0 = gfxtest::makeView(0, 0x40);
    elSSP<elViewport> v1 = gfxtest::makeView(1, 0x40);
    // Mask bit 1 only, so this visual is seen by player 1's view alone.
    elSSP<elVisual> onlyOne = visual3d("car", 1u << 1);
    elSSP<elVisual> both = visual3d("track");
    v0->addVisual(onlyOne.get());
    v1->addVisual(onlyOne.get());
    v0->addVisual(both.get());
    v1->addVisual(both.get());
    // The first endFrame makes the contexts. The log is cleared before the second, so the counts
    // below are of recording calls only.
    r.device.endFrame();
    RecordingContext* main = contextOf(both);
    ASSERT_NE(main, nullptr);
    RecordingContext* wheels = static_cast<RecordingContext*>(main->subContexts[0].get());
    ASSERT_NE(wheels, nullptr);
    // Only the track's wheels cast shadows. Each view's caster list then holds just those wheels,
    // while the frame queues casters once across both views.
    wheels->castsShadow = true;
    r.log.calls.clear();
    r.device.endFrame();
    const wsFrameRecord& f = r.last();
    EXPECT_EQ(r.log.count("record 3d car"), 1) << "drawn only in the view of player 1";
    EXPECT_EQ(r.log.count("record 3d car 000 view 1"), 1);
    EXPECT_EQ(r.log.count("record 3d track 000"), 2);
    EXPECT_EQ(r.log.count("record 3d wheels 100"), 3) << "the track's wheels in both views, the car's in one";
    EXPECT_EQ(f.shadowCasters.size(), 2u) << "each sub-context once per frame";
    ASSERT_EQ(f.views.size(), 2u);
    EXPECT_EQ(f.views[0]->shadowCasters.size(), 1u) << "only the casting wheels";
    EXPECT_EQ(f.views[1]->shadowCasters.size(), 1u);
    EXPECT_EQ(f.views[0]->statistics[0], 2);
    // Every item names its context by its place in the view's list.
    for (const wsRenderView* v : f.views)
        for (const wsDrawItem& item : v->drawItems3d) {
            ASSERT_LT(item.contextIndex(), v->contextList.size());
        }
    // Hidden and culled visuals stop early.
    main->culled = true;
    onlyOne->shown = 0;
    r.log.calls.clear();
    r.device.endFrame();
    EXPECT_EQ(r.log.count("record 3d car"), 0);
    EXPECT_EQ(r.log.count("record 3d track"), 0);
    EXPECT_EQ(r.log.count("record 3d wheels"), 0) << "a culled visual's wheels are skipped too";
}

TEST(FrameRecording, KindsGoToTheirListsByViewFlags) {
    Recorder r;
    // A view with no flags and one with 0x4 | 0x8. The same five visuals of different kinds are
    // sorted into lists by these flags.
    elSSP<elViewport> flat = gfxtest::makeView(0, 0x0);
    elSSP<elViewport> full = gfxtest::makeView(0, 0x4 | 0x8);
    elSSP<elVisual> sprite(new elVisual2d());
    elSSP<elVisual> light(new elVisualLight());
    elSSP<elVisual> glow(new elVisualGlow());
    elSSP<elVisual> decal(new elVisualDecal());
    elSSP<elVisual> particles(new elVisualParticle());
    for (elViewport* v : {flat.get(), full.get()})
        for (elVisual* vis : {sprite.get(), light.get(), glow.get(), decal.get(), particles.get()}) v->addVisual(vis);
    r.device.endFrame();
    const wsFrameRecord& f = r.last();
    ASSERT_EQ(f.views.size(), 2u);
    EXPECT_EQ(f.views[0]->drawItems2d.size(), 0u) << "2D visuals need flag 0x4";
    EXPECT_EQ(f.views[1]->drawItems2d.size(), 1u);
    EXPECT_EQ(f.views[0]->drawItems3d.size(), 3u) << "light, glow, decal; particles need 0x8 or 0x10";
    EXPECT_EQ(f.views[1]->drawItems3d.size(), 4u);
    EXPECT_EQ(f.views[1]->lightList.size(), 1u);
    EXPECT_EQ(f.views[1]->glowList.size(), 1u);
    // Decals are gathered in one list per frame record: one from each of the two views gives two.
    EXPECT_EQ(f.decals.size(), 2u);
    EXPECT_EQ(f.views[1]->contextList.size(), 5u);
}

TEST(FrameRecording, EffectRecordIsCopiedWithItsResetFlagInOneFrameOnly) {
    Recorder r;
    // A view of player 1 with flag 0x200, covering (10, 20) to (109, 219).
    elSSP<elViewport> v = gfxtest::makeView(1, 0x200, 10, 20, 109, 219);
    // Only the first vector is set. The other six are value-initialised by the aggregate
    // initialiser.
    const elVec3 seven[7] = {elVec3(1, 1, 1)};
    const float k5[5] = {5, 4, 3, 2, 1};
    r.device.setEffectGroupK(true, k5, 1);
    r.device.setFadeLevel(-0.5f, 0, 1, 0);
    r.device.setViewScale(1, 0.75f);
    r.device.setEffectTransforms(2.0f, seven, 1);
    r.device.endFrame();
    const wsRenderView& rv = *r.last().views[0];
    EXPECT_EQ(rv.postEffectSettings.enabled[wsViewEffects::reset], 1);
    EXPECT_EQ(rv.postEffectSettings.enabled[wsViewEffects::K], 1);
    EXPECT_EQ(rv.postEffectSettings.groupKValues[0], 5.0f);
    EXPECT_EQ(rv.postEffectSettings.transformValue, 2.0f);
    // Left, right, top and bottom, then the inclusive width and height: 109 - 10 + 1 = 100 and 219
    // - 20 + 1 = 200.
    const float rect[6] = {10, 109, 20, 219, 100, 200};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(rv.postEffectSettings.rectangle[i], rect[i]) << i;
    EXPECT_EQ(rv.fadeLevels[0], -0.5f);
    EXPECT_EQ(rv.viewScale, 0.75f);
    // The reset flag appears only in the first record after the settings change. Later records
    // carry it as 0.
    r.device.endFrame();
    EXPECT_EQ(r.last().views[0]->postEffectSettings.enabled[wsViewEffects::reset], 0);
}

TEST(FrameRecording, ContextsAreReplacedOnlyWhenTheirSourceChanges) {
    Recorder r;
    elVisual2d* sprite = new elVisual2d();
    elSSP<elVisual> spriteRef(sprite);
    sprite->textureSet = elTextureResource("menu");
    sprite->texture = elTextureResource("button");
    // A second call with the same texture set and texture keeps the context. A changed texture
    // replaces it, so exactly two are made.
    r.device.createVisualContext(sprite, 0);
    elVisualContext* first = sprite->context.get();
    ASSERT_NE(first, nullptr);
    r.device.createVisualContext(sprite, 0);
    EXPECT_EQ(sprite->context.get(), first);
    sprite->texture = elTextureResource("button2");
    r.device.createVisualContext(sprite, 0);
    EXPECT_NE(sprite->context.get(), first);
    EXPECT_EQ(Makers::made, 2);

    // Three mesh names for the 3D makers. The third is switched off, so only m0 and m1 get
    // sub-contexts at first.
    Makers::meshNames[0] = "m0";
    Makers::meshNames[1] = "m1";
    Makers::meshNames[2] = "m2";
    Makers::meshSwitches[2] = false;
    elSSP<elVisual> model = visual3d("body");
    r.device.createVisualContext(model.get(), 0);
    EXPECT_EQ(r.log.count("make 3d m0 100"), 1);
    EXPECT_EQ(r.log.count("make 3d m1 010"), 1);
    EXPECT_EQ(r.log.count("make 3d m2"), 0) << "the third only while its switch is on";
    RecordingContext* main = contextOf(model);
    EXPECT_EQ(main->subContexts[1]->mainContext, main);
    // Turning switch 2 on in the main context and calling again adds m2 only. The earlier
    // sub-contexts stay as they are.
    main->switches[2] = true;
    r.device.createVisualContext(model.get(), 0);
    EXPECT_EQ(r.log.count("make 3d m2 101"), 1);
    EXPECT_EQ(r.log.count("make 3d m0"), 1) << "existing sub-contexts are kept";
    // A different model gives the visual a new main context.
    static_cast<elVisual3d*>(model.get())->model = elModelResource("other");
    r.device.createVisualContext(model.get(), 0);
    EXPECT_NE(contextOf(model), main) << "another model, another context";
}

TEST(FrameRecording, ExtraMeshesAreLookedForOncePerFrameAndAgainInTheNext) {
    Recorder r;
    // The third mesh, lights, is switched off by default, so no context is made for it until its
    // switch is turned on.
    Makers::meshNames[2] = "lights";
    Makers::meshSwitches[2] = false;
    elSSP<elViewport> v0 = gfxtest::makeView(0, 0x40);
    elSSP<elViewport> v1 = gfxtest::makeView(1, 0x40);
    elSSP<elVisual> car = visual3d("car");
    v0->addVisual(car.get());
    v1->addVisual(car.get());
    r.device.endFrame();
    // Both views name the same visual, but its context is made only once.
    EXPECT_EQ(r.log.count("make 3d car 000"), 1) << "one context for both views";
    EXPECT_EQ(r.log.count("make 3d lights"), 0);
    // Switched on between frames: the next recorded frame makes it.
    contextOf(car)->switches[2] = true;
    r.device.endFrame();
    EXPECT_EQ(r.log.count("make 3d lights 101"), 1);
    // Another model between frames: its new context gets its own extras in
    // that same frame, and only once across both views.
    static_cast<elVisual3d*>(car.get())->model = elModelResource("van");
    r.device.endFrame();
    EXPECT_EQ(r.log.count("make 3d van 000"), 1);
    EXPECT_EQ(r.log.count("make 3d lights 101"), 1) << "the van's lights are off by default";
    // A call outside the recording always looks again.
    contextOf(car)->switches[2] = true;
    // This direct call, outside endFrame, builds the lights for the van's context, taking the
    // count of made lights to 2.
    r.device.createVisualContext(car.get(), 0);
    EXPECT_EQ(r.log.count("make 3d lights 101"), 2);
}

// A context that says when it is gone.
struct WatchedContext : RecordingContext {
    // A RecordingContext named "watched" whose destructor sets the caller's flag, so a test sees
    // exactly when the last holder lets go. The flag must outlive the context.
    WatchedContext(CallLog* log, bool* goneFlag) : RecordingContext(1, log, "watched"), gone(goneFlag) {}
    ~WatchedContext() override { *gone = true; }
    bool* gone;
};

// The visual's own context, made for its model, so the recording keeps it.
void giveWatchedContext(elVisual3d& visual, CallLog* log, bool* gone) {
    WatchedContext* context = new WatchedContext(log, gone);
    // The model's index, as a token key in sourceKey[0], is what ties this context to the visual's
    // model.
    context->sourceKey[0] = wsVisualContext::tokenKey(visual.model.index());
    visual.setContext(context);
}

TEST(FrameRecording, AFrameKeepsTheContextsItsViewsNameUntilItsRecordIsRecycled) {
    elSSP<elVisual> car = visual3d("car");
    bool gone = false;
    CallLog log;
    giveWatchedContext(static_cast<elVisual3d&>(*car), &log, &gone);
    // An earlier device records the visual first: the next device's frames
    // must not be taken for that device's.
    {
        Recorder earlier;
        elSSP<elViewport> v = gfxtest::makeView(0, 0);
        v->addVisual(car.get());
        earlier.device.endFrame();
        // Emptying the view before the earlier device ends means that device keeps no listing of
        // the visual.
        v->visuals.clear();
    }
    // The earlier device is gone, yet the context lives on, because the visual still holds it.
    ASSERT_FALSE(gone);
    Recorder r;
    elSSP<elViewport> v0 = gfxtest::makeView(0, 0);
    elSSP<elViewport> v1 = gfxtest::makeView(1, 0);
    v0->addVisual(car.get());
    v1->addVisual(car.get());
    // Both views name the one context, so the record just submitted lists it in each view's
    // context list.
    r.device.endFrame();
    // The visual goes, and with it its hold on the context.
    v0->visuals.clear();
    v1->visuals.clear();
    // Dropping the test's reference frees the visual. From here on, only the frame records can
    // keep the context alive.
    car.reset();
    ASSERT_FALSE(gone) << "the frame just recorded still names it";
    const wsFrameRecord& recorded = r.last();
    ASSERT_EQ(recorded.views.size(), 2u);
    for (const wsRenderView* view : recorded.views) {
        ASSERT_EQ(view->contextList.size(), 1u);
        EXPECT_EQ(static_cast<RecordingContext*>(view->contextList[0].get())->name, "watched");
    }
    r.device.endFrame();
    EXPECT_FALSE(gone) << "the other record was recycled";
    r.device.endFrame();
    EXPECT_TRUE(gone) << "its own record was recycled";
}

TEST(FrameRecording, VisualsSharingAContextKeepTheirOwnViewMasks) {
    Recorder r;
    elSSP<elViewport> v0 = gfxtest::makeView(0, 0);
    elSSP<elViewport> v1 = gfxtest::makeView(1, 0);
    elSSP<elVisual> first = visual3d("car", 1u << 0);
    elSSP<elVisual> second = visual3d("car", 1u << 1);
    // The context is made once, for the first visual, and then handed to the second. The masks
    // stay per visual: bit 0 for the first and bit 1 for the second.
    r.device.createVisualContext(first.get(), 0);
    second->setContext(first->context.get());
    for (elViewport* v : {v0.get(), v1.get()}) {
        v->addVisual(first.get());
        v->addVisual(second.get());
    }
    r.log.calls.clear();
    // Each frame adds exactly one recording per view. After frames 0 and 1 the counts are 1 and
    // then 2.
    for (int frame = 0; frame < 2; ++frame) {
        r.device.endFrame();
        EXPECT_EQ(r.log.count("record 3d car 000 view 0"), 1 + frame) << "the first visual only";
        EXPECT_EQ(r.log.count("record 3d car 000 view 1"), 1 + frame) << "the second visual only";
    }
    EXPECT_EQ(r.log.count("make"), 0) << "the shared context serves both";
}

TEST(FrameRecording, GroupsRecurseAndAGroupInsideItselfEnds) {
    Recorder r;
    elVisualGroup* group = new elVisualGroup(4);
    elSSP<elVisual> groupRef(group);
    elVisualGroup* inner = new elVisualGroup(4);
    elSSP<elVisual> child = visual3d("child");
    // group holds inner, and inner holds child. The lines below add back-references that form
    // cycles.
    group->add(inner);
    inner->add(child.get());
    // The group holds itself twice; followed blindly this never ends.
    group->children.push_back(elSSP<elVisual>(group));
    group->children.push_back(elSSP<elVisual>(group));
    // inner also holds the outer group, a second cycle one level down.
    inner->children.push_back(groupRef);
    // Making contexts must reach the child through the cycles and still stop.
    r.device.createVisualContext(group, 0);
    EXPECT_NE(child->context.get(), nullptr);
    elSSP<elViewport> v = gfxtest::makeView(0, 0);
    v->addVisual(group);
    r.device.endFrame();
    // The child is recorded once, although the cycles reach it along several paths.
    EXPECT_EQ(r.log.count("record 3d child"), 1);
    // Clearing the children breaks the reference cycles, so the groups can be freed when groupRef
    // goes out of scope.
    inner->children.clear();
    group->children.clear();
}

TEST(FrameRecording, CombinedVisual) {
    Recorder r;
    vectorfast<elSSP<elVisual>> none;
    // An empty list gives no combined visual.
    EXPECT_FALSE(r.device.createCombinedVisual(none));
    vectorfast<elSSP<elVisual>> two;
    two.push_back(visual3d("a"));
    two.push_back(visual3d("b"));
    // Two 3D visuals become one 3D visual whose model is "_combined", with a context made through
    // the combined maker.
    elSSP<elVisual> combined = r.device.createCombinedVisual(two);
    ASSERT_TRUE(combined);
    EXPECT_EQ(combined->kind, kVisualKind3d);
    EXPECT_STREQ(static_cast<elVisual3d*>(combined.get())->model.c_str(), "_combined");
    EXPECT_EQ(r.log.count("make combined"), 1);
    EXPECT_NE(combined->context.get(), nullptr);
}

TEST(FrameRecording, DrainingMarksDecalsAndRestartsTheLoadingRenderer) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    // The registry must exist before decal contexts can be listed in it and before draining reads
    // it.
    wsGraphicsDevice::createDecalRegistry();
    RecordingContext decal(4, nullptr, "decal");
    wsGraphicsDevice::decalRegistry()->lists[0].push_back(&decal);
    // Counts the loading screen's render calls, which may come from the loading renderer's thread,
    // hence the atomic counter.
    struct Screen : elGraphicsDevice::asyncRenderCallback {
        std::atomic<int> calls{0};
        void render(uint32_t, float) override { calls.fetch_add(1); }
    } screen;
    device.startLoadingRenderer(&screen);
    // Draining marks each registered decal for a rebuild and leaves the loading renderer running
    // afterwards.
    device.drainFrames();
    EXPECT_EQ(decal.rebuild, 1);
    EXPECT_TRUE(device.isLoadingRendererRunning());
    const int before = screen.calls.load();
    // Waits for at least three more render calls, which shows the same callback is still being run
    // after the drain.
    for (int i = 0; i < 500 && screen.calls.load() <= before + 2; ++i) host::sleepMilliseconds(1);
    EXPECT_GT(screen.calls.load(), before + 2) << "the same loading screen runs on";
    device.stopLoadingRenderer();
    int skipped = 0;
    for (const RenderThread::Frame& f : render.frames()) skipped += f.skip;
    EXPECT_GE(skipped, 3) << "one empty frame at the start, two while draining";
    device.shutdown();
    wsStopCommand stop;
    // After shutdown the hand-over refuses commands.
    EXPECT_FALSE(handOver.sendCommand(stop)) << "after shutdown a command fails";
    wsGraphicsDevice::destroyDecalRegistry();
}

TEST(FrameRecording, AThinDrawMarksOneFrameThatTakesNoPicture) {
    Recorder r;
    r.device.addTyreTrackPoint(1, true, elVec3(), elVec3(), 0, 0, 0, 0, elColour());
    // Marks only the next recorded frame as thin. The frame is still drawn, and it keeps its
    // tyre-track points.
    r.device.thinNextDraw();
    r.device.endFrame();
    EXPECT_EQ(1, r.last().thinDraw);
    EXPECT_EQ(0, r.last().skip) << "the frame is still drawn";
    ASSERT_EQ(1u, r.last().tyreTrackPoints.size()) << "and carries what it always carries";

    r.device.endFrame();
    EXPECT_EQ(0, r.last().thinDraw) << "for one frame";

    // A frame that takes a picture is drawn in full all the same.
    r.device.requestWindowPicture("whole");
    r.device.thinNextDraw();
    r.device.endFrame();
    EXPECT_EQ(0, r.last().thinDraw);
    EXPECT_EQ(kWindowPicture, r.last().screenshotRequested);
    r.device.requestScreenshot("shot", 1, 0);
    r.device.thinNextDraw();
    r.device.endFrame();
    EXPECT_EQ(0, r.last().thinDraw);
    EXPECT_NE(0, r.last().screenshotRequested);
}

// A held loading page on a fixed-step run thins its frames as the game's are
// thinned: one in `every` in full, a frame that takes a picture in full, and
// all of them in full once the game thread says a picture is near (0).
TEST(FrameRecording, TheLoadingRendererThinsItsFramesAwayFromPictures) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    elSSP<elViewport> page = gfxtest::makeView(0, 0x1000);
    const auto loadingFrames = [&] {
        std::vector<RenderThread::Frame> out;
        for (const RenderThread::Frame& f : render.frames())
            if (f.loadingFrame && !f.skip) out.push_back(f);
        return out;
    };
    const auto waitForFrames = [&](size_t n) {
        for (int i = 0; i < 5000 && loadingFrames().size() < n; ++i) host::sleepMilliseconds(1);
    };
    // One frame in four is drawn in full while no picture is near. A value of 0, set further down,
    // ends thinning.
    device.thinLoadingFrames(4);
    device.startLoadingRenderer(nullptr);
    waitForFrames(24);
    // The picture request goes to the loading renderer. waitForPicturesDrawn returns true once the
    // picture's frame has been drawn.
    device.requestWindowPicture("page");
    device.endFrame();
    EXPECT_TRUE(device.waitForPicturesDrawn(20000));
    const size_t before = loadingFrames().size();
    device.thinLoadingFrames(0);
    waitForFrames(before + 12);
    device.stopLoadingRenderer();
    const std::vector<RenderThread::Frame> frames = loadingFrames();
    ASSERT_GE(frames.size(), before + 12);
    int thin = 0, full = 0, pictureThin = -1;
    // Frames 1 to 20 come from the held page. One in four full gives 5 full and 15 thin, and the
    // bounds of 4 and 13 leave room for the frames' timing.
    for (size_t i = 1; i < 21; ++i) (frames[i].thinDraw ? thin : full) += 1;
    EXPECT_GE(thin, 13) << "most frames of the held page are thin";
    EXPECT_GE(full, 4) << "one in four is drawn in full";
    for (const RenderThread::Frame& f : frames)
        if (f.picture == kWindowPicture) pictureThin = f.thinDraw;
    EXPECT_EQ(0, pictureThin) << "the picture's frame is drawn in full";
    // Up to two records recorded before the switch may still be on their way.
    for (size_t i = before + 3; i < frames.size(); ++i)
        EXPECT_EQ(0, frames[i].thinDraw) << "frame " << i << ", after a picture came near";
    device.shutdown();
}

// The loading renderer takes a picture request on its own clock, and the game
// thread drains the frames when its load ends: a record holding the picture
// that the render thread has not drawn yet would be skipped. Waiting for the
// picture after asking keeps it, however slow the render thread is.
TEST(FrameRecording, APictureAskedForDuringALoadingPageIsDrawnBeforeTheGameGoesOn) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    // Each draw on the render side takes 40 milliseconds, so the picture's record is still waiting
    // when the game thread asks for it.
    render.setDrawMilliseconds(40);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    elSSP<elViewport> page = gfxtest::makeView(0, 0x1000);
    device.startLoadingRenderer(nullptr);
    device.requestWindowPicture("page");
    EXPECT_EQ(device.endFrame(), 1u) << "the loading renderer records, not the game thread";
    EXPECT_TRUE(device.waitForPicturesDrawn(20000));
    // The load ends at once: its resources go (the frames are drained) and the
    // loading renderer stops.
    device.drainFrames();
    device.stopLoadingRenderer();
    int drawn = 0, dropped = 0;
    for (const RenderThread::Frame& f : render.frames()) {
        if (f.picture != kWindowPicture) continue;
        (f.skip ? dropped : drawn) += 1;
        EXPECT_EQ(1, f.loadingFrame) << "the loading page is the picture";
    }
    EXPECT_EQ(1, drawn);
    EXPECT_EQ(0, dropped);
    // Every picture submitted through the hand-over was also finished.
    EXPECT_EQ(handOver.picturesSubmitted(), handOver.picturesFinished());

    // Without a render side nothing is waited for.
    Recorder r;
    r.device.requestWindowPicture("alone");
    EXPECT_TRUE(r.device.waitForPicturesDrawn(0)) << "taken by the next frame the game thread records";
    r.device.endFrame();
    EXPECT_TRUE(r.device.waitForPicturesDrawn(0));
    // The first device is shut down only now, after the Recorder's checks. The Recorder's own
    // device ends with its scope.
    device.shutdown();
}

TEST(FrameRecording, LevelSetUpCommandTakesTheSettingsFields) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    ASSERT_TRUE(device.startLoadingRendererThread());
    elLevelRenderSettings settings;
    // 36 bytes numbered 1 to 36 are copied over the start of the settings, so each byte of the
    // command can be traced back to its source offset.
    uint8_t bytes[36];
    for (int i = 0; i < 36; ++i) bytes[i] = uint8_t(i + 1);
    std::memcpy(&settings, bytes, sizeof bytes);
    settings.addViewTarget({1, 512, 256, 1});
    device.startLoadingRenderer(nullptr);
    device.setUpLevelRendering(settings);
    EXPECT_TRUE(device.isLoadingRendererRunning()) << "started again after the command";
    device.stopLoadingRenderer();
    std::vector<RenderThread::Command> sent = render.commands();
    ASSERT_EQ(sent.size(), 1u);
    const std::vector<uint8_t>& c = sent[0].bytes;
    ASSERT_EQ(c.size(), sizeof(wsLevelSetUpCommand));
    // to is the offset in the command, from is the offset in the settings, and n is the count. For
    // example, {4, 0, 4} means settings bytes 0 to 3, with values 1 to 4, appear at command
    // offsets 4 to 7.
    struct Span {
        size_t to, from, n;
    } spans[] = {{4, 0, 4}, {12, 4, 4}, {16, 8, 4}, {8, 29, 1}, {20, 30, 6}};
    for (const Span& s : spans)
        for (size_t i = 0; i < s.n; ++i) EXPECT_EQ(c[s.to + i], bytes[s.from + i]) << "offset " << s.to + i;
    // The view-target wishes travel as a typed list.
    wsLevelSetUpCommand received;
    // The raw bytes are copied back into the typed command so the view-target list can be read
    // field by field.
    std::memcpy(static_cast<void*>(&received), c.data(), sizeof received);
    ASSERT_EQ(received.viewTargetCount, 1);
    EXPECT_EQ(received.viewTargets[0].view, 1);
    EXPECT_EQ(received.viewTargets[0].width, 512u);
    EXPECT_EQ(received.viewTargets[0].height, 256u);
    device.shutdown();
}

TEST(FrameRecording, LevelSetUpReservesTheDrawerListsAndUnloadGivesThemBack) {
    wsFrameHandOver handOver;
    RenderThread render(handOver);
    wsGraphicsDevice device;
    device.attachRenderer(&handOver, 1.0f);
    // No drawer may exist yet, so the one made here is the instance that the unload and set-up
    // commands act on.
    ASSERT_EQ(nullptr, wsDrawPrim::instance());
    wsDrawPrim& drawer = *wsDrawPrim::create();
    // Unloading gives the drawer's list storage back, leaving every block's capacity at zero.
    device.unloadLevelRendering(true, true, true, true);
    for (const wsDrawPrimBlock& b : drawer.blocks) {
        EXPECT_EQ(0u, b.lines.capacity());
        EXPECT_EQ(0u, b.circles2.capacity());
    }
    // Set-up reserves at least 32 lines, circles and second circles, and at least 64 2D lines, in
    // each block.
    device.setUpLevelRendering(elLevelRenderSettings{});
    for (const wsDrawPrimBlock& b : drawer.blocks) {
        EXPECT_GE(b.lines.capacity(), 32u);
        EXPECT_GE(b.lines2d.capacity(), 64u);
        EXPECT_GE(b.circles.capacity(), 32u);
        EXPECT_GE(b.circles2.capacity(), 32u);
    }
    std::vector<RenderThread::Command> sent = render.commands();
    // Two commands are sent, in order: the unload first, then the set-up.
    ASSERT_EQ(2u, sent.size());
    EXPECT_EQ(wsRenderCommand::levelUnload, sent[0].kind);
    EXPECT_EQ(wsRenderCommand::levelSetUp, sent[1].kind);
    delete &drawer;
    device.shutdown();
}

TEST(FrameRecording, SteadyFramesAllocateNothing) {
    Recorder r;
    // No call log is written, so no log grows during the counted frames.
    Makers::log = nullptr;
    Makers::meshNames[0] = "wheels";
    std::vector<elSSP<elViewport>> views;
    std::vector<elSSP<elVisual>> visuals;
    // Three views whose flags switch on every list kind that the frame lambda and the visuals
    // feed.
    for (int p = 0; p < 3; ++p) views.push_back(gfxtest::makeView(p, 0x4 | 0x8 | 0x40 | 0x200 | 0x100));
    for (int i = 0; i < 20; ++i) {
        visuals.push_back(visual3d(("m" + std::to_string(i % 4)).c_str()));
        elVisual2d* s = new elVisual2d();
        s->textureSet = elTextureResource("hud");
        visuals.push_back(elSSP<elVisual>(s));
    }
    visuals.push_back(elSSP<elVisual>(new elVisualDecal()));
    visuals.push_back(elSSP<elVisual>(new elVisualGlow()));
    for (auto& v : views)
        for (auto& vis : visuals) v->addVisual(vis.get());
    // Uses each recording path once per frame: printed and placed text, 3D text, a primitive, a
    // track point and a profile entry.
    auto frame = [&] {
        r.device.printLine("fps %d", 60);
        r.device.drawText(2, 3, 4, "%s", "status");
        r.device.drawText3d(views[0].get(), elVec3(0, 0, 5), 1, "label");
        r.device.drawDebugPrimitive(0, 0, 2, 2, 1, 1, 1, 1);
        r.device.addTyreTrackPoint(1, 0, elVec3(), elVec3(), 0, 0, 0, 0, elColour());
        r.device.addProfileEntry(0, 1, "update", 2);
        r.device.endFrame();
    };
    // Ten warm-up frames let every list and buffer reach its steady capacity before counting
    // starts.
    for (int i = 0; i < 10; ++i) frame();
    // The counter itself sees allocations.
    g_allocations = 0;
    g_counting = true;
    // Sixty-four characters is longer than the common small-string storage, so this construction
    // has to allocate.
    delete new std::string(64, 'x');
    g_counting = false;
    ASSERT_GE(g_allocations.load(), 1);
    g_allocations = 0;
    g_counting = true;
    for (int i = 0; i < 100; ++i) frame();
    g_counting = false;
    // A hundred steady frames must make no allocation at all, through either the hooks or operator
    // new.
    EXPECT_EQ(g_allocations.load(), 0);
    EXPECT_EQ(r.last().views.size(), 3u);
    // 20 models, plus the 20 wheels sub-contexts from meshNames[0], plus one decal and one glow,
    // make 42 items. The 2D sprites go to the 2D list.
    EXPECT_EQ(r.last().views[0]->drawItems3d.size(), 20u + 20u + 2u) << "models, wheels, decal and glow";
}
