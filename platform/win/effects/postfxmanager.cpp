// The post-effect manager's resources: the target table, the view-target
// pairs, the luminance chain and grading table, the post-effect textures and
// the occlusion-query pairs.
#include "platform/win/effects/postfxmanager.h"

#include "engine/graphics/levelrendersettings.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/files/visualfile.h"
#include "platform/win/visual/resources/textureset.h"

using namespace hostgpu;

namespace {

constexpr const char* kPostFxSet = "graphics/misc/postfx/batchTextures.brres";
constexpr const char* kScanlineSet = "graphics/misc/scanlines/batchTextures.brres";
constexpr const char* kWarpSet = "graphics/misc/nitrowarp/batchTextures.brres";

// Targets 10 to 16 are made only when the level asks for the optional ones.
bool optionalTarget(int32_t index) { return index >= 10 && index <= 16; }

}  // namespace

// Stays null until start-up installs a manager; glow contexts reach the manager through it to
// queue their query releases.
wsPostFxManager* wsPostFxManager::instance = nullptr;

// The volume meshes depend on nothing on the device, so they are built once here and survive
// device loss and every resource rebuild.
wsPostFxManager::wsPostFxManager(wsRenderDevice& device) : wsLostDeviceCallback(false), rd(device) {
    buildVolumeMeshes();
    // -1 marks a view with no target pair, which is what viewTargetIndex, viewTagTexture and
    // playerScale test for.
    std::fill(std::begin(viewTargetIndices), std::end(viewTargetIndices), -1);
}

wsPostFxManager::~wsPostFxManager() {
    // Queued pairs are deleted first so that the loop below meets each remaining live pair once.
    flushReleasedQueries();
    releaseResources();
    for (QueryPair* pair : liveQueries) {
        releaseQueries(*pair);
        delete pair;
    }
    liveQueries.clear();
    // Any pair queued after the flush was also in liveQueries and was deleted above, so the queue
    // is only emptied and never walked.
    std::lock_guard<std::mutex> guard(releaseLock);
    releaseQueue.clear();
}

// --- targets -----------------------------------------------------------------

void wsPostFxManager::computeTargetSizes(int32_t width, int32_t height) {
    // The sizes are kept so that createViewTargets and createAdaptationTargets can fit their
    // targets to the back buffer, and so that onReset can tell when the size has changed.
    backBufferWidth = width;
    backBufferHeight = height;
    const int32_t w = width, h = height;
    for (int32_t i = 0; i < kTargetCount; ++i) {
        int32_t tw = w, th = h;
        // For a 1280 x 720 back buffer, targets 2, 11 and 15 come out 640 x 360; 9, 12 and 16 come
        // out 320 x 180; 13 comes out 160 x 90; 17 and 18 are always 320 x 180; 19 and 20 are 640
        // x 360; every other target is full size.
        switch (i) {
            case 2: case 11: case 15: tw = w >> 1; th = h >> 1; break;
            case 9: case 12: case 16: tw = w >> 2; th = h >> 2; break;
            case 13: tw = w >> 3; th = h >> 3; break;
            case 17: case 18: tw = 320; th = 180; break;
            case 19: case 20: tw = w / 2; th = h / 2; break;
            default: break;
        }
        // A negative back-buffer size clamps to 0, and createTarget then refuses to make the
        // texture.
        targets[i].width = uint32_t(std::max(tw, 0));
        targets[i].height = uint32_t(std::max(th, 0));
    }
}

Format wsPostFxManager::formatOf(int32_t index) const {
    // Targets 4 to 6 use the depth-pass format, 7 and 10 to 13 the intensity format, and every
    // other target ARGB.
    if (index >= 4 && index <= 6) return rd.depthPassFormat;
    if (index == 7 || (index >= 10 && index <= 13)) return rd.intensityFormat;
    return rd.argbFormat;
}

