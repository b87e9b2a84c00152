// The statistics overlay: draw calls and triangles per renderer category,
// visual counts, frame rate, thread profiles, frame-time bars and memory
// use. Its text and panels join the frame's debug lists; the bars are drawn
// directly.
#include <cmath>

#include "platform/host/os/counter.h"
#include "platform/win/graphics/passes/debugoverlay.h"
#include "platform/win/graphics/passes/statisticsoverlay.h"
#include "platform/win/graphics/passes/passhelpers.h"

using namespace hostgpu;
using namespace passes;

namespace {

// Bits of the flags argument of drawStatistics, which choose the overlay's sections.
constexpr uint32_t kFlagFrameRate = 1;
constexpr uint32_t kFlagBars = 2;
constexpr uint32_t kFlagDrawTable = 4;
constexpr uint32_t kFlagProfiles = 8;
constexpr uint32_t kFlagMemory = 16;
constexpr int32_t kPanelWidth = 35;
// Indent cells of a profile entry, bounded so a wild value stays on screen.
constexpr uint32_t kMaxIndent = 16;

// Names for drawStatistics entries 1 to 8; entry 0 holds the totals.
const char* const kCategoryNames[8] = {"Models", "PVS", "Particles", "Dynamic", "Shadow", "2d", "Debug", "PostFx"};

// Text cell columns, worked out from areaWidth in drawStatistics.
struct Columns {
    int32_t total, label, calls, triangles, right;
};

const char* padBelowTen(int32_t v) { return v < 10 ? " " : ""; }

// Puts headings on row 1, the categories on rows 2 to 9 and the totals on rows 11 to 17, then
// returns 20 as the next free row.
int32_t drawTable(wsRenderDevice& rd, const Columns& c) {
    debugTextRight(rd, c.calls, 1, "Calls");
    debugTextRight(rd, c.triangles, 1, "Tris");
    debugTextRight(rd, c.right, 1, "Peak tris");
    for (int32_t i = 0; i < 8; ++i) {
        const auto& s = rd.drawStatistics[i + 1];
        debugTextLeft(rd, c.label, 2 + i, "%s", kCategoryNames[i]);
        debugTextRight(rd, c.calls, 2 + i, "%d", int32_t(s.calls));
        debugTextRight(rd, c.triangles, 2 + i, "%d", int32_t(s.triangles));
        debugTextRight(rd, c.right, 2 + i, "%d", int32_t(s.shown));
    }
    const auto& total = rd.drawStatistics[0];
    const auto& v = rd.visualCounts;
    debugTextLeft(rd, c.label, 11, "Total draw calls");
    debugTextRight(rd, c.right, 11, "%d", int32_t(total.calls));
    debugTextLeft(rd, c.label, 12, "Total triangles");
    debugTextRight(rd, c.right, 12, "%d", int32_t(total.triangles));
    debugTextLeft(rd, c.label, 13, "Peak triangles");
    debugTextRight(rd, c.right, 13, "%d", int32_t(total.shown));
    debugTextLeft(rd, c.label, 14, "VisualSkeletal (c/)");
    debugTextRight(rd, c.right, 14, "%d %d", int32_t(v.skeletal[0]), int32_t(v.skeletal[1]));
    debugTextLeft(rd, c.label, 15, "VisualShadow (c/t)");
    debugTextRight(rd, c.right, 15, "%d %d", int32_t(v.shadow[0]), int32_t(v.shadow[1]));
    debugTextLeft(rd, c.label, 16, "Visual3d (n/c/t)");
    debugTextRight(rd, c.right, 16, "%d %d %d", int32_t(v.visual3d[0]), int32_t(v.visual3d[1]),
                   int32_t(v.visual3d[2]));
    debugTextLeft(rd, c.label, 17, "Frame number");
    debugTextRight(rd, c.right, 17, "%d", int32_t(rd.presentedFrames));
    queueDebugPanel(rd, c.label, 1, kPanelWidth, 17, 0.0f, 0.0f, 0.0f, 0.5f);
    return 20;
}

bool halfSpeed(const wsRenderDevice& rd) { return rd.halfSpeedAllowed && rd.halfSpeedOption; }

// The target is round(1000 / interval), halved under half speed; an interval of 16.667 gives 60,
// or 30 halved. Now divides by the last interval count, with 0 taken as 1, so 2 intervals give 30.
// The panel is as wide as the widest line.
int32_t drawFrameRate(wsRenderDevice& rd, const Columns& c, int32_t row) {
    const float interval = rd.displayInterval > 0.0f ? rd.displayInterval : wsFramePacer::kDefaultDisplayInterval;
    int32_t target = int32_t(std::lround(1000.0f / interval));
    if (halfSpeed(rd)) target /= 2;
    const int32_t average = int32_t(std::lround(rd.pacer.framesPerSecond));
    const uint32_t intervals = rd.lastIntervals() ? rd.lastIntervals() : 1u;
    const int32_t now = int32_t(std::lround(1000.0f / (interval * float(intervals))));
    int32_t widest = debugTextRight(rd, c.right, row, "FPS (Avg): %s%d / %d", padBelowTen(average), average, target);
    widest = std::max(widest, debugTextRight(rd, c.right, row + 1, "FPS (Now): %s%d / %d", padBelowTen(now), now, target));
    widest = std::max(widest, debugTextRight(rd, c.right, row + 2, "Dropped frames: %d", int32_t(rd.droppedFrames)));
    queueDebugPanel(rd, c.right - widest, row, widest, 3, 0.0f, 0.0f, 0.0f, 0.5f);
    return row + 5;
}

int32_t drawProfiles(wsRenderDevice& rd, const Columns& c, int32_t row) {
    const wsFrameRecord& frame = *rd.currentFrame;
    struct Thread {
        const char* heading;
        const std::vector<wsProfileRecord>* entries;
    };
    // The game thread's list is left out on loading frames.
    const Thread threads[3] = {{"Game thread profile:", frame.loadingFrame ? nullptr : &frame.profileEntries[0]},
                               {"Game helper thread profile:", &frame.profileEntries[1]},
                               {"Render thread profile:", &rd.renderProfile}};
    double ticksPerMicrosecond = 0.0;
    if (rd.pacingClock) {
        ticksPerMicrosecond = rd.pacingClock->ticksPerMicrosecond();
    } else {
        int64_t frequency = 0;
        host::queryCounterFrequency(frequency);
        ticksPerMicrosecond = double(frequency) / 1e6;
    }
    // A tick rate that is not positive becomes 1, so the division below stays finite.
    if (ticksPerMicrosecond <= 0.0) ticksPerMicrosecond = 1.0;
    const int32_t first = row;
    for (const Thread& t : threads) {
        if (!t.entries || t.entries->empty()) continue;
        debugTextLeft(rd, c.label, row++, "%s", t.heading);
        for (const wsProfileRecord& e : *t.entries) {
            const int32_t indent = int32_t(std::min(e.value2, kMaxIndent));
            debugTextLeft(rd, c.label + indent, row, "%s", e.name ? e.name : "");
            // Ticks become milliseconds; for example 30000 ticks at 10 ticks per microsecond give
            // 3.000 ms.
            debugTextRight(rd, c.right, row, "%.3f ms", double(e.value) / ticksPerMicrosecond / 1000.0);
            ++row;
        }
        ++row;
    }
    // The panel is queued only when at least one line was written; a blank row follows each
    // thread.
    if (row > first) queueDebugPanel(rd, c.label, first, kPanelWidth, row - first, 0.0f, 0.0f, 0.0f, 0.5f);
    return row;
}

// Takes the quads from statisticsBars and draws them with the blank texture, two triangles each.
void drawBars(wsRenderDevice& rd, uint32_t flags, uint32_t memoryUsed, uint32_t memoryTotal) {
    wsOverlayBar bars[kMaxOverlayBars];
    const uint32_t n = statisticsBars(rd, flags, memoryUsed, memoryTotal, bars);
    if (!rd.device || n == 0) return;
    wsGeometryLock lock;
    if (!lockScreenQuads(rd.geometryBuffer, n, lock)) return;
    wsScreenVertex* vertices = static_cast<wsScreenVertex*>(lock.vertices);
    const wsScreenRect whole{0.0f, 0.0f, 1.0f, 1.0f};
    for (uint32_t i = 0; i < n; ++i)
        writeScreenQuad(vertices + 4 * i, lock.indices + 6 * i, lock.firstVertex + 4 * i, bars[i].rect, whole,
                        bars[i].colour);
    unlockScreenQuads(rd.geometryBuffer);
    rd.geometryBuffer.draw(rd.blankTexture, PT_TRIANGLELIST, lock, lock.firstIndex, n * 2);
    countDraw(rd, kCategoryDebug, n * 2);
}

}  // namespace

