#include "game/ghost/ghost.h"

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "engine/core/files/filemanager.h"
#include "engine/core/singleton.h"
#include "game/ghost/ghostfile.h"
#include "game/ghost/ghoststream.h"
#include "game/save/savegame.h"

namespace {

constexpr float kChanged = 1e-6f;
constexpr float kDetail = 0.001f;
constexpr float kDeltaLimit = 2.0f;
constexpr float kGhostPi = 3.14159265358979f;

using Lanes = gaGhostLanes;
using IntLanes = gaGhostIntLanes;
using gaGhostStream::ShortLanes;
using gaGhostStream::quantiseLanes;
using PoseLanes = gaGhostPoseLanes;
constexpr size_t kPoseGroups = gaGhostPoseLanes::kGroups;

// Bit i set where lane i's |difference| exceeds the detail bound (a NaN does not).
uint32_t movedBeyondDetail(Lanes difference) {
    const IntLanes magnitude = IntLanes(difference) & 0x7FFFFFFF;
    const IntLanes beyond = Lanes(magnitude) > kDetail;
    return uint32_t(beyond[0] & 1) | uint32_t(beyond[1] & 2) | uint32_t(beyond[2] & 4) | uint32_t(beyond[3] & 8);
}

uint8_t carFlags(const gaGhostCarState& s) {
    return uint8_t((s.driving ? 1 : 0) | (s.reversing ? 2 : 0) | (s.throttleOn ? 4 : 0) | (s.belowReference ? 8 : 0));
}

// Bit for bit the same vector (as floats, -0 and 0 differ and a NaN can match).
bool sameBits(const elVec3& a, const elVec3& b) {
    uint32_t x[3], y[3];
    std::memcpy(x, &a, sizeof x);
    std::memcpy(y, &b, sizeof y);
    return ((x[0] ^ y[0]) | (x[1] ^ y[1]) | (x[2] ^ y[2])) == 0;
}

// The four car flag bytes as one word.
uint32_t flagBytes(const gaGhostCarState& s) {
    constexpr size_t kAt = offsetof(gaGhostCarState, driving);
    static_assert(offsetof(gaGhostCarState, belowReference) == kAt + 3, "the flag bytes lie together");
    uint32_t bytes;
    std::memcpy(&bytes, reinterpret_cast<const unsigned char*>(&s) + kAt, sizeof bytes);
    return bytes;
}

// The largest frame: flags, extension, two rows, an absolute position with heading,
// steering, wheels, step, pair, car flags, all 26 layers and the breakup values.
constexpr uint32_t kLargestFrame = 1 + 1 + 6 + 6 + 14 + 2 + 8 + 3 + 4 + 1 + 1 + 26 * 7 + 12;
static_assert(gaGhost::kReserve > kLargestFrame, "a frame must fit in the reserve");

// Appends little-endian values without bounds checks: recording stops kReserve bytes
// before the end of the buffer, which holds any frame. On a little-endian machine
// the values are copied as they lie in memory.
struct FrameOut {
    static constexpr bool kLittle = std::endian::native == std::endian::little;
    uint8_t* at;
    void u8(uint8_t v) { *at++ = v; }
    void s16(int16_t v) {
        const uint16_t raw = uint16_t(v);
        if constexpr (kLittle) {
            std::memcpy(at, &raw, sizeof raw);
        } else {
            at[0] = uint8_t(raw & 0xFF);
            at[1] = uint8_t(raw >> 8);
        }
        at += 2;
    }
    void u32(uint32_t v) {
        if constexpr (kLittle)
            std::memcpy(at, &v, sizeof v);
        else
            for (int i = 0; i < 4; ++i) at[i] = uint8_t(v >> (8 * i));
        at += 4;
    }
    void f32(float v) {
        uint32_t bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        u32(bits);
    }
    void shortValue(float x) { s16(gaGhostStream::quantise(x)); }
    // The first three or all four lanes' short values, little-endian.
    void shorts3(ShortLanes q) {
        if constexpr (kLittle) {
            std::memcpy(at, &q, 6);
            at += 6;
        } else {
            for (int i = 0; i < 3; ++i) s16(q[i]);
        }
    }
    void shorts4(ShortLanes q) {
        if constexpr (kLittle) {
            std::memcpy(at, &q, 8);
            at += 8;
        } else {
            for (int i = 0; i < 4; ++i) s16(q[i]);
        }
    }
};

}  // namespace