Texture* wsPostFxManager::createTarget(uint32_t width, uint32_t height, Format format) {
    // Returns null without a device, for a zero size, or for an unknown format; callers treat null
    // as a target that is absent.
    if (!rd.device || width == 0 || height == 0 || format == FMT_UNKNOWN) return nullptr;
    Texture* texture = nullptr;
    if (rd.device->createTexture(width, height, 1, USAGE_RENDERTARGET, format, POOL_DEFAULT, &texture) != kOk) return nullptr;
    return texture;
}

bool wsPostFxManager::createResources(int32_t width, int32_t height, bool optionalTargets, bool colourGrading,
                                      const std::vector<wsPostFxViewTargetRequest>& requests) {
    const bool adapted = createTargets(width, height, optionalTargets, colourGrading, requests);
    loadTextures();
    return adapted;
}

bool wsPostFxManager::createTargets(int32_t width, int32_t height, bool optionalTargets, bool colourGrading,
                                    const std::vector<wsPostFxViewTargetRequest>& requests) {
    computeTargetSizes(width, height);
    for (int32_t i = 0; i < kTargetCount; ++i) {
        TargetEntry& t = targets[i];
        t.format = formatOf(i);
        // Any texture from a previous call is released before it is remade, so calling this again
        // does not leak.
        if (t.texture) t.texture->release();
        t.texture = nullptr;
        // A failed creation leaves the entry null; the passes that need it
        // skip themselves.
        if (!optionalTarget(i) || optionalTargets) t.texture = createTarget(t.width, t.height, t.format);
    }
    createViewTargets(requests);
    // Remembered so that onReset can rebuild the adaptation targets on its own; without grading,
    // createAdaptationTargets returns true and makes nothing.
    gradingRequested = colourGrading ? 1 : 0;
    return createAdaptationTargets();
}

void wsPostFxManager::releaseViewTargets() {
    for (ViewTarget& v : viewTargets)
        if (v.texture) v.texture->release();
    viewTargets.clear();
    std::fill(std::begin(viewTargetIndices), std::end(viewTargetIndices), -1);
}

void wsPostFxManager::createViewTargets(const std::vector<wsPostFxViewTargetRequest>& requests) {
    // The whole set of pairs is replaced, so requests left out of the list lose their targets.
    releaseViewTargets();
    const uint32_t width = uint32_t(std::max(backBufferWidth, 0)), height = uint32_t(std::max(backBufferHeight, 0));
    for (const wsPostFxViewTargetRequest& request : requests) {
        if (request.view < 0 || request.view >= kViews) continue;
        // Each request appends two entries, so a view's index always points at the first entry of
        // its pair and index + 1 at the second.
        viewTargetIndices[request.view] = int32_t(viewTargets.size());
        uint32_t w = request.width, h = request.height;
        float scale = 1.0f;
        // For a 2048 x 1024 request on a 1280 x 720 back buffer, one halving gives 1024 x 512 with
        // scale 0.5, and the loop stops. The test on (w | h) ends the loop once both sides reach
        // 0.
        while ((w > width || h > height) && (w | h) != 0) {
            w >>= 1;
            h >>= 1;
            scale *= 0.5f;
        }
        // Made while the device is lost, a target would block its reset:
        // the record is kept and the reset makes it.
        Texture* texture = rd.deviceLost ? nullptr : createTarget(w, h, rd.argbFormat);
        viewTargets.push_back({texture, w, h, scale});
        // The second target of the pair gets the same size and scale as the first.
        texture = rd.deviceLost ? nullptr : createTarget(w, h, rd.argbFormat);
        viewTargets.push_back({texture, w, h, scale});
    }
}

void wsPostFxManager::setUpLevel(const elViewTargetRequest* requests, int32_t count) {
    std::vector<wsPostFxViewTargetRequest> list;
    // At most kViews requests are taken. A null array or a count of 0 gives an empty list, which
    // leaves no pairs at all.
    for (int32_t i = 0; requests && i < count && i < kViews; ++i)
        list.push_back({requests[i].view, requests[i].width, requests[i].height});
    createViewTargets(list);
}

