/*
 * Builds the settings and matrix records that the offline capture passes read, and computes each
 * pass's pixels. Each worker entry casts its argument to a CaptureWorker and hands a per-pixel
 * function to runBand. runBand checks the inputs and opens row caches over the colour, depth and,
 * for velocity blur, velocity files. It then computes rows firstRow up to endRow and writes each
 * finished row at its offset in the shared output under the worker's lock. Screen (u, v) and clip
 * (x, y) are related by x = 1 − 2u and y = 1 − 2v throughout, so u grows as clip x falls.
 */
#include "platform/win/graphics/capture/captureworkers.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/device/viewfx.h"

using hostgpu::Matrix;
using hostgpu::Vector4;
using hostgpu::vec4Transform;

// Each pass's flag is on when its group's enabled entry is non-zero; every value is copied from
// the group arrays without checks or clamping.
wsCaptureEffectSettings captureEffectSettings(const wsViewEffects& e) {
    wsCaptureEffectSettings s;
    // Ambient occlusion: the setter's four values, local pair first.
    s.occlusionOn = e.enabled[wsViewEffects::I] != 0;
    s.localOcclusion = e.groupIValues[0];
    s.localFalloff = e.groupIValues[1];
    s.globalOcclusion = e.groupIValues[2];
    s.globalFalloff = e.groupIValues[3];
    // Velocity blur: stored power, scale, alpha.
    s.velocityBlurOn = e.enabled[wsViewEffects::H] != 0;
    // The stored order is power, scale, alpha, while the struct declares scale before power.
    s.velocityPower = e.groupHValues[0];
    s.velocityScale = e.groupHValues[1];
    s.velocityAlpha = e.groupHValues[2];
    // Radial blur: colour with the amount in its alpha, centre, and
    // (length, first-sample weight, decay).
    s.radialBlurOn = e.enabled[wsViewEffects::C] != 0;
    s.radialKind = e.groupCMode;
    s.radialAmount = e.groupCValues[3];
    for (int i = 0; i < 3; ++i) s.radialCentre[i] = e.groupCVector[i];
    s.radialLength = e.groupCExtra[0];
    s.radialFirstWeight = e.groupCExtra[1];
    s.radialDecay = e.groupCExtra[2];
    return s;
}

wsCaptureMatrices captureMatrices(const wsRenderView& view) {
    wsCaptureMatrices m;
    m.projection = view.projection;
    m.inverseProjection = view.inverseProjection;
    m.viewProjection = view.viewProjection;
    m.inverseViewProjection = view.inverseViewProjection;
    m.previousViewProjection = view.previousViewProjection;
    return m;
}

// For example, 0.5 gives 127.5, stored as 127. The test `!(x > 0)` sends both negatives and NaN to
// 0, because any comparison with NaN is false.
uint8_t captureChannelByte(float value) {
    const float x = value * 255.0f;
    if (!(x > 0.0f)) return 0;
    if (x >= 255.0f) return 255;
    return uint8_t(x);
}