gaGhost::gaGhost() {
    frameA.clear();
    frameB.clear();
    frameC.clear();
}

void gaGhost::ownFullBuffer() {
    // A buffer sized for a loaded file is too small to record into: grow it.
    if (!ownsBuffer || m_owned.size() < kCapacity) {
        m_owned.assign(kCapacity, 0);
        m_lender.reset();
    }
    m_buffer = m_owned.data();
    m_capacity = static_cast<uint32_t>(m_owned.size());
    ownsBuffer = 1;
}

void gaGhost::clearRun() {
    playTime = 0.0f;
    elapsed = 0.0f;
    frameCount = 0;
    offset = 0;
    finished = 0;
    firstFrame = 1;
    teleport = vehicleStateSent = parachuteOpened = parachuteReleased = 0;
    frameA.clear();
    frameB.clear();
    frameC.clear();
    m_layersSame = true;
    m_layersSettle = true;
    m_keptLayersNaN = false;
    m_shownLayersB = false;
    vehicleFlag = 0;
    for (uint32_t& v : vehicleState) v = 0;
}

void gaGhost::start(int32_t newMode, int32_t laps, float frameTime) {
    if (newMode == 1) {
        active = 1;
        duration = elapsed;
    } else {
        ownFullBuffer();
        dataSize = 0;
        duration = 0.0f;
        lapCount = laps;
        hasData = 0;
        frameStep = frameTime > 0.0f ? frameTime : frameStep;
    }
    mode = static_cast<uint8_t>(newMode);
    clearRun();
}

void gaGhost::rewind(int32_t laps) {
    if (skipNextRewind) {
        skipNextRewind = 0;
        return;
    }
    timeScale = 1.0f;
    active = 0;
    clearRun();
    lastPosition = elVec3();
    if (mode == 0) lapCount = laps;
}

