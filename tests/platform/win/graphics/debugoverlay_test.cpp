// Debug text, panels and the statistics overlay: the quads the queued
// records give, and the texts the overlay queues into the frame.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/win/graphics/passes/debugoverlay.h"
#include "platform/win/graphics/passes/debugtextquads.h"
#include "platform/win/graphics/passes/statisticsoverlay.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace {

constexpr int32_t kRows = 70;  // a 1280 x 720 game area

// Fills one queued text record: the text, its cell position in columns and rows, and its colour
// code.
wsDebugTextRecord text(const char* s, int32_t column, int32_t row, int32_t colour) {
    wsDebugTextRecord r;
    r.text = s;
    r.column = column;
    r.row = row;
    r.colourCode = colour;
    return r;
}

// The vertices and indices built for a set of records, plus the quad count that sized them.
struct Quads {
    std::vector<wsScreenVertex> vertices;
    std::vector<uint32_t> indices;
    uint32_t count = 0;
};

// Counts the quads first, then sizes the buffers at 4 vertices and 6 indices per quad. It builds
// with a base vertex of 100, so index values can be told apart from positions in the buffer. It
// also checks that the builder wrote exactly the counted quads.
Quads build(const std::vector<wsDebugTextRecord>& records, int32_t rows = kRows) {
    Quads q;
    q.count = countDebugTextQuads(records.data(), records.size(), rows);
    q.vertices.resize(q.count * 4);
    q.indices.resize(q.count * 6);
    const uint32_t written =
        buildDebugTextQuads(records.data(), records.size(), rows, q.vertices.data(), q.indices.data(), 100, q.count);
    EXPECT_EQ(written, q.count);
    return q;
}

TEST(DebugText, ColourCodes) {
    struct Case {
        int32_t code;
        uint32_t glyph;
        bool background;
        uint32_t backgroundColour;
    };
    // Code 13 shares its glyph colour with 3, and code 70 shares its glyph colour with 0. In both
    // pairs only the two-digit code adds a background. Negative codes other than -1 fall back to
    // white.
    const Case cases[] = {
        {13, 0xFF00FF00u, true, 0xE0FF1111u}, {3, 0xFF00FF00u, false, 0},  {70, 0xFFFFFFFFu, true, 0xE0000000u},
        {9, 0xFFFF1111u, false, 0},           {0, 0xFFFFFFFFu, false, 0}, {-1, 0xFF000000u, false, 0},
        {-8, 0xFFFFFFFFu, false, 0},          {INT32_MIN, 0xFFFFFFFFu, false, 0},
        {182, 0xFFFF7711u, true, 0xE0FFFFFFu},  // tens digit 8 wraps to 0
    };
    for (const Case& c : cases) {
        const wsDebugTextColours colours = debugTextColours(c.code);
        EXPECT_EQ(colours.glyph, c.glyph) << c.code;
        EXPECT_EQ(colours.hasBackground, c.background) << c.code;
        if (c.background) EXPECT_EQ(colours.background, c.backgroundColour) << c.code;
    }
}

// Each quad owns four vertices: vertex 4k is its top-left corner and 4k+2 its bottom-right. Quad 1
// is 'a', quad 3 the line break and quad 4 'c'. The pen sits at column 2, row 3, which is pixel
// (16, 30) with 8-pixel columns and 10-pixel rows.
TEST(DebugText, TwoLinesWithBackground) {
    const Quads q = build({text("ab\ncd", 2, 3, 13)});
    ASSERT_EQ(q.count, 6u);  // background, a, b, the line break, c, d
    // Background from (pen x - 2, pen y - 1) to (x + widest x 8 + 2, y + lines x 10 + 1).
    EXPECT_FLOAT_EQ(q.vertices[0].x, 14.0f);
    // The background top is 30 - 1 = 29. The right edge is 16 + 2 x 8 + 2 = 34, for two glyphs on
    // the widest line, and the bottom is 30 + 2 x 10 + 1 = 51.
    EXPECT_FLOAT_EQ(q.vertices[0].y, 29.0f);
    EXPECT_FLOAT_EQ(q.vertices[2].x, 34.0f);
    EXPECT_FLOAT_EQ(q.vertices[2].y, 51.0f);
    EXPECT_EQ(q.vertices[0].colour, 0xE0FF1111u);
    // 'a' at the pen in the glyph colour; the break invisible; 'c' at (16, 40).
    EXPECT_FLOAT_EQ(q.vertices[4].x, 16.0f);
    EXPECT_FLOAT_EQ(q.vertices[4].y, 30.0f);
    EXPECT_EQ(q.vertices[4].colour, 0xFF00FF00u);
    // The line break still takes a quad, but with colour 0, so it draws nothing.
    EXPECT_EQ(q.vertices[12].colour, 0u);
    // The second line returns to the starting column at pixel x 16, one 10-pixel row lower.
    EXPECT_FLOAT_EQ(q.vertices[16].x, 16.0f);
    EXPECT_FLOAT_EQ(q.vertices[16].y, 40.0f);
    // A glyph quad is 8 by 8 pixels, so 'c' ends at (24, 48) inside its 10-pixel row.
    EXPECT_FLOAT_EQ(q.vertices[18].x, 24.0f);
    EXPECT_FLOAT_EQ(q.vertices[18].y, 48.0f);
    // Indices (0, 1, 3), (1, 2, 3) from the first vertex given.
    const std::vector<uint32_t> first(q.indices.begin(), q.indices.begin() + 6);
    EXPECT_EQ(first, (std::vector<uint32_t>{100, 101, 103, 101, 102, 103}));
    // The second quad's indices start 4 higher, at 104.
    EXPECT_EQ(q.indices[6], 104u);
}