namespace {

// The depth image stores each sample as the raw bits of a 32-bit float. memcpy reinterprets the
// fetched word as that float.
float depthAt(BmpRowCache& depth, float u, float v) {
    const uint32_t bits = depth.fetch(u, v);
    float d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
}

// NaN fails x > 0 and becomes 0, as does every negative value.
float clamp01(float x) { return x > 0.0f ? (x < 1.0f ? x : 1.0f) : 0.0f; }

// (u, v, depth) to the view point through an inverse projection, divided by w.
Vector4 unproject(const Matrix& inverse, float u, float v, float d) {
    // Screen coordinates run opposite to clip coordinates: u = 0 gives x = 1, u = 0.5 gives 0 and
    // u = 1 gives −1.
    Vector4 p = vec4Transform({1.0f - 2.0f * u, 1.0f - 2.0f * v, d, 1.0f}, inverse);
    // A point with w = 0 is returned undivided, with its w left at 0, rather than being divided by
    // zero.
    if (p.w != 0.0f) {
        p.x /= p.w;
        p.y /= p.w;
        p.z /= p.w;
        p.w = 1.0f;
    }
    return p;
}

// The screen-space velocity of a pixel from the camera's motion.
void cameraVelocity(BmpRowCache& depth, const wsCaptureMatrices& m, const wsCaptureEffectSettings& s, float u, float v,
                    float& vx, float& vy) {
    const float d = depthAt(depth, u, v);
    const float cx = 1.0f - 2.0f * u, cy = 1.0f - 2.0f * v;
    const Vector4 point = unproject(m.inverseViewProjection, u, v, d);
    // The same world point is carried into the previous frame's clip space, so the difference of
    // the two clip positions is the camera's motion at this pixel.
    Vector4 previous = vec4Transform(point, m.previousViewProjection);
    if (previous.w != 0.0f) {
        previous.x /= previous.w;
        previous.y /= previous.w;
    }
    // k fades the velocity as |depth| nears 1. With power 2 and depth 0.5, k = 1 − 0.25 = 0.75. At
    // depth 1, k is 0 for any power, so those pixels get no velocity.
    const float k = 1.0f - std::pow(std::fabs(d), s.velocityPower);
    // vx and vy are differences of clip coordinates, scaled by velocityScale and k; the callers
    // step by them directly in (u, v).
    vx = (cx - previous.x) * s.velocityScale * k;
    vy = (cy - previous.y) * s.velocityScale * k;
}

// Row caches for one band, opened by runBand and released before it returns. Depth and velocity
// stay unopened when the pass does not ask for them.
struct Inputs {
    BmpRowCache colour, depth, velocity;
};

// The common frame: opens the inputs, computes the band row by row through
// `pixel` and writes each row under the lock.
template <class Pixel>
uint32_t runBand(CaptureWorker& w, Inputs& in, bool needDepth, bool needVelocity, Pixel&& pixel) {
    // 0xFFFFFFFF is the failure result. A missing input, shared pointer or output, or a zero width
    // stops the band before anything is opened or written.
    if (!w.colourIn.get() || (needDepth && !w.depthIn.get()) || (needVelocity && !w.velocityIn.get()) || !w.output.get() ||
        !w.lock || !w.matrices || !w.settings || w.width == 0)
        return 0xFFFFFFFFu;
    // If any open fails, all three caches are released, including ones never opened, and nothing
    // of the band is written.
    if (!in.colour.open(w.colourIn) || (needDepth && !in.depth.open(w.depthIn)) ||
        (needVelocity && !in.velocity.open(w.velocityIn))) {
        in.colour.release();
        in.depth.release();
        in.velocity.release();
        return 0xFFFFFFFFu;
    }
    // One row of 4-byte pixels, sized once and reused for every row of the band.
    std::vector<uint8_t> row(size_t(w.width) * 4u);
    uint32_t result = 0;
    for (uint32_t k = w.firstRow; k < w.endRow; ++k) {
        // Samples are taken at pixel centres: in a 720-row image, row k has v = (k + 0.5) / 720,
        // so row 0 samples v ≈ 0.0007.
        const float v = (float(k) + 0.5f) / float(w.height);
        for (uint32_t i = 0; i < w.width; ++i) {
            const float u = (float(i) + 0.5f) / float(w.width);
            float c[3];
            pixel(u, v, c);
            uint8_t* p = &row[size_t(i) * 4u];
            p[0] = captureChannelByte(c[0]);
            p[1] = captureChannelByte(c[1]);
            p[2] = captureChannelByte(c[2]);
            // Alpha is always stored opaque; the pass supplies only three channels.
            p[3] = 255;
        }
        // The read-failure flags are checked after a row is computed and before it is written. A
        // row built from a failed read never reaches the file, while rows written earlier stay.
        if (in.colour.readFailed || in.depth.readFailed || in.velocity.readFailed) {
            result = 0xFFFFFFFFu;
            break;
        }
        // The lock covers only the seek and write pair, so another worker cannot move the shared
        // file position between them. It is released at the end of each iteration.
        host::CriticalSectionLock hold(*w.lock);
        // Row k starts at header + k × width × 4. For example, with width 1920, row 10 starts
        // 76800 bytes past the header.
        if (!w.output->seekTo(kCaptureBmpHeaderBytes + uint64_t(k) * w.width * 4u) ||
            w.output->write(row.data(), uint32_t(row.size())) != int32_t(row.size())) {
            result = 0xFFFFFFFFu;
            break;
        }
        // Counted only after the write succeeds, so rowsDone counts rows actually stored.
        w.rowsDone->fetch_add(1);
    }
    in.colour.release();
    in.depth.release();
    in.velocity.release();
    return result;
}

}  // namespace