bool gaGhost::recordFrame(const gaGhostSample& sample, float frameTime, int32_t stepMultiplier) {
    using namespace gaGhostStream;
    if (!m_buffer || !ownsBuffer || offset + kReserve >= m_capacity) return false;
    elapsed += frameTime;
    const gaGhostCarState& now = sample.state;
    // The pose is read in the same five groups the last frame stored it in, and the
    // differences taken lane by lane (the same subtractions as field by field).
    const PoseLanes nowLanes = ghostPoseLanes(now);
    const PoseLanes keptLanes = ghostPoseLanes(frameA);
    Lanes d[kPoseGroups];
    for (size_t i = 0; i < kPoseGroups; ++i) d[i] = nowLanes.v[i] - keptLanes.v[i];
    const Lanes q1 = d[1] * d[1], q2 = d[2] * d[2];
    const Lanes q0 = d[0] * d[0];
    // Groups: 0 = row 0 and row 1 x; 1 = row 1 y z and row 2 x y; 2 = row 2 z and the
    // position; 3 = steering and wheels 0-2; 4 = wheel 3, heading and pair.
    const float change1 = q0[3] + q1[0] + q1[1];
    const float change2 = q1[2] + q1[3] + q2[0];
    const float changePosition = q2[1] + q2[2] + q2[3];
    uint8_t flags = 0, extension = 0;
    if (change1 > kChanged) flags |= kRow1;
    if (change2 > kChanged) flags |= kRow2;
    if (changePosition > kChanged) {
        const bool small = std::fabs(d[2][1]) < kDeltaLimit && std::fabs(d[2][2]) < kDeltaLimit &&
                           std::fabs(d[2][3]) < kDeltaLimit;
        flags |= small ? kPositionDelta : kPositionAbsolute;
    }
    if (stepMultiplier > 1 || frameStep != frameTime) flags |= kStep;
    if (recordDetail) {
        // |difference| > detail per lane: steering and wheels 0-2, then wheel 3 and the pair.
        const uint32_t moved3 = movedBeyondDetail(d[3]), moved4 = movedBeyondDetail(d[4]);
        if (moved3 & 1) flags |= kSteer;
        if ((moved3 & 14) | (moved4 & 1)) flags |= kWheels;
        if (moved4 & 12) extension |= kPair;
        // The four flag bytes unchanged mean the same flags; only when they differ
        // do the packed flags decide (a byte may change between two nonzero values).
        const uint32_t nowBytes = flagBytes(now), keptBytes = flagBytes(frameA);
        if (nowBytes != keptBytes && carFlags(now) != carFlags(frameA)) extension |= kCarFlags;
    }
    if (sample.vehicleFlag != vehicleFlag) {
        vehicleFlag = sample.vehicleFlag;
        extension |= kTeleport;
    }
    if (sample.parachuteOpen && !parachuteOpened) {
        parachuteOpened = 1;
        extension |= kParachute;
    } else if (sample.parachuteReleased && parachuteOpened && !parachuteReleased) {
        parachuteReleased = 1;
        extension |= kParachute;
    }
    // The layers are compared and taken over in one pass (the parts below read
    // them from `now`): a running layer (weight not below 0) whose weight or time
    // moved is recorded when the layers are active; the list, in layer order, is
    // made only when a bit is set.
    // Held layers, the usual case, are seen here without a call.
    uint32_t moved =
        !m_keptLayersNaN && sameGhostLayerBits(now, frameA) ? 0u : takeRecordedLayers(now, frameA, m_keptLayersNaN);
    m_layersSame = false;
    uint8_t changedLayers[gaGhostCarState::kLayers];
    uint8_t layerCount = 0;
    if (sample.layersActive) {
        for (; moved; moved &= moved - 1) changedLayers[layerCount++] = uint8_t(std::countr_zero(moved));
        if (layerCount) extension |= kLayers;
        if (sample.brokenUp && !vehicleStateSent) {
            vehicleStateSent = 1;
            extension |= kBreakup;
            for (int i = 0; i < 3; ++i) vehicleState[i] = sample.breakup[i];
        }
    }
    if (extension) flags |= kExtension;

    uint8_t* const frameStart = m_owned.data() + offset;
    FrameOut out{frameStart};
    out.u8(flags);
    if (extension) out.u8(extension);
    if (flags & kRow1) out.shorts3(quantiseLanes(__builtin_shufflevector(d[0], d[1], 3, 4, 5, 5)));
    if (flags & kRow2) out.shorts3(quantiseLanes(__builtin_shufflevector(d[1], d[2], 2, 3, 4, 4)));
    if (flags & kPositionDelta) {
        Lanes moveAndHeading = __builtin_shufflevector(d[2], d[2], 1, 2, 3, 3);
        moveAndHeading[3] = now.heading / kGhostPi;
        out.shorts4(quantiseLanes(moveAndHeading));
    } else if (flags & kPositionAbsolute) {
        out.f32(now.position.x);
        out.f32(now.position.y);
        out.f32(now.position.z);
        out.shortValue(now.heading / kGhostPi);
    }
    if (flags & kSteer) out.shortValue(now.steer / kGhostPi);
    if (flags & kWheels)
        out.shorts4(quantiseLanes(__builtin_shufflevector(nowLanes.v[3], nowLanes.v[4], 1, 2, 3, 4)));
    if (flags & kStep) {
        out.u8(uint8_t(stepMultiplier < 0 ? 0 : (stepMultiplier > 255 ? 255 : stepMultiplier)));
        out.shortValue(frameTime);
    }
    if (extension & kPair) {
        out.shortValue(now.pair[0]);
        out.shortValue(now.pair[1]);
    }
    if (extension & kCarFlags) out.u8(carFlags(now));
    if (extension & kLayers) {
        out.u8(layerCount);
        for (uint8_t i = 0; i < layerCount; ++i) {
            const uint8_t layer = changedLayers[i];
            out.u8(layer);
            out.shortValue(now.layerWeight[layer]);
            out.f32(now.layerTime[layer]);
        }
    }
    if (extension & kBreakup)
        for (uint32_t v : vehicleState) out.u32(v);

    // The recorder keeps the exact values, so deltas follow the car and not the
    // quantised copy; layers not running are kept at -1. The pose goes back in the
    // groups it was read in (so the next frame's reads find whole stores).
    storeGhostPoseLanes(nowLanes, frameA);
    copyGhostPoseTail(now, frameA);
    offset += uint32_t(out.at - frameStart);
    dataSize = offset;
    hasData = 1;
    return true;
}