TEST(DebugText, GlyphAndPanelCells) {
    // 'A' - 32 is cell 33. The expected rectangle spans u 1/16 to 17/16 and v from 33/129 to
    // 34/129, each v shifted by 1/2064.
    const wsScreenRect a = glyphCell('A' - 32);
    EXPECT_FLOAT_EQ(a.x0, 1.0f / 16.0f);
    EXPECT_FLOAT_EQ(a.x1, 17.0f / 16.0f);
    EXPECT_FLOAT_EQ(a.y0, 33.0f / 129.0f + 1.0f / 2064.0f);
    EXPECT_FLOAT_EQ(a.y1, 34.0f / 129.0f + 1.0f / 2064.0f);
    const Quads q = build({text("A", 0, 0, 0)});
    // The first vertex of a glyph quad takes the cell's top v.
    EXPECT_FLOAT_EQ(q.vertices[0].v, a.y0);
    const wsScreenRect p = panelCell(2, 1);
    EXPECT_FLOAT_EQ(p.x0, 2.0f / 3.0f + 1.0f / 48.0f);
    EXPECT_FLOAT_EQ(p.x1, 1.0f + 1.0f / 48.0f);
    EXPECT_FLOAT_EQ(p.y0, 1.0f / 3.0f + 1.0f / 48.0f);
}

TEST(DebugText, RowsSpacesAndCharactersOutsideTheFont) {
    // Row kRows is still drawn, but kRows + 1 is dropped entirely, so the last visible row is
    // kRows itself.
    EXPECT_EQ(build({text("hidden", 0, kRows + 1, 13)}).count, 0u);
    EXPECT_EQ(build({text("shown", 0, kRows, 0)}).count, 5u);
    // The text holds a space, 160, 159 and '~'. Each of the four gets a quad, but the space and
    // 160 are given colour 0.
    const char odd[] = {' ', char(0xA0), char(0x9F), '~', 0};
    const Quads q = build({text(odd, 0, 0, 0)});
    ASSERT_EQ(q.count, 4u);
    EXPECT_EQ(q.vertices[0].colour, 0u);   // space
    EXPECT_EQ(q.vertices[4].colour, 0u);   // 160: outside the font
    EXPECT_NE(q.vertices[8].colour, 0u);   // 159: the last cell
    // 160 is drawn from cell 0, the same cell a space uses. 159 - 32 = 127 is the last cell, so
    // the font covers codes 32 to 159.
    EXPECT_FLOAT_EQ(q.vertices[4].v, glyphCell(0).y0);
    EXPECT_FLOAT_EQ(q.vertices[8].v, glyphCell(127).y0);
}

