// Ghost recordings: quantisation, the file header and its refusals, frame sizes,
// record-then-play accuracy, the first and a paused frame, damaged streams ending
// playback, the saved ghost and the profile's own ghost, buffers and ghost file paths.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/math/checkvalue.h"
#include "game/ghost/ghost.h"
#include "game/ghost/ghostfile.h"
#include "game/ghost/ghoststream.h"
#include "game/save/savegame.h"
#include "support/memorysavedevice.h"

namespace {

// Recording and playback both use this step, so recorded and played frames line up one to one.
constexpr float kFrameStep = 1.0f / 60.0f;

// A car driving along a curve: small moves, with a jump of 3 m every 50 frames.
gaGhostSample carAt(int frame) {
    // Each call builds a predictable car state for a frame. x jumps by 3 at every multiple of 50:
    // frame 49 has jump 0 and frame 50 has jump 3. That move of 2 or more forces an absolute
    // frame.
    gaGhostSample s;
    const float a = float(frame) * 0.01f;
    s.state.rows[1] = elVec3(0.0f, 1.0f, 0.0f);
    s.state.rows[2] = elVec3(std::sin(a), 0.0f, std::cos(a));
    const float jump = float(frame / 50) * 3.0f;
    s.state.position = elVec3(10.0f * std::sin(a) + jump, 0.02f * float(frame % 7), 0.05f * float(frame));
    s.state.heading = a;
    s.state.steer = 0.1f * std::sin(a * 5.0f);
    for (int i = 0; i < 4; ++i) s.state.wheels[i] = 0.3f * float(i) + 0.01f * float(frame % 13);
    s.state.driving = 1;
    // The throttle is on for the first 10 frames of every 20.
    s.state.throttleOn = frame % 20 < 10;
    return s;
}

// start(0, …) records, while start(1, …) plays back. Every frame must be accepted, and the
// recorded bytes data()[0, dataSize) are returned as a copy.
std::vector<uint8_t> recordRun(int frames, std::vector<elVec3>* positions = nullptr) {
    gaGhost ghost;
    ghost.start(0, 1, kFrameStep);
    for (int f = 0; f < frames; ++f) {
        const gaGhostSample s = carAt(f);
        EXPECT_TRUE(ghost.recordFrame(s, kFrameStep, 1));
        if (positions) positions->push_back(s.state.position);
    }
    return std::vector<uint8_t>(ghost.data(), ghost.data() + ghost.dataSize);
}

// The defaults, rate 60 and version 6, are accepted by the parser. Version 5 and rate 0 are among
// the refused files.
std::vector<uint8_t> fileOf(const std::vector<uint8_t>& stream, uint16_t rate = 60, uint32_t version = 6) {
    gaGhostFileHeader header;
    header.frameRate = rate;
    header.version = version;
    header.duration = 12.5f;
    header.dataSize = uint32_t(stream.size());
    header.lapCount = 2;
    return writeGhostFile(header, stream);
}

TEST(ghostStream, ShortValuesAreClampedAndTruncated) {
    const struct {
        float x;
        int16_t q;
    } cases[] = {{2.0f, 32766}, {-2.5f, -32766}, {3.0f, 32766}, {0.5f, 8191}, {-0.5f, -8191}, {0.0f, 0}, {NAN, 0}};
    for (const auto& c : cases) EXPECT_EQ(c.q, gaGhostStream::quantise(c.x)) << c.x;
}

TEST(ghostFile, HeaderIsBigEndianAndStepFollowsTheRate) {
    const std::vector<uint8_t> bytes = fileOf({1, 2, 3});
    // A 3-byte stream makes a 27-byte file, so the header is 24 bytes. The rate is the big-endian
    // 16-bit value in bytes 2 and 3, the version ends at byte 7, and the data size ends at byte
    // 19.
    ASSERT_EQ(27u, bytes.size());
    EXPECT_EQ(0, bytes[2]);
    EXPECT_EQ(60, bytes[3]);
    EXPECT_EQ(6, bytes[7]);
    EXPECT_EQ(3, bytes[19]);
    gaGhostFileHeader header;
    std::vector<uint8_t> stream;
    ASSERT_TRUE(parseGhostFile(bytes.data(), bytes.size(), header, stream));
    EXPECT_EQ((std::vector<uint8_t>{1, 2, 3}), stream);
    EXPECT_FLOAT_EQ(12.5f, header.duration);
    EXPECT_EQ(2, header.lapCount);
    // The step for rate 60 is 0.016683333, slightly more than 1/60. Rate 30 gives exactly 1/30.
    EXPECT_FLOAT_EQ(0.016683333f, ghostFrameStep(60));
    EXPECT_FLOAT_EQ(0.033333335f, ghostFrameStep(30));
}

TEST(ghostFile, DamagedFilesAreRefusedAndTheGhostKeepsItsData) {
    const std::vector<uint8_t> stream = recordRun(20);
    std::vector<uint8_t> tooBig = fileOf(stream);
    // Byte 16 is the most significant byte of the big-endian data-size word in bytes 16 to 19.
    tooBig[16] = 0x7F;  // data size far beyond the file
    // The refused cases are a 0x60001-byte stream over the size limit, a file one byte short, and
    // 23 zero bytes, one byte short of a header.
    std::vector<uint8_t> pastLimit = fileOf(std::vector<uint8_t>(0x60001, 0));
    std::vector<uint8_t> shortRead = fileOf(stream);
    shortRead.resize(shortRead.size() - 1);
    const std::vector<std::vector<uint8_t>> cases = {fileOf(stream, 60, 5), fileOf(stream, 0), tooBig, pastLimit,
                                                     shortRead, std::vector<uint8_t>(23, 0)};
    gaGhost ghost;
    const std::vector<uint8_t> good = fileOf({0, 0});
    ASSERT_TRUE(ghost.loadFileBytes(good.data(), good.size()));
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(ghost.loadFileBytes(cases[i].data(), cases[i].size())) << i;
        // After each refusal the ghost still holds the earlier good file: 2 bytes at the rate-60
        // step.
        EXPECT_EQ(2u, ghost.dataSize) << i;
        EXPECT_FLOAT_EQ(0.016683333f, ghost.frameStep) << i;
    }
}