void gaGhost::playFrame(float frameTime) {
    using namespace gaGhostStream;
    // Once the play time has reached the ramp time the quotient is at least 1, and
    // the ramp is 1 without dividing.
    float ramp = 1.0f;
    if (rampTime > 0.0f && !(playTime >= rampTime)) ramp = std::fmin(playTime / rampTime, 1.0f);
    const float speed = (rampTarget - 1.0f) * ramp + 1.0f;
    playTime += speed * timeScale * frameTime;
    // Playback takes frameA's layers from the stream: the recorder no longer knows them.
    m_keptLayersNaN = true;
    int32_t decoded = 0;
    // The pose of frames A and B, kept in lanes while frames are decoded and lerped.
    PoseLanes a = ghostPoseLanes(frameA);
    PoseLanes b = ghostPoseLanes(frameB);
    while (!finished && playTime > frameB.time) {
        // A damaged frame ends the recording where it is, before anything moves.
        if (!m_buffer || offset >= dataSize || checkFrame(m_buffer, dataSize, offset) != DecodeResult::ok) {
            finished = 1;
            break;
        }
        FrameEvents events;
        // frameA = frameB; while the layers agree only the rest needs taking over.
        a = b;
        storeGhostPoseLanes(a, frameA);
        copyGhostPoseTail(frameB, frameA);
        if (!m_layersSame) {
            std::memcpy(frameA.layerTime, frameB.layerTime, sizeof frameA.layerTime);
            std::memcpy(frameA.layerWeight, frameB.layerWeight, sizeof frameA.layerWeight);
        }
        applyFrameToLanes(m_buffer, offset, b, frameB, frameStep, events);
        storeGhostPoseLanes(b, frameB);
        // Without a layers part the layers came over unchanged.
        m_layersSame = !events.layers;
        if (events.layers) m_shownLayersB = false;
        if (events.layers) m_layersSettle = ghostLayersInterpolateToThemselves(frameB);
        // A frame that does not move time on would never let playback pass it.
        if (!(frameB.time > frameA.time)) frameB.time = frameA.time + frameStep;
        ++decoded;
        if (events.breakup) {
            vehicleStateSent = 1;
            for (int i = 0; i < 3; ++i) vehicleState[i] = events.breakupValues[i];
        }
        if (events.teleport) teleport = 1;
        if (events.parachute) {
            if (!parachuteOpened)
                parachuteOpened = 1;
            else
                parachuteReleased = 1;
        }
    }
    elapsed += frameTime;
    if (firstFrame && decoded == 1) {
        // The first frame is shown as it is.
        frameA = frameB;
        frameC = frameB;
        m_layersSame = true;
        m_shownLayersB = true;
        firstFrame = 0;
    } else if (!firstFrame || decoded > 0) {
        // Before any frame was decoded the ghost keeps showing its start.
        firstFrame = 0;
        if (frameA.time <= playTime) {
            const float span = frameB.time - frameA.time;
            const float into = playTime - frameA.time;
            // x / x is exactly 1: the usual step, where the play time meets frameB.
            float t = 1.0f;
            if (span > 0.0f && into != span) t = std::fmin(into / span, 1.0f);
            // The pose lerped lane by lane (as field by field); the rows go from the
            // lerp to their finish in registers, and the rest is finished in frameC.
            const Lanes at = {t, t, t, t};
            PoseLanes c;
            for (size_t i = 0; i < kPoseGroups; ++i) c.v[i] = a.v[i] + (b.v[i] - a.v[i]) * at;
            const elVec3 row1(c.v[0][3], c.v[1][0], c.v[1][1]);
            const elVec3 row2(c.v[1][2], c.v[1][3], c.v[2][0]);
            storeGhostPoseLanes(c, frameC);
            finishGhostMotionInto(frameA, frameB, t, frameC);
            if (m_layersSame && m_layersSettle) {
                // Mostly they are there from the frame before, and then nothing is
                // read; stores not made also do not wait behind the row finish below.
                if (!m_shownLayersB) takeLayersBits(frameB, frameC);
                m_shownLayersB = true;
            } else {
                interpolateGhostLayersInto(frameA, frameB, t, frameC);
                m_shownLayersB = false;
            }
            poseRows(row1, row2);
            return;
        }
    }
    frameC.rebuildRows();
}