TEST(DebugText, BoxCommands) {
    struct Case {
        const char* text;
        bool drawn;
    };
    // A box needs four integers. Spaces and a minus sign are accepted, and a missing closing
    // parenthesis is tolerated, but fewer numbers or a non-number draw nothing.
    const Case cases[] = {{"$box(0,0,100,20)", true}, {"$box( 1 , -2, 3,4)", true}, {"$box(1,2)", false},
                          {"$box(", false},           {"$box(1,2,3,x)", false},    {"$bo", false},
                          {"$box(1,2,3,4", true}};
    for (const Case& c : cases) {
        const Quads q = build({text(c.text, 0, kRows + 5, 7)});  // the row does not matter to boxes
        EXPECT_EQ(q.count, c.drawn ? 1u : 0u) << c.text;
    }
    const Quads q = build({text("$box(0,0,100,20)", 0, 0, 7)});
    // Colour code 7 gives the box the same colour as the code-70 background.
    EXPECT_EQ(q.vertices[0].colour, 0xE0000000u);
    // The box (0, 0, 100, 20) ends at pixel (100, 20).
    EXPECT_FLOAT_EQ(q.vertices[2].x, 100.0f);
    EXPECT_FLOAT_EQ(q.vertices[2].y, 20.0f);
    // A box samples cell 0, the same cell as a space.
    EXPECT_FLOAT_EQ(q.vertices[0].v, glyphCell(0).y0);
}

TEST(DebugText, PanelsAreNineSlices) {
    wsDebugPrimitiveRecord panel;
    panel.column = 2;
    panel.row = 1;
    panel.width = 3;
    panel.height = 2;
    panel.alpha = 0.5f;
    panel.red = 1.0f;
    wsScreenVertex v[kPanelQuads * 4];
    uint32_t idx[kPanelQuads * 6];
    buildPanelQuads(panel, v, idx, 0);
    // The centre covers the cells; the top-left corner sits 8 pixels outside.
    EXPECT_FLOAT_EQ(v[0].x, 16.0f);
    EXPECT_FLOAT_EQ(v[0].y, 10.0f);
    EXPECT_FLOAT_EQ(v[2].x, 40.0f);
    EXPECT_FLOAT_EQ(v[2].y, 30.0f);
    // Alpha 0.5 and red 1.0 pack to 0x80FF0000.
    EXPECT_EQ(v[0].colour, 0x80FF0000u);
    // Vertex 20 is the first vertex of quad 5, the top-left corner. It starts 8 pixels left of and
    // 8 pixels above the centre.
    EXPECT_FLOAT_EQ(v[20].x, 8.0f);
    EXPECT_FLOAT_EQ(v[20].y, 2.0f);
    EXPECT_FLOAT_EQ(v[20].u, panelCell(0, 0).x0);
    // With base 0, the last index names the last vertex of the last slice.
    EXPECT_EQ(idx[kPanelQuads * 6 - 1], kPanelQuads * 4 - 1);
}

// The overlay's queuing, on a render device without a graphics device.
class OverlayTest : public ::testing::Test {
protected:
    // These are the fields the overlay reads for area size and row count. currentFrame is where it
    // queues text and panels.
    void SetUp() override {
        rd.areaWidth = 1280;
        rd.areaHeight = 720;
        rd.debugTextRows = kRows;
        rd.currentFrame = &frame;
    }
    // The text queued at a row, with its column.
    std::vector<std::pair<int32_t, std::string>> row(int32_t r) const {
        // Keeps queue order, so a row's entries come out left to right in the order the overlay
        // queued them.
        std::vector<std::pair<int32_t, std::string>> out;
        for (const wsDebugTextRecord& t : frame.texts)
            if (t.row == r) out.emplace_back(t.column, t.text);
        return out;
    }
    const wsDebugTextRecord* find(const std::string& s) const {
        for (const wsDebugTextRecord& t : frame.texts)
            if (s == t.text) return &t;
        return nullptr;
    }
    wsRenderDevice rd;
    wsFrameRecord frame;
};

TEST_F(OverlayTest, TextRightEndsBeforeItsColumn) {
    // Right-aligned text ends before column 40: five characters start at 35. The return value is
    // the character count.
    EXPECT_EQ(debugTextRight(rd, 40, 3, "%s", "abcde"), 5);
    ASSERT_EQ(frame.texts.size(), 1u);
    EXPECT_EQ(frame.texts[0].column, 35);
    EXPECT_EQ(debugTextLeft(rd, 4, 3, "n=%d", 12), 4);
    EXPECT_EQ(frame.texts[1].column, 4);
    // With no current frame the call queues nothing and returns 0.
    rd.currentFrame = nullptr;
    EXPECT_EQ(debugTextLeft(rd, 4, 3, "x"), 0);
    EXPECT_EQ(frame.texts.size(), 2u);
}