void wsPostFxManager::releaseLevel() { releaseViewTargets(); }

bool wsPostFxManager::createAdaptationTargets() {
    // Without grading, anything made earlier is left untouched and the call counts as a success.
    if (!gradingRequested || !rd.device) return true;
    releaseAdaptation();
    // The first level is the largest power of two, 512 at most, that fits both sides. For 1280 x
    // 720 this makes 512, giving levels 512 down to 8, seven in all, and smallestLevel 6. For 300
    // x 200 it makes 128, giving five levels and smallestLevel 4.
    uint32_t size = 512;
    while (size > uint32_t(std::max(backBufferWidth, 0)) || size > uint32_t(std::max(backBufferHeight, 0))) {
        size >>= 1;
        if (size == 0) break;
    }
    firstLevelSize = size;
    // Below 8 pixels there is no chain level at all: no chain, no adaptation
    // pass (the smallest index would otherwise be -1).
    int32_t levels = 0;
    for (uint32_t s = size; s >= 8 && levels < kChainLevels; s >>= 1) {
        chain[levels] = createTarget(s, s, rd.argbFormat);
        // A failure stops the chain and keeps the levels made so far; the next releaseAdaptation
        // frees them.
        if (!chain[levels]) return false;
        ++levels;
    }
    smallestLevel = levels - 1;
    if (levels == 0) {
        smallestLevel = 0;
        return true;
    }
    luminance = createTarget(8, 8, rd.argbFormat);
    if (!luminance) return false;
    if (rd.device->createTexture(kGradingSize, kGradingSize, 1, USAGE_DYNAMIC, FMT_X8R8G8B8, POOL_DEFAULT, &grading) != kOk) {
        grading = nullptr;
        return false;
    }
    // releaseAdaptation just cleared curveFilled, so the neutral curve is always written into the
    // new table.
    fillColourCurve(ColourCurve{});
    return true;
}

void wsPostFxManager::computeColourCurve(const ColourCurve& c, uint32_t* texels) {
    for (uint32_t i = 0; i < kGradingSize; ++i) {
        const float x = float(i) / 255.0f;
        for (uint32_t j = 0; j < kGradingSize; ++j) {
            const float y = float(j) / 255.0f;
            uint32_t channels[3];
            for (int ch = 0; ch < 3; ++ch) {
                const float L = c.pivot[ch];
                // A pivot of 0 would divide by zero below, so 0.5 is used as the divisor instead.
                const float p = L == 0.0f ? 0.5f : L;
                float v;
                // Row i gives x. It is clamped from below by low under the pivot and from above by
                // high at or over the pivot. Which side v falls on then picks the shadow or the
                // highlight exponent and tint.
                if (L > x)
                    v = x < c.low[ch] ? c.low[ch] : std::min(x, 1.0f);
                else
                    v = x < 0.0f ? 0.0f : std::min(x, c.high[ch]);
                float t, e, offset;
                if (L <= v) {
                    // t is how far v lies from the pivot in units of the pivot. At t = 0, e is 1
                    // and the offset is 0. With the default curve, e stays 1 and the offset stays
                    // 0, so every row maps column j to about j in all three channels.
                    t = (v - p) / p;
                    e = 1.0f + t * (c.highlightExponent[ch] - 1.0f);
                    offset = t * c.highlightTint[ch];
                } else {
                    t = (p - v) / p;
                    e = 1.0f + t * (c.shadowExponent[ch] - 1.0f);
                    offset = t * c.shadowTint[ch];
                }
                float value = (std::pow(y, e) + offset) * 255.0f;
                // NaN (0 to a negative power and the like) counts as 0.
                if (!(value > 0.0f)) value = 0.0f;
                if (value > 255.0f) value = 255.0f;
                channels[ch] = uint32_t(value);
            }
            // Channel 0 goes to the red byte, 1 to green and 2 to blue; alpha is always opaque.
            texels[i * kGradingSize + j] = 0xFF000000u | channels[0] << 16 | channels[1] << 8 | channels[2];
        }
    }
}