void gaGhost::poseRows(elVec3 row1, elVec3 row2) {
    // Each finished row depends only on its lerped row, and row 0 only on the two:
    // while the car does not turn they come out bit for bit as on the frame before
    // (and row 1 mostly does while it turns). Compared as bit patterns. The rows
    // reach frameC from registers; the kept copies are only read when they match.
    const bool known = m_poseKnown;
    const bool same1 = known && sameBits(row1, m_rowKey[0]);
    const bool same2 = known && sameBits(row2, m_rowKey[1]);
    const elVec3 finished1 = same1 ? m_pose[1] : finishLerpedRow(row1);
    const elVec3 finished2 = same2 ? m_pose[2] : finishLerpedRow(row2);
    const elVec3 finished0 = same1 && same2 ? m_pose[0] : rowZeroOf(finished1, finished2);
    if (!same1) {
        m_rowKey[0] = row1;
        m_pose[1] = finished1;
    }
    if (!same2) {
        m_rowKey[1] = row2;
        m_pose[2] = finished2;
    }
    m_pose[0] = finished0;
    frameC.rows[0] = finished0;
    frameC.rows[1] = finished1;
    frameC.rows[2] = finished2;
    m_poseKnown = true;
}

bool gaGhost::loadFileBytes(const uint8_t* bytes, size_t size) {
    gaGhostFileHeader header;
    std::vector<uint8_t> stream;
    if (!parseGhostFile(bytes, size, header, stream)) return false;
    m_lender.reset();
    m_owned = std::move(stream);
    m_buffer = m_owned.data();
    m_capacity = static_cast<uint32_t>(m_owned.size());
    offset = 0;
    dataSize = header.dataSize;
    hasData = 1;
    ownsBuffer = 1;
    duration = header.duration;
    lapCount = header.lapCount;
    frameStep = ghostFrameStep(header.frameRate);
    return true;
}

bool gaGhost::loadFile(const char* path) {
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files || !path) return false;
    elSSP<elFile> file = files->open(path, 1);
    if (!file || !file->isOpen()) return false;
    const uint32_t size = file->size();
    if (size < gaGhostFileHeader::kSize || size > gaGhostFileHeader::kSize + gaGhostFileHeader::kMaxData) {
        file->close();
        return false;
    }
    std::vector<uint8_t> bytes(size);
    const int32_t read = file->read(bytes.data(), size);
    file->close();
    // Only a full read counts.
    if (read < 0 || uint32_t(read) != size) return false;
    return loadFileBytes(bytes.data(), bytes.size());
}

bool gaGhost::loadOwnGhost(const uint8_t* data, uint32_t length, float frameRate, float savedDuration,
                           bool checkPassed) {
    m_lender.reset();
    m_owned.assign(kCapacity, 0);
    m_buffer = m_owned.data();
    m_capacity = kCapacity;
    offset = 0;
    hasData = 1;
    ownsBuffer = 1;
    if (!checkPassed || !data || length > kCapacity) {
        dataSize = 0;
        return false;
    }
    std::copy(data, data + length, m_owned.begin());
    dataSize = length;
    duration = savedDuration;
    frameStep = frameRate > 0.0f ? 1.0f / frameRate : frameStep;
    return true;
}

bool gaGhost::loadFromSaveGame() {
    gaSaveGame* save = gaSaveGame::instance();
    gaSaveGameGhostChunk* chunk = save ? save->ghostChunk : nullptr;
    // No ghost chunk, or one without a ghost: nothing changes.
    if (!chunk || !chunk->ghostPresent) return false;
    uint32_t length = 0;
    const uint8_t* data = save->getOwnGhost(chunk, &length);
    return loadOwnGhost(data, length, chunk->ghostFrameRate, chunk->ghostDuration, data != nullptr);
}

void gaGhost::borrowRecording(const gaGhost& from) {
    m_lender = const_cast<gaGhost*>(&from);
    m_owned.clear();
    m_buffer = from.m_buffer;
    m_capacity = from.m_capacity;
    dataSize = from.dataSize;
    hasData = from.hasData;
    frameStep = from.frameStep;
    lapCount = from.lapCount;
    elapsed = from.elapsed;
    offset = 0;
    ownsBuffer = 0;
}

const gaGhostCarState& gaGhost::peekFirstFrame() {
    frameC.clear();
    m_shownLayersB = false;
    if (m_buffer && dataSize > 0) {
        uint32_t at = 0;
        gaGhostStream::FrameEvents events;
        gaGhostStream::decodeFrame(m_buffer, dataSize, at, frameC, frameStep, events);
    }
    frameC.rebuildRows();
    return frameC;
}

gaGhostRegistry& gaGhostRegistry::instance() {
    static gaGhostRegistry registry;
    return registry;
}

elSSP<gaGhost> gaGhostRegistry::nextGhost() {
    elSSP<gaGhost> ghost(new gaGhost());
    ghost->number = static_cast<int32_t>(ghosts.size());
    ghosts.push_back(ghost);
    return ghost;
}