// scale = (areaWidth - 136) / 4; an area 1416 wide gives 320. Two markers, at x 66 and 66 + scale,
// span all rows. Each row has a dim track and a fill of length scale * fraction, where the time
// fraction is the time in ms times half over the display interval. At fraction 1 the fill ends at
// the right marker's outer edge; negative fractions are clamped to 0, and there is no upper clamp.
// Up to 10 quads are written.
uint32_t statisticsBars(wsRenderDevice& rd, uint32_t flags, uint32_t memoryUsed, uint32_t memoryTotal,
                        wsOverlayBar bars[kMaxOverlayBars]) {
    const bool timing = (flags & kFlagBars) != 0, memory = (flags & kFlagMemory) != 0;
    if (!timing && !memory) return 0;
    const int32_t rows = (timing ? 3 : 0) + (memory ? 1 : 0);
    const float scale = (float(rd.areaWidth) - 136.0f) / 4.0f;
    const float interval = rd.displayInterval > 0.0f ? rd.displayInterval : wsFramePacer::kDefaultDisplayInterval;
    const float half = halfSpeed(rd) ? 0.5f : 1.0f;
    const float bottom = 11.0f + float(rows) * 10.0f;
    uint32_t n = 0;
    bars[n++] = {{66.0f, 8.0f, 68.0f, bottom}, 0xFFC0C000u};
    bars[n++] = {{66.0f + scale, 8.0f, 68.0f + scale, bottom}, 0xFFC0C000u};
    int32_t index = 0;
    auto row = [&](const char* label, float fraction, uint32_t dim, uint32_t full) {
        const float y = 11.0f + float(index) * 10.0f;
        debugTextRight(rd, 7, 1 + index, "%s", label);
        bars[n++] = {{68.0f, y, 66.0f + scale, y + 7.0f}, dim};
        bars[n++] = {{68.0f, y, 68.0f + scale * std::max(fraction, 0.0f), y + 7.0f}, full};
        ++index;
    };
    if (timing) {
        const float game = rd.currentFrame ? rd.currentFrame->cpuFrameMs : 0.0f;
        row("Game", game * half / interval, 0x3F00BF00u, 0xFF00BF00u);
        row("Render", rd.renderCpuMs * half / interval, 0x3FBFBF00u, 0xFFBFBF00u);
        row("GPU", rd.gpuFrameMs * half / interval, 0x3F0000BFu, 0xFF0000BFu);
    }
    // A zero memory total gives an empty fill.
    if (memory) row("MEM", memoryTotal ? float(memoryUsed) / float(memoryTotal) : 0.0f, 0x3FBF0000u, 0xFFBF0000u);
    queueDebugPanel(rd, 1, 1, 6, rows, 0.0f, 0.0f, 0.0f, 0.5f);
    return n;
}