void wsPostFxManager::fillColourCurve(const ColourCurve& curve) {
    if (!grading) return;
    // Compares the curves byte for byte, so only an identical curve skips the roughly 65,000-texel
    // rebuild.
    if (curveFilled && std::memcmp(&curve, &filledCurve, sizeof curve) == 0) return;
    filledCurve = curve;
    curveFilled = true;
    std::vector<uint32_t> texels(size_t(kGradingSize) * kGradingSize);
    computeColourCurve(curve, texels.data());
    // The dynamic table is replaced in one write.
    grading->writeLevel(0, 0, reinterpret_cast<const uint8_t*>(texels.data()), texels.size() * 4);
}

void wsPostFxManager::loadTextures() {
    // Reloading drops the previous sets first, so repeated calls do not stack references.
    releaseTextures();
    postFxSet = wsTextureSet::create(elTextureResource(kPostFxSet), false);
    postFxEntry = postFxSet ? postFxSet->getTexture(0) : nullptr;
    scanlineSet = wsTextureSet::create(elTextureResource(kScanlineSet), false);
    scanlineEntry = scanlineSet ? scanlineSet->getTexture(0) : nullptr;
    // The warp set is optional: without it only the textured warp is missing,
    // so a missing file is not tried (nor reported).
    if (wsVisualFileExists(kWarpSet)) {
        warpSet = wsTextureSet::create(elTextureResource(kWarpSet), false);
        warpEntry = warpSet ? warpSet->getTexture(0) : nullptr;
        // A set without a first entry is dropped, so warpTexture gives null just as it would if
        // the file were absent.
        if (!warpEntry) warpSet = nullptr;
    }
}

Texture* wsPostFxManager::postFxTexture() const { return postFxEntry ? postFxEntry->texture : nullptr; }
Texture* wsPostFxManager::scanlineTexture() const { return scanlineEntry ? scanlineEntry->texture : nullptr; }
Texture* wsPostFxManager::warpTexture() const { return warpEntry ? warpEntry->texture : nullptr; }

void wsPostFxManager::releaseTextures() {
    // The entry pointers are cleared along with the sets they came from.
    postFxEntry = scanlineEntry = warpEntry = nullptr;
    postFxSet = nullptr;
    scanlineSet = nullptr;
    warpSet = nullptr;
}

void wsPostFxManager::releaseAdaptation() {
    for (Texture*& level : chain) {
        if (level) level->release();
        level = nullptr;
    }
    if (luminance) luminance->release();
    luminance = nullptr;
    if (grading) grading->release();
    grading = nullptr;
    // The next fillColourCurve must write the new table even when the curve is the same as before.
    curveFilled = false;
}

void wsPostFxManager::releaseTargets(bool keepSizes) {
    for (TargetEntry& t : targets) {
        if (t.texture) t.texture->release();
        t.texture = nullptr;
        // With keepSizes, size and format survive so that onReset can remake the texture. Without
        // it, the entry returns to FMT_UNKNOWN, and onReset skips entries with that format.
        if (!keepSizes) t = TargetEntry{};
    }
}

void wsPostFxManager::releaseResources() {
    releaseTextures();
    releaseTargets(false);
    releaseViewTargets();
    releaseAdaptation();
    smallestLevel = 0;
    firstLevelSize = 0;
    // Pairs queued by other threads are freed here as well.
    flushReleasedQueries();
}

void wsPostFxManager::onLost() {
    releaseTargets(true);
    // View-target records keep their sizes, so onReset can remake each texture as it was.
    for (ViewTarget& v : viewTargets) {
        if (v.texture) v.texture->release();
        v.texture = nullptr;
    }
    releaseAdaptation();
    // Only the device queries go; the pairs stay in liveQueries, so pointers that glow contexts
    // hold remain valid. Their issued flags are cleared as well.
    for (QueryPair* pair : liveQueries) releaseQueries(*pair);
}