TEST_F(OverlayTest, TextIsCutWhereTheBufferEnds) {
    // The text is exactly the buffer size, so one byte short of room for the terminator. It is cut
    // to kOverlayTextBytes - 1 characters, and the full buffer then refuses the next text.
    std::string big(wsRenderDevice::kOverlayTextBytes, 'x');
    EXPECT_EQ(debugTextLeft(rd, 0, 0, "%s", big.c_str()), int32_t(wsRenderDevice::kOverlayTextBytes - 1));
    EXPECT_EQ(debugTextLeft(rd, 0, 1, "more"), 0);
    EXPECT_EQ(frame.texts.size(), 1u);
}

TEST_F(OverlayTest, DrawTableColumnsAt1280) {
    rd.drawStatistics[1].calls = 12;
    rd.drawStatistics[1].triangles = 3456;
    rd.drawStatistics[1].shown = 7890;
    // Flag 4 selects the draw table.
    drawStatistics(rd, 4, 0, 0);
    // T 160, labels at 123, numbers ending at 139, 147 and 158.
    EXPECT_EQ(row(1), (std::vector<std::pair<int32_t, std::string>>{{134, "Calls"}, {143, "Tris"}, {149, "Peak tris"}}));
    EXPECT_EQ(row(2), (std::vector<std::pair<int32_t, std::string>>{
                          {123, "Models"}, {137, "12"}, {143, "3456"}, {154, "7890"}}));
    ASSERT_NE(find("Frame number"), nullptr);
    EXPECT_EQ(find("Frame number")->row, 17);
    ASSERT_EQ(frame.primitives.size(), 1u);
    // The half-transparent panel runs from column 123 for 35 columns to 158, covering 17 rows.
    EXPECT_EQ(frame.primitives[0].column, 123);
    EXPECT_EQ(frame.primitives[0].width, 35);
    EXPECT_EQ(frame.primitives[0].height, 17);
    EXPECT_FLOAT_EQ(frame.primitives[0].alpha, 0.5f);
}

TEST_F(OverlayTest, FrameRateLines) {
    struct Case {
        float fps;
        bool halfSpeed;
        const char* line;
    };
    // 59.6 rounds to 60, and 7 is padded to two places. With the half-speed option allowed and
    // set, the target reads 30 instead of 60.
    const Case cases[] = {{59.6f, false, "FPS (Avg): 60 / 60"}, {7.0f, false, "FPS (Avg):  7 / 60"},
                          {29.7f, true, "FPS (Avg): 30 / 30"}};
    for (const Case& c : cases) {
        // The frame lists and the text buffer are cleared for each case, so texts from earlier
        // cases neither match nor fill the buffer.
        frame.texts.clear();
        frame.primitives.clear();
        rd.overlayTextUsed = 0;
        rd.displayInterval = 1000.0f / 60.0f;
        rd.pacer.framesPerSecond = c.fps;
        rd.halfSpeedAllowed = rd.halfSpeedOption = c.halfSpeed;
        drawStatistics(rd, 1, 0, 0);
        const wsDebugTextRecord* t = find(c.line);
        ASSERT_NE(t, nullptr) << c.line;
        EXPECT_EQ(t->row, 1);
        // Every line is right-aligned to end at column 158.
        EXPECT_EQ(t->column + int32_t(std::strlen(c.line)), 158);
        ASSERT_NE(find("Dropped frames: 0"), nullptr);
    }
}

TEST_F(OverlayTest, SectionsFollowEachOther) {
    // When flags 4 and 1 are both set, the frame-rate section comes after the draw table, starting
    // at row 20.
    drawStatistics(rd, 4 | 1, 0, 0);
    const wsDebugTextRecord* fps = nullptr;
    for (const wsDebugTextRecord& t : frame.texts)
        if (std::strncmp(t.text, "FPS (Avg)", 9) == 0) fps = &t;
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(fps->row, 20);
}