// The pixel's view-space point is offset along eight diagonal directions by each pair's radius.
// Each offset point is projected back to the screen, and the depth found there is compared with
// the offset point's own z.
void ssaoPixel(BmpRowCache& colour, BmpRowCache& depth, const wsCaptureMatrices& m, const wsCaptureEffectSettings& s, float u,
               float v, float out[3]) {
    // kM is 1/√2, so each kernel entry has components of ±kM, one entry for each sign combination.
    static const float kM = 0.70710677f;
    static const float kKernel[8][3] = {{kM, -kM, -kM}, {-kM, -kM, -kM}, {-kM, -kM, kM}, {kM, -kM, kM},
                                        {kM, kM, -kM},  {-kM, kM, -kM},  {-kM, kM, kM},  {kM, kM, kM}};
    float factor = 1.0f;
    const float d = depthAt(depth, u, v);
    // A depth of 1 or more leaves the factor at 1, so such pixels keep their colour unchanged.
    if (d < 1.0f) {
        const Vector4 p = unproject(m.inverseProjection, u, v, d);
        const float pairs[2][2] = {{s.localOcclusion, s.localFalloff}, {s.globalOcclusion, s.globalFalloff}};
        for (const auto& pair : pairs) {
            const float radius = pair[0], falloff = pair[1];
            // A falloff of 0 or below (or NaN) would divide by it: the pair is skipped.
            if (!(falloff > 0.0f)) continue;
            float sum = 0.0f;
            for (const auto& k : kKernel) {
                const Vector4 q{p.x + radius * k[0], p.y + radius * k[1], p.z + radius * k[2], 1.0f};
                Vector4 projected = vec4Transform(q, m.projection);
                // The offset point goes back to clip space and then into (u, v) by the same flip
                // that unproject uses.
                const float x = projected.x / projected.w, y = projected.y / projected.w;
                const float su = 1.0f - (x * 0.5f + 0.5f), sv = 1.0f - (y * 0.5f + 0.5f);
                const float d2 = depthAt(depth, su, sv);
                const float z = unproject(m.inverseProjection, su, sv, d2).z;
                // a is the z difference between the surface found at that screen point and the
                // offset point, measured in units of falloff.
                float a = (z - q.z) / falloff;
                // Non-positive differences are scaled by 1.5, so −0.2 becomes −0.3 and pulls the
                // sum further down.
                if (a <= 0.0f) a *= 1.5f;
                // Differences beyond one falloff count as 0, not 1.
                if (a > 1.0f) a = 0.0f;
                if (std::isnan(a)) a = 0.0f;
                sum += a;
            }
            // The sum of eight samples is averaged with 0.125 and clamped to 0..1.
            const float average = clamp01(sum * 0.125f);
            const float occlusion = 1.0f - average;
            // Each active pair averages its squared term with the running factor. One pair at
            // average 0.5 gives (0.25 + 1) / 2 = 0.625, and a second pair at average 0 then gives
            // (1 + 0.625) / 2 = 0.8125. A skipped pair leaves the factor unchanged.
            factor = (occlusion * occlusion + factor) * 0.5f;
        }
    }
    float c[4];
    colour.sampleColour(u, v, c);
    // Only the first three colour channels are scaled; the sampled alpha is dropped.
    for (int i = 0; i < 3; ++i) out[i] = c[i] * factor;
}