TEST(ghostRecording, UnchangedFrameIsOneByteAndJumpsAreAbsolute) {
    gaGhost ghost;
    ghost.start(0, 1, kFrameStep);
    gaGhostSample s = carAt(0);
    ghost.recordFrame(s, kFrameStep, 1);
    const uint32_t first = ghost.dataSize;
    // An identical frame is a single zero byte.
    ghost.recordFrame(s, kFrameStep, 1);
    EXPECT_EQ(first + 1, ghost.dataSize);
    EXPECT_EQ(0, ghost.data()[first]);
    // A move under 2 on every axis is a delta; 2 or more on any axis is absolute.
    const struct {
        elVec3 move;
        uint8_t bit;
    } cases[] = {{elVec3(1.9f, -1.9f, 0.5f), gaGhostStream::kPositionDelta},
                 {elVec3(0.0f, 2.0f, 0.0f), gaGhostStream::kPositionAbsolute},
                 {elVec3(0.0f, 0.0f, -7.0f), gaGhostStream::kPositionAbsolute}};
    for (const auto& c : cases) {
        const uint32_t at = ghost.dataSize;
        s.state.position = elVec3(s.state.position.x + c.move.x, s.state.position.y + c.move.y,
                                  s.state.position.z + c.move.z);
        ghost.recordFrame(s, kFrameStep, 1);
        EXPECT_EQ(c.bit, ghost.data()[at] & (gaGhostStream::kPositionDelta | gaGhostStream::kPositionAbsolute));
    }
}