bool wsPostFxManager::onReset() {
    // A reset to another back-buffer size resizes the table first.
    const int32_t w = int32_t(rd.presentParams.backBufferWidth), h = int32_t(rd.presentParams.backBufferHeight);
    // A zero size in the present parameters keeps the old table sizes.
    if (w > 0 && h > 0 && (w != backBufferWidth || h != backBufferHeight)) computeTargetSizes(w, h);
    for (TargetEntry& t : targets) {
        if (t.format == FMT_UNKNOWN || t.texture) continue;
        t.texture = createTarget(t.width, t.height, t.format);
        // The first failure ends the reset, and the remaining entries stay null.
        if (!t.texture) return false;
    }
    for (ViewTarget& v : viewTargets) {
        if (v.texture) continue;
        v.texture = createTarget(v.width, v.height, rd.argbFormat);
        if (!v.texture) return false;
    }
    return createAdaptationTargets();
}

bool wsPostFxManager::getViewTargetSize(int32_t view, uint32_t& width, uint32_t& height) const {
    const int32_t index = viewTargetIndex(view);
    if (index < 0 || size_t(index) >= viewTargets.size()) return false;
    width = viewTargets[size_t(index)].width;
    height = viewTargets[size_t(index)].height;
    return true;
}

void wsPostFxManager::targetSize(uint32_t& width, uint32_t& height) const {
    width = targets[0].width;
    height = targets[0].height;
}

Texture* wsPostFxManager::viewTagTexture(int32_t viewTag) const {
    const int32_t index = viewTargetIndex(viewTag);
    return index >= 0 && size_t(index) < viewTargets.size() ? viewTargets[size_t(index)].texture : nullptr;
}

float wsPostFxManager::playerScale(int32_t playerIndex) const {
    const int32_t index = viewTargetIndex(playerIndex);
    // Reads the pair's second entry, which shares the first entry's scale. A view without a pair
    // counts as unscaled.
    if (index < 0 || size_t(index) + 1 >= viewTargets.size()) return 1.0f;
    return viewTargets[size_t(index) + 1].scale;
}

// --- occlusion-query pairs -----------------------------------------------------

wsPostFxManager::QueryPair* wsPostFxManager::allocOcclusionQueries() {
    QueryPair* pair = new QueryPair();
    // Every pair is tracked, so device loss and the destructor can reach pairs that were never
    // released.
    liveQueries.push_back(pair);
    return pair;
}

void wsPostFxManager::releaseOcclusionQueries(QueryPair* pair) {
    if (!pair) return;
    // This is the only call made from other threads, so it just queues the pair under the lock;
    // the render thread deletes it in flushReleasedQueries.
    std::lock_guard<std::mutex> guard(releaseLock);
    releaseQueue.push_back(pair);
}

size_t wsPostFxManager::queuedQueryReleases() const {
    std::lock_guard<std::mutex> guard(releaseLock);
    return releaseQueue.size();
}

void wsPostFxManager::releaseQueries(QueryPair& pair) {
    for (int i = 0; i < 2; ++i) {
        if (pair.query[i]) pair.query[i]->release();
        pair.query[i] = nullptr;
        pair.issued[i] = 0;
    }
}

void wsPostFxManager::flushReleasedQueries() {
    {
        std::lock_guard<std::mutex> guard(releaseLock);
        // The queue is swapped out under the lock, so the device releases and deletions below run
        // without holding it.
        releaseWork.swap(releaseQueue);
        releaseQueue.clear();
    }
    for (QueryPair* pair : releaseWork) {
        auto it = std::find(liveQueries.begin(), liveQueries.end(), pair);
        // A pair queued twice, or one already freed, is no longer live, so it is skipped and
        // deleted only once.
        if (it == liveQueries.end()) continue;
        releaseQueries(*pair);
        delete pair;
        liveQueries.erase(it);
    }
    releaseWork.clear();
}