void velocityBlurPixel(BmpRowCache& colour, BmpRowCache& depth, BmpRowCache& velocity, const wsCaptureMatrices& m,
                       const wsCaptureEffectSettings& s, uint32_t width, uint32_t height, float u, float v, float out[3]) {
    float vx, vy;
    cameraVelocity(depth, m, s, u, v, vx, vy);
    // Half a pixel in each axis; the velocity image is read at this offset from the colour's
    // sample point.
    const float du = 0.5f / float(width), dv = 0.5f / float(height);
    float c0[4], m0[4];
    colour.sampleColour(u, v, c0);
    velocity.sampleColour(u + du, v + dv, m0);
    // The weight falls linearly with the velocity image's first channel: 0 gives 1, 0.25 gives
    // 0.5, and 0.5 or more gives 0.
    const float w0 = clamp01(1.0f - 2.0f * m0[0]);
    // The centre colour enters the sum scaled by w0, while the weight total starts at 1.
    float sum[3] = {c0[0] * w0, c0[1] * w0, c0[2] * w0};
    float weight = 1.0f;
    float pu = u, pv = v;
    for (int step = 0; step < 7; ++step) {
        pu -= vx;
        pv -= vy;
        float ck[4], mk[4];
        colour.sampleColour(pu, pv, ck);
        velocity.sampleColour(pu + du, pv + dv, mk);
        const float wk = clamp01(1.0f - 2.0f * mk[0]);
        for (int i = 0; i < 3; ++i) sum[i] += ck[i] * wk;
        weight += wk;
    }
    // The blend amount is also scaled by w0, so a centre whose weight is 0 keeps its own colour.
    const float amount = w0 * s.velocityAlpha;
    // Clamped to 0..1: an alpha outside 0..1 would store bytes outside the channel.
    for (int i = 0; i < 3; ++i) out[i] = clamp01(c0[i] + (sum[i] / weight - c0[i]) * amount);
}

// Works like velocityBlurPixel but without a velocity image. The centre and seven steps along the
// camera velocity count equally, and the blend amount is the mask's alpha at the pixel times
// velocityAlpha.
void cameraBlurPixel(BmpRowCache& colour, BmpRowCache& depth, BmpRowCache& mask, const wsCaptureMatrices& m,
                     const wsCaptureEffectSettings& s, float u, float v, float out[3]) {
    float vx, vy;
    cameraVelocity(depth, m, s, u, v, vx, vy);
    float maskColour[4], c0[4];
    mask.sampleColour(u, v, maskColour);
    colour.sampleColour(u, v, c0);
    float sum[3] = {c0[0], c0[1], c0[2]};
    float pu = u, pv = v;
    for (int step = 0; step < 7; ++step) {
        pu -= vx;
        pv -= vy;
        float ck[4];
        colour.sampleColour(pu, pv, ck);
        for (int i = 0; i < 3; ++i) sum[i] += ck[i];
    }
    const float amount = maskColour[3] * s.velocityAlpha;
    // 0.125 averages the eight samples; an amount of 0 keeps the centre colour and 1 gives the
    // plain average.
    for (int i = 0; i < 3; ++i) out[i] = clamp01(c0[i] + (sum[i] * 0.125f - c0[i]) * amount);
}