TEST(ghostPlayback, RecordThenPlayStaysWithinTheQuantisation) {
    std::vector<elVec3> positions;
    const std::vector<uint8_t> stream = recordRun(400, &positions);
    const std::vector<uint8_t> file = fileOf(stream);
    gaGhost ghost;
    ASSERT_TRUE(ghost.loadFileBytes(file.data(), file.size()));
    // The step is forced to kFrameStep because the header's rate 60 would give 0.016683333 and
    // shift playback against the recording.
    ghost.frameStep = kFrameStep;
    ghost.start(1, 1, kFrameStep);
    int deltas = 0;
    for (size_t f = 0; f < positions.size(); ++f) {
        ghost.playFrame(kFrameStep);
        ASSERT_FALSE(ghost.finished) << f;
        // An absolute frame (a jump) resets the error; each delta frame adds under
        // one quantisation step per axis.
        deltas = f % 50 == 0 ? 0 : deltas + 1;
        const float bound = float(deltas + 1) * (1.0f / 16383.0f + 4e-6f);
        EXPECT_NEAR(positions[f].x, ghost.frameC.position.x, bound) << f;
        EXPECT_NEAR(positions[f].y, ghost.frameC.position.y, bound) << f;
        EXPECT_NEAR(positions[f].z, ghost.frameC.position.z, bound) << f;
    }
    // Two more steps run past the 400 recorded frames and set finished, while the last frame's
    // position stays shown.
    ghost.playFrame(kFrameStep);
    ghost.playFrame(kFrameStep);
    EXPECT_TRUE(ghost.finished);
    EXPECT_NEAR(positions.back().z, ghost.frameC.position.z, 0.01f) << "the last frame stays";
}

TEST(ghostPlayback, FirstFrameIsShownAsItIsAndAPausedGhostStaysAtItsStart) {
    std::vector<elVec3> positions;
    const std::vector<uint8_t> file = fileOf(recordRun(10, &positions));
    gaGhost ghost;
    ASSERT_TRUE(ghost.loadFileBytes(file.data(), file.size()));
    ghost.start(1, 1, kFrameStep);
    const gaGhostCarState start = ghost.peekFirstFrame();
    EXPECT_FLOAT_EQ(positions[0].z, start.position.z);
    // With timeScale 0, five steps leave frameC at the peeked first frame.
    ghost.timeScale = 0.0f;
    for (int i = 0; i < 5; ++i) ghost.playFrame(kFrameStep);
    EXPECT_FLOAT_EQ(start.position.x, ghost.frameC.position.x);
    EXPECT_FLOAT_EQ(start.position.z, ghost.frameC.position.z);
    ghost.timeScale = 1.0f;
    // A first step long enough for one frame shows it without interpolation.
    ghost.playFrame(0.01f);
    EXPECT_FLOAT_EQ(positions[0].z, ghost.frameC.position.z);
    // The real step also resets firstFrame to 0.
    EXPECT_EQ(0, ghost.firstFrame);
}

TEST(ghostPlayback, DamagedStreamsEndPlaybackCleanly) {
    const std::vector<uint8_t> good = recordRun(30);
    std::vector<uint8_t> truncated = good;
    // The truncated stream loses its last 3 bytes. badLayer is an extension byte, a layers byte, a
    // count of 1 and the layer number 200.
    truncated.resize(good.size() - 3);
    // A frame with one animation layer numbered 200.
    std::vector<uint8_t> badLayer = {gaGhostStream::kExtension, gaGhostStream::kLayers, 1, 200, 0, 0, 0, 0, 0, 0};
    for (const auto& stream : {truncated, badLayer}) {
        const std::vector<uint8_t> file = fileOf(stream);
        gaGhost ghost;
        ASSERT_TRUE(ghost.loadFileBytes(file.data(), file.size()));
        ghost.start(1, 1, kFrameStep);
        // Forty steps are more than the 30 recorded frames. Either stream must end with finished
        // set and offset never past dataSize.
        for (int i = 0; i < 40 && !ghost.finished; ++i) ghost.playFrame(kFrameStep);
        EXPECT_TRUE(ghost.finished);
        EXPECT_LE(ghost.offset, ghost.dataSize);
    }
}