// Does nothing without a current frame, and begins 2D only when there is a device. The row carries
// over from section to section in the order table, frame rate, profiles. When there is no table it
// starts at 1.
void drawStatistics(wsRenderDevice& rd, uint32_t flags, uint32_t memoryUsed, uint32_t memoryTotal) {
    if (!rd.currentFrame) return;
    if (rd.device && rd.passServices.views) rd.passServices.views->begin2D(true);
    Columns c;
    // Columns count back from the area width in eighths: width 1280 gives total 160, label 123,
    // calls 139, triangles 147 and right 158.
    c.total = int32_t(rd.areaWidth / 8);
    c.label = c.total - 37;
    c.calls = c.total - 21;
    c.triangles = c.total - 13;
    c.right = c.total - 2;
    int32_t row = 1;
    if (flags & kFlagDrawTable) row = drawTable(rd, c);
    if (flags & kFlagFrameRate) row = drawFrameRate(rd, c, row);
    if (flags & kFlagProfiles) row = drawProfiles(rd, c, row);
    if (flags & (kFlagBars | kFlagMemory)) drawBars(rd, flags, memoryUsed, memoryTotal);
    if (flags & kFlagMemory) {
        // The memory line goes on the row given by debugTextRows, with a panel as wide as its
        // text.
        const int32_t n = debugTextLeft(rd, 1, rd.debugTextRows, "MEM: %dKB / %dKB", int32_t(memoryUsed / 1024),
                                        int32_t(memoryTotal / 1024));
        queueDebugPanel(rd, 1, rd.debugTextRows, n, 1, 0.0f, 0.0f, 0.0f, 0.5f);
    }
}