// Projects the world-space centre through the view-projection and maps clip space to screen space
// with the same flip as the passes. For example, clip x = 0.5 gives u = 0.25.
void radialBlurCentre(const wsCaptureMatrices& m, const wsCaptureEffectSettings& s, float& cu, float& cv) {
    const Vector4 p = vec4Transform({s.radialCentre[0], s.radialCentre[1], s.radialCentre[2], 1.0f}, m.viewProjection);
    cu = (1.0f - p.x / p.w) * 0.5f;
    cv = (1.0f - p.y / p.w) * 0.5f;
}

void radialBlurPixel(BmpRowCache& colour, const wsCaptureEffectSettings& s, float cu, float cv, float u, float v, float out[3]) {
    // The 32 steps together span radialLength times the distance from the centre. With length 1, a
    // pixel 0.32 to the right of the centre steps 0.01 per sample back toward it.
    const float su = (u - cu) * s.radialLength / 32.0f, sv = (v - cv) * s.radialLength / 32.0f;
    float c0[4];
    colour.sampleColour(u, v, c0);
    // The centre enters the sum at 0.05. The step weights start at radialFirstWeight and are
    // multiplied by radialDecay after each step, and the sum is never normalised.
    float sum[3] = {c0[0] * 0.05f, c0[1] * 0.05f, c0[2] * 0.05f};
    float weight = 1.0f;
    float pu = u, pv = v;
    for (int step = 0; step < 32; ++step) {
        pu -= su;
        pv -= sv;
        float c[4];
        colour.sampleColour(pu, pv, c);
        // For example, a first weight of 0.1 and a decay of 0.9 give step weights of 0.1, 0.09,
        // 0.081 and so on.
        const float w = weight * s.radialFirstWeight;
        for (int i = 0; i < 3; ++i) sum[i] += c[i] * w;
        weight *= s.radialDecay;
    }
    // The result is not clamped here; when runBand stores it, captureChannelByte clamps each
    // channel.
    for (int i = 0; i < 3; ++i) out[i] = c0[i] + (sum[i] - c0[i]) * s.radialAmount;
}

// Thread entry: the argument must point at a CaptureWorker that stays valid until the call
// returns.
uint32_t ssaoWorker(void* argument) {
    CaptureWorker& w = *static_cast<CaptureWorker*>(argument);
    Inputs in;
    // Ambient occlusion reads colour and depth only; the lambda uses the caches that runBand opens
    // in `in`.
    return runBand(w, in, true, false,
                   [&](float u, float v, float* out) { ssaoPixel(in.colour, in.depth, *w.matrices, *w.settings, u, v, out); });
}

uint32_t velocityBlurWorker(void* argument) {
    CaptureWorker& w = *static_cast<CaptureWorker*>(argument);
    Inputs in;
    return runBand(w, in, true, true, [&](float u, float v, float* out) {
        velocityBlurPixel(in.colour, in.depth, in.velocity, *w.matrices, *w.settings, w.width, w.height, u, v, out);
    });
}

uint32_t cameraBlurWorker(void* argument) {
    CaptureWorker& w = *static_cast<CaptureWorker*>(argument);
    // The mask arrives as an already open cache rather than a file, so runBand's checks do not
    // cover it.
    if (!w.maskImage) return 0xFFFFFFFFu;
    Inputs in;
    return runBand(w, in, true, false, [&](float u, float v, float* out) {
        cameraBlurPixel(in.colour, in.depth, *w.maskImage, *w.matrices, *w.settings, u, v, out);
    });
}

uint32_t radialBlurWorker(void* argument) {
    CaptureWorker& w = *static_cast<CaptureWorker*>(argument);
    // Checked here because the centre reads both matrices and settings before runBand's own checks
    // run.
    if (!w.matrices || !w.settings) return 0xFFFFFFFFu;
    float cu = 0.0f, cv = 0.0f;
    radialBlurCentre(*w.matrices, *w.settings, cu, cv);
    Inputs in;
    return runBand(w, in, false, false,
                   [&](float u, float v, float* out) { radialBlurPixel(in.colour, *w.settings, cu, cv, u, v, out); });
}