TEST(ghostBuffers, SavedGhostLongerThanTheBufferIsRefused) {
    gaGhost ghost;
    std::vector<uint8_t> data(gaGhost::kCapacity + 1, 0);
    // One byte over kCapacity is refused. The same 100 bytes are refused when the last argument is
    // false and accepted when it is true. Each refusal leaves dataSize 0.
    EXPECT_FALSE(ghost.loadOwnGhost(data.data(), uint32_t(data.size()), 60.0f, 10.0f, true));
    EXPECT_EQ(0u, ghost.dataSize);
    EXPECT_FALSE(ghost.loadOwnGhost(data.data(), 100, 60.0f, 10.0f, false));
    EXPECT_EQ(0u, ghost.dataSize);
    ASSERT_TRUE(ghost.loadOwnGhost(data.data(), 100, 30.0f, 10.0f, true));
    EXPECT_EQ(100u, ghost.dataSize);
    // Here the step is exactly 1/rate, unlike ghostFrameStep's value for a file.
    EXPECT_FLOAT_EQ(1.0f / 30.0f, ghost.frameStep);
    EXPECT_FLOAT_EQ(10.0f, ghost.duration);
}

// A ghost chunk whose tail the test fills; it is in no slot, so reading its tail
// opens no file.
class ownGhostChunk : public gaSaveGameGhostChunk {
public:
    void reset() override { dirty = 1; }
    void read(gaSaveBitStream&) override {}
    void write(gaSaveBitStream&) override {}
    void copyTo(gaSaveGameChunk*) override {}
    uint32_t getBufferSize() const override { return 16; }
    // The tail holds the 4-byte check value, the 4-byte covered word and up to kCapacity frame
    // bytes, with spare room.
    uint32_t getTailSize() const override { return 8 + gaGhost::kCapacity + 64; }

    // The check value, the covered word and the frames.
    void hold(const std::vector<uint8_t>& frames, bool breakCheck) {
        std::vector<uint8_t> covered(4, 0);
        covered.insert(covered.end(), frames.begin(), frames.end());
        uint32_t check = computeCheckValue(covered.data(), covered.size());
        if (breakCheck) check ^= 1;
        tail = {uint8_t(check), uint8_t(check >> 8), uint8_t(check >> 16), uint8_t(check >> 24)};
        tail.insert(tail.end(), covered.begin(), covered.end());
        ghostLength = uint32_t(frames.size());
        ghostPresent = 1;
        ghostFrameRate = 30.0f;
        ghostDuration = 4.0f;
    }
};

TEST(ghostSaved, TheProfilesOwnGhostComesFromItsChunkOnceChecked) {
    memorySaveDevice device;
    ASSERT_NE(nullptr, gaSaveGame::create());
    gaSaveGame& save = *gaSaveGame::instance();
    const std::vector<uint8_t> stream = recordRun(120);
    const std::vector<uint8_t> file = fileOf({0, 0, 0});
    gaGhost ghost;
    ASSERT_TRUE(ghost.loadFileBytes(file.data(), file.size()));

    // This system's save has no ghost chunk: no own ghost, nothing changes.
    ASSERT_EQ(nullptr, save.ghostChunk);
    EXPECT_FALSE(ghost.loadFromSaveGame());
    EXPECT_EQ(3u, ghost.dataSize);
    ownGhostChunk chunk;
    // The save points at this local chunk until gaSaveGame::destroy() at the end runs, while the
    // chunk is still alive.
    save.ghostChunk = &chunk;
    EXPECT_FALSE(ghost.loadFromSaveGame()) << "a chunk without a ghost";
    EXPECT_EQ(3u, ghost.dataSize);

    // A good ghost: its frames, rate and duration, in a buffer of full size.
    chunk.hold(stream, false);
    ASSERT_TRUE(ghost.loadFromSaveGame());
    EXPECT_EQ(stream.size(), ghost.dataSize);
    // A saved ghost gets the full kCapacity buffer, not one sized to its frames. ghostState is set
    // to 0.
    EXPECT_EQ(gaGhost::kCapacity, ghost.capacity());
    EXPECT_FLOAT_EQ(1.0f / 30.0f, ghost.frameStep);
    EXPECT_FLOAT_EQ(4.0f, ghost.duration);
    EXPECT_EQ(0, std::memcmp(stream.data(), ghost.data(), stream.size()));
    EXPECT_EQ(0, chunk.ghostState);

    // A failed check: false, with an empty buffer that still counts as data.
    chunk.hold(stream, true);
    EXPECT_FALSE(ghost.loadFromSaveGame());
    EXPECT_EQ(0u, ghost.dataSize);
    // A failed check empties the buffer but sets hasData and ghostState -1, so the next playback
    // finishes at once.
    EXPECT_EQ(1, ghost.hasData);
    EXPECT_EQ(-1, chunk.ghostState);
    ghost.start(1, 1, kFrameStep);
    ghost.playFrame(kFrameStep);
    EXPECT_TRUE(ghost.finished);

    // Longer than the ghost buffer: refused the same way.
    chunk.hold(std::vector<uint8_t>(gaGhost::kCapacity + 1, 0), false);
    EXPECT_FALSE(ghost.loadFromSaveGame());
    EXPECT_EQ(0u, ghost.dataSize);
    gaSaveGame::destroy();
}