TEST_F(OverlayTest, ThreadProfiles) {
    wsProfileRecord entry;
    entry.name = "physics";
    // The tick clock below reports 10 ticks per microsecond, so 25000 ticks read as 2500
    // microseconds.
    entry.value = 25000;  // ticks, at 10 per microsecond: 2.5 ms
    entry.value2 = 2;
    frame.profileEntries[0].push_back(entry);
    frame.profileEntries[1].push_back(entry);
    rd.renderProfile.push_back(entry);
    struct TickClock : wsPacingClock {
        uint64_t readCounter() override { return 0; }
        double ticksPerMicrosecond() override { return 10.0; }
        void sleepMilliseconds(uint32_t) override {}
    } clock;
    rd.pacingClock = &clock;
    for (bool loading : {false, true}) {
        frame.texts.clear();
        frame.loadingFrame = loading ? 1 : 0;
        rd.overlayTextUsed = 0;
        drawStatistics(rd, 8, 0, 0);
        std::vector<std::string> headings;
        for (const wsDebugTextRecord& t : frame.texts)
            if (std::strstr(t.text, "profile:")) headings.push_back(t.text);
        std::vector<std::string> expected = {"Game thread profile:", "Game helper thread profile:",
                                             "Render thread profile:"};
        // On a loading frame the game thread section is left out, while the helper and render
        // thread sections stay.
        if (loading) expected.erase(expected.begin());
        EXPECT_EQ(headings, expected);
        const wsDebugTextRecord* time = find("2.500 ms");
        ASSERT_NE(time, nullptr);
        // "2.500 ms" has eight characters, so right-aligned it starts at 150 and ends at 158.
        EXPECT_EQ(time->column + 8, 158);
        EXPECT_EQ(find("physics")->column, 125);
    }
    // The clock is local to this test, so the device must not keep pointing at it after the test.
    rd.pacingClock = nullptr;
}

TEST_F(OverlayTest, BarsAndMemoryLine) {
    rd.displayInterval = 20.0f;
    frame.cpuFrameMs = 10.0f;
    wsOverlayBar bars[kMaxOverlayBars];
    // Flags 2 and 16 ask for the time bars and the memory bar. Memory is passed in bytes, here 512
    // KB used of 1024 KB.
    const uint32_t n = statisticsBars(rd, 2 | 16, 512 * 1024, 1024 * 1024, bars);
    ASSERT_EQ(n, 10u);
    const float s = 286.0f;  // (1280 - 136) / 4
    // Each two-pixel bar is a scale mark. Marks stand s pixels apart starting at x 66.
    EXPECT_FLOAT_EQ(bars[0].rect.x0, 66.0f);
    EXPECT_FLOAT_EQ(bars[0].rect.x1, 68.0f);
    EXPECT_FLOAT_EQ(bars[1].rect.x0, 66.0f + s);
    EXPECT_FLOAT_EQ(bars[1].rect.x1, 68.0f + s);
    EXPECT_FLOAT_EQ(bars[0].rect.y0, 8.0f);
    EXPECT_FLOAT_EQ(bars[0].rect.y1, 51.0f);
    EXPECT_EQ(bars[0].colour, 0xFFC0C000u);
    // The game row: a dim strip across and half the scale in full colour.
    EXPECT_FLOAT_EQ(bars[2].rect.y0, 11.0f);
    EXPECT_FLOAT_EQ(bars[2].rect.x1, 66.0f + s);
    // Each row first lays a dim strip across one scale step. Then a full-colour bar runs out to
    // its share of it.
    EXPECT_EQ(bars[2].colour, 0x3F00BF00u);
    // 10 ms of CPU time against a 20 ms display interval is half, so the bar ends at 68 + s x 0.5.
    EXPECT_FLOAT_EQ(bars[3].rect.x1, 68.0f + s * 0.5f);
    EXPECT_EQ(bars[3].colour, 0xFF00BF00u);
    // The memory row below the three time rows, half full.
    EXPECT_FLOAT_EQ(bars[9].rect.y0, 41.0f);
    // 512 KB of 1024 KB fills half the memory row.
    EXPECT_FLOAT_EQ(bars[9].rect.x1, 68.0f + s * 0.5f);
    EXPECT_EQ(bars[9].colour, 0xFFBF0000u);
    const wsDebugTextRecord* game = find("Game");
    ASSERT_NE(game, nullptr);
    EXPECT_EQ(game->column, 3);

    frame.texts.clear();
    rd.overlayTextUsed = 0;
    // Without flag 2 the time rows go away, leaving four bars. The memory row moves up to the
    // first row position at y 11.
    EXPECT_EQ(statisticsBars(rd, 16, 0, 0, bars), 4u);
    EXPECT_FLOAT_EQ(bars[3].rect.y0, 11.0f);

    frame.texts.clear();
    rd.overlayTextUsed = 0;
    drawStatistics(rd, 16, 2048 * 1024, 4096 * 1024);
    const wsDebugTextRecord* mem = find("MEM: 2048KB / 4096KB");
    ASSERT_NE(mem, nullptr);
    // The memory line sits on the last text row, kRows, at column 1, with the byte counts shown in
    // KB.
    EXPECT_EQ(mem->row, 70);
    EXPECT_EQ(mem->column, 1);
}

}  // namespace