TEST(ghostBuffers, RecordingAfterLoadingAFileGetsAFullBuffer) {
    const std::vector<uint8_t> file = fileOf({0, 0, 0});
    gaGhost ghost;
    ASSERT_TRUE(ghost.loadFileBytes(file.data(), file.size()));
    // Loading a file sizes the buffer to the file's 3 bytes. start(0, …) gives recording a full
    // kCapacity buffer.
    EXPECT_EQ(3u, ghost.capacity());
    ghost.start(0, 1, kFrameStep);
    EXPECT_EQ(gaGhost::kCapacity, ghost.capacity());
    for (int f = 0; f < 100; ++f) EXPECT_TRUE(ghost.recordFrame(carAt(f), kFrameStep, 1));
}

TEST(ghostBuffers, LoadingIntoABorrowingGhostLeavesTheLenderAlone) {
    elSSP<gaGhost> lender(new gaGhost());
    lender->start(0, 1, kFrameStep);
    for (int f = 0; f < 10; ++f) lender->recordFrame(carAt(f), kFrameStep, 1);
    const uint32_t size = lender->dataSize;
    gaGhost borrower;
    // After borrowRecording, the borrower shares the lender's buffer without owning it.
    borrower.borrowRecording(*lender);
    EXPECT_EQ(0, borrower.ownsBuffer);
    EXPECT_EQ(lender->data(), borrower.data());
    const std::vector<uint8_t> file = fileOf({0});
    // Loading a file gives the borrower its own buffer, so the lender's bytes and size stay as
    // they were.
    ASSERT_TRUE(borrower.loadFileBytes(file.data(), file.size()));
    EXPECT_EQ(size, lender->dataSize);
    EXPECT_NE(lender->data(), borrower.data());
    // recordFrame is refused because no start(0, …) follows the load.
    EXPECT_FALSE(borrower.recordFrame(carAt(0), kFrameStep, 1)) << "no recording into a loaded file";
}

TEST(ghostFile, PathsFollowThePathRules) {
    std::string path;
    ASSERT_TRUE(ghostFilePath("tst_timetrial", 0, path));
    // The index is zero-padded to three digits, so 12 becomes "012".
    EXPECT_EQ("ghosts/tst_timetrial/ghost_000.bin", path);
    ASSERT_TRUE(ghostFilePath("g1_event", 12, path));
    EXPECT_EQ("ghosts/g1_event/ghost_012.bin", path);
    const std::string longName(200, 'a');
    // The refused names are empty, contain "..", start with "/", have a colon prefix, or are 200
    // characters long. None of them touches path.
    for (const char* bad : {"", "../save", "a/../../b", "/etc", "raw:x", "HST:x", "c:x", longName.c_str()}) {
        path = "unchanged";
        EXPECT_FALSE(ghostFilePath(bad, 0, path)) << bad;
        EXPECT_EQ("unchanged", path);
    }
}

TEST(ghostRegistry, NumbersGhostsByCreation) {
    gaGhostRegistry registry;
    // Numbers start at 0 in creation order, and the registry keeps each ghost it hands out.
    EXPECT_EQ(0, registry.nextGhost()->number);
    EXPECT_EQ(1, registry.nextGhost()->number);
    EXPECT_EQ(2u, registry.ghosts.size());
}

}  // namespace
