/*
 * Loads ".anim.bdae" animations, either at once or through the file manager's queued reads, and
 * samples them. bind maps each channel to the joint of the same name and precomputes each joint's
 * pre- and post-rotation quaternions. findKeys locates the keys around a time and sampleKeys
 * interpolates between them. sampleNode builds a joint matrix from the scale, translation and
 * rotation tracks, and sampleTexture builds a texture transform. An asynchronous load runs create,
 * then startAsyncLoad, then pollAsyncLoad until the read ends; every path clears m_busy before
 * finishLoad.
 */
#include "platform/win/visual/resources/animation.h"

#include <cmath>

#include "engine/core/singleton.h"
#include "platform/win/core/filemanager.h"
#include "platform/win/visual/files/visualfile.h"

namespace {

// Degrees to radians: pi over 180, in float.
constexpr float kDegToRad = 0.017453293f;

// A null name gives an empty stem; "hero" becomes "graphics/hero.anim.bdae".
std::string animPath(const char* name) { return std::string("graphics/") + (name ? name : "") + ".anim.bdae"; }

// Joint flag bits.
constexpr uint32_t kPreFlags[3] = {0x01, 0x02, 0x04};
// Each array is indexed by axis. Pre-rotation bits pair with order codes 1-3, rest-rotation bits
// with 4-6, and post-rotation bits with 7-9.
constexpr uint32_t kRestFlags[3] = {0x08, 0x10, 0x20};
constexpr uint32_t kPostFlags[3] = {0x40, 0x80, 0x100};
// When set, axes without scale keys take the joint's rest scale instead of 1.
constexpr uint32_t kRestScaleFlag = 0x200;

wsQuat normalised(const wsQuat& q) {
    const float l = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w);
    // A zero or NaN length falls back to a default-constructed quaternion instead of dividing.
    if (!(l > 0)) return wsQuat();
    return wsQuat{q.x / l, q.y / l, q.z / l, q.w / l};
}

}  // namespace

// Half-angle form with the sine negated, so under the usual (axis times sine, cosine) reading the
// result turns by minus the given angle; any axis other than 0 or 1 means z. For 90 degrees on x,
// h is about 0.785, giving {-0.707, 0, 0, 0.707}.
wsQuat wsAnimation::axisQuat(int axis, float degrees) {
    const float h = degrees * kDegToRad * 0.5f;
    const float s = -std::sin(h), c = std::cos(h);
    wsQuat q{0, 0, 0, c};
    if (axis == 0) q.x = s;
    else if (axis == 1) q.y = s;
    else q.z = s;
    return q;
}

wsQuat wsAnimation::mul(const wsQuat& a, const wsQuat& b) {
    // a then b is b (x) a.
    return wsQuat{b.w * a.x + b.x * a.w + b.y * a.z - b.z * a.y, b.w * a.y + b.y * a.w + b.z * a.x - b.x * a.z,
                  b.w * a.z + b.z * a.w + b.x * a.y - b.y * a.x, b.w * a.w - b.x * a.x - b.y * a.y - b.z * a.z};
}

wsQuat wsAnimation::slerp(wsQuat a, wsQuat b, float u) {
    float d = a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
    // Negating b when the dot product is negative makes the blend take the shorter arc, since q
    // and -q are the same rotation.
    if (d < 0) {
        d = -d;
        b = wsQuat{-b.x, -b.y, -b.z, -b.w};
    }
    float wa = 1 - u, wb = u;
    // Inputs with a dot product at or above 0.9 use plain linear weights, which avoids dividing by
    // a tiny sine; at a dot of 0.95, 1 - d is 0.05 and the linear branch is taken.
    if (1 - d > 0.1f) {
        const float theta = std::acos(d);
        const float s = std::sin(theta);
        wa = std::sin((1 - u) * theta) / s;
        wb = std::sin(u * theta) / s;
    }
    return wsQuat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb};
}

elSSP<wsAnimation> wsAnimation::create(const elAnimationResource& token, bool async) {
    elSSP<wsAnimation> a(new wsAnimation());
    a->setInstanceToken(token);
    // An asynchronous request registers with the file manager and returns still unloaded;
    // m_loadRequested lets startAsyncLoad run exactly once.
    if (async) {
        a->m_loadRequested = true;
        if (wsFileManager* fm = wsFileManager::instance()) {
            fm->addLoadClient(a.get());
            return a;
        }
        // Without a file manager the request falls through to the synchronous load below.
        a->m_loadRequested = false;  // no loader: load at once
    }
    const bool ok = a->load(token.c_str());
    a->m_busy = false;
    a->finishLoad(ok);
    return a;
}

wsAnimation::~wsAnimation() {
    // The queued read writes into m_readBuffer, so the client is removed and the read cancelled
    // before this object's members are destroyed.
    if (m_loadRequested || m_readId >= 0) {
        if (wsFileManager* fm = wsFileManager::instance()) {
            fm->removeLoadClient(this);
            if (m_readId >= 0) fm->cancelRead(m_readId, 1);
        }
    }
    if (m_asyncFile) m_asyncFile->close();
}

bool wsAnimation::load(const char* name) {
    const std::string path = animPath(name);
    // The path is built first, so even a refused name is reported with its file.
    if (!wsIsSafeResourceName(name)) {
        wsReportVisualError(path, "unsafe name");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    if (!wsReadVisualFile(path, bytes, &error) || !bind(bytes.data(), bytes.size(), &error)) {
        wsReportVisualError(path, error);
        return false;
    }
    return true;
}

bool wsAnimation::bind(const uint8_t* data, size_t size, std::string* error) {
    // The derived tables are emptied first, so a failed parse never leaves them describing older
    // data.
    m_channelJoint.clear();
    m_jointPairs.clear();
    if (!wsReadAnimFile(data, size, m_file, error)) {
        // On failure the parsed data is reset rather than left half filled.
        m_file = wsAnimFileData();
        return false;
    }
    // A channel with no joint of the same name keeps -1, and sampleNode then refuses it; when
    // several joints match, the first case-insensitive match wins.
    m_channelJoint.assign(m_file.channels.size(), -1);
    for (size_t c = 0; c < m_file.channels.size(); ++c) {
        for (size_t j = 0; j < m_file.joints.size(); ++j) {
            if (wsNameEquals(m_file.channels[c].name.c_str(), m_file.joints[j].name.c_str())) {
                m_channelJoint[c] = static_cast<int32_t>(j);
                break;
            }
        }
    }
    // Two quaternions per joint: the pre-rotation at 2j and the post-rotation at 2j + 1.
    m_jointPairs.resize(m_file.joints.size() * 2);
    for (size_t j = 0; j < m_file.joints.size(); ++j) {
        const wsAnimJoint& jt = m_file.joints[j];
        wsQuat pre, post;
        // Order codes are applied in file order, each only when its flag bit is set. Codes 4-6
        // belong to the animated rest rotation in sampleNode and are skipped here.
        for (uint8_t code : jt.order) {
            if (code >= 1 && code <= 3 && (jt.flags & kPreFlags[code - 1]))
                pre = normalised(mul(pre, axisQuat(code - 1, jt.preRotation[code - 1])));
            else if (code >= 7 && code <= 9 && (jt.flags & kPostFlags[code - 7]))
                post = normalised(mul(post, axisQuat(code - 7, jt.postRotation[code - 7])));
        }
        m_jointPairs[j * 2] = pre;
        m_jointPairs[j * 2 + 1] = post;
    }
    return true;
}

void wsAnimation::startAsyncLoad() {
    if (!m_loadRequested) return;
    // Cleared at once, so a repeated call does nothing and pollAsyncLoad may start checking the
    // read.
    m_loadRequested = false;
    wsFileManager* fm = wsFileManager::instance();
    const char* name = m_instanceToken.c_str();
    // Each failure is reported, the client unregistered, m_busy cleared and the load completed as
    // failed.
    auto giveUp = [&](const char* what) {
        wsReportVisualError(animPath(name), what);
        if (fm) fm->removeLoadClient(this);
        m_busy = false;
        finishLoad(false);
    };
    if (!fm) return giveUp("no file manager");
    if (!wsIsSafeResourceName(name)) return giveUp("unsafe name");
    m_asyncFile = fm->open(animPath(name).c_str(), 0);
    if (!m_asyncFile || !m_asyncFile->isOpen()) return giveUp("file not found");
    const uint32_t size = m_asyncFile->size();
    // The same size cap as the synchronous read, checked before the buffer is allocated.
    if (size == 0 || size > kMaxVisualFileBytes) {
        m_asyncFile->close();
        m_asyncFile.reset();
        return giveUp("bad file size");
    }
    m_readBuffer.resize(size);
    // The read targets this object's buffer, which is kept until pollAsyncLoad sees the read end.
    m_readId = fm->queueRead(m_asyncFile.get(), m_readBuffer.data(), size, 1);
    if (m_readId < 0) {
        m_asyncFile.reset();
        giveUp("read not queued");
    }
}

void wsAnimation::pollAsyncLoad() {
    // There is nothing to do until startAsyncLoad has queued a read.
    if (m_loadRequested || m_readId < 0) return;
    wsFileManager* fm = wsFileManager::instance();
    if (!fm) return;
    const int32_t state = fm->readStatus(m_readId);
    // Any other state means the read is still running, and polling continues on the next call.
    if (state != kReadDone && state != kReadShort && state != kReadCancelled) return;
    // Cleared first, so the destructor does not cancel a read that has already ended.
    m_readId = -1;
    if (m_asyncFile) m_asyncFile->close();
    m_asyncFile.reset();
    // Preset so that short and cancelled reads report this message; a parse failure in bind
    // replaces it.
    std::string error = "short read";
    const bool ok = state == kReadDone && bind(m_readBuffer.data(), m_readBuffer.size(), &error);
    if (!ok) wsReportVisualError(animPath(m_instanceToken.c_str()), error);
    m_readBuffer.clear();
    // shrink_to_fit gives back the file-sized allocation, which clear alone would keep as
    // capacity.
    m_readBuffer.shrink_to_fit();
    fm->removeLoadClient(this);
    m_busy = false;
    finishLoad(ok);
}

// Linear search for the first case-insensitive match; -1 when there is none.
int32_t wsAnimation::findChannel(const char* name) const {
    for (size_t c = 0; c < m_file.channels.size(); ++c)
        if (wsNameEquals(m_file.channels[c].name.c_str(), name)) return static_cast<int32_t>(c);
    return -1;
}

uint32_t wsAnimation::lengthFrames() const {
    // Counted at 30 frames per second, so 2.5 seconds gives 75 frames.
    const float frames = m_file.lengthSeconds * 30.0f;
    // Negative or NaN lengths give 0, and the upper bound keeps the cast to uint32_t in range.
    if (!(frames >= 0) || frames >= 4294967040.0f) return 0;
    return static_cast<uint32_t>(frames);
}

bool wsAnimation::findKeys(int k, int32_t channel, float t, bool loop, uint32_t c, wsAnimKeyPair& out) const {
    if (!validChannel(channel) || k < 0 || k >= kAnimTrackCount) return false;
    const wsAnimTrack& track = m_file.channels[size_t(channel)].tracks[size_t(k)];
    const uint32_t n = track.keyCount;
    if (n == 0) return false;
    // The track's keys start at track.start as n times followed by n groups of v values, with
    // component c of key i at c + v*i; a component at or past v falls back to 0.
    const uint32_t v = wsAnimValuesPerKey(k);
    if (c >= v) c = 0;
    const float* times = m_file.keys.data() + track.start;
    const float* values = times + n;
    // The last key's time is the track's length.
    const float len = times[n - 1];
    out.len = len;
    // A zero-length track (or a bad length) holds its last key's value.
    if (!(len > 0) || !std::isfinite(len) || !std::isfinite(t)) {
        out.first = out.second = n - 1;
        out.t0 = out.t1 = len;
        out.y0 = out.y1 = values[c + v * (n - 1)];
        out.time = 0;
        return true;
    }
    // fmod keeps the sign of t, so negative times are clamped to 0 just below; with a length of 2,
    // a time of 5.5 loops to 1.5.
    if (loop) t = std::fmod(t, len);
    else if (t > len) t = len;
    if (t < 0) t = 0;
    out.time = t;

    bool found = false;
    uint32_t first = 0, second = 0;
    uint32_t lo = 0, hi = n;
    // Binary search for a pair with times[mid] <= t < times[next], capped at n steps. It gives up
    // when the range narrows to one key, or when times[mid] equals t but the next key is no later.
    for (uint32_t step = 0; step < n; ++step) {
        const uint32_t mid = lo + (hi - lo) / 2;
        const uint32_t next = mid + 1 < n ? mid + 1 : mid;
        if (times[mid] <= t && t < times[next]) {
            first = mid;
            second = next;
            found = true;
            break;
        }
        if (hi - lo == 1) break;
        if (times[mid] < t) lo = mid;
        else if (times[mid] > t) hi = mid;
        else break;
    }
    // The fallback takes the first key at or after t; when that is key 0, the pair wraps from the
    // last key. Times {0.5, 1, 2} at t 0.2 give first 2 and second 0.
    if (!found) {
        uint32_t i = 0;
        while (i < n && !(t <= times[i])) ++i;
        if (i == n) i = n - 1;
        second = i;
        first = i == 0 ? n - 1 : i - 1;
    }
    out.first = first;
    out.second = second;
    // For a wrapped pair, the earlier key's time is moved back by the length, so in that example
    // t0 is 0 and t1 is 0.5.
    out.t0 = times[first] - (first > second ? len : 0.0f);
    out.t1 = times[second];
    out.y0 = values[c + v * first];
    out.y1 = values[c + v * second];
    return true;
}

float wsAnimation::sampleKeys(const wsAnimTrack& track, int k, const wsAnimKeyPair& p) const {
    const float span = p.t1 - p.t0;
    // An unknown interpolation gives 0.
    switch (track.interpolation) {
        case kInterpLinear: {
            if (!(span > 0)) return p.y1;  // two keys at one time: the key value
            const float u = (p.time - p.t0) / span;
            return p.y0 + (p.y1 - p.y0) * u;
        }
        case kInterpStep:
            // Step holds the earlier key's value until the next key.
            return p.y0;
        case kInterpBezier: {
            const uint32_t n = track.keyCount;
            // The tangents follow the values: n (time, value) in-tangents, then n out-tangents.
            // The curve runs from the earlier key through its out-tangent and the later key's
            // in-tangent to the later key.
            const float* tangents = m_file.keys.data() + track.start + n + n * wsAnimValuesPerKey(k);
            const float* inT = tangents;           // n pairs (time, value)
            const float* outT = tangents + 2 * n;  // n pairs
            const double x0 = p.t0, x3 = p.t1;
            const double x1 = outT[2 * p.first], y1c = outT[2 * p.first + 1];
            const double x2 = inT[2 * p.second], y2c = inT[2 * p.second + 1];
            const double time = p.time;
            double s;
            // A time at either end takes that endpoint of the curve directly.
            if (time - x0 < 1e-20) {
                s = 0;
            } else if (x3 - time < 1e-20) {
                s = 1;
            } else {
                // Subdivide the time curve until its midpoint meets the time.
                double a0 = x0, a1 = x1, a2 = x2, a3 = x3, lo = 0, hi = 1;
                // The time curve is halved by de Casteljau, keeping the half whose time range
                // holds the target while [lo, hi] tracks the curve parameter. It stops within 1e-9
                // of the target or after 1000 halvings.
                for (int i = 0; i < 1000; ++i) {
                    const double b01 = (a0 + a1) / 2, b12 = (a1 + a2) / 2, b23 = (a2 + a3) / 2;
                    const double c0 = (b01 + b12) / 2, c1 = (b12 + b23) / 2;
                    const double m = (c0 + c1) / 2;
                    const double mid = (lo + hi) / 2;
                    if (std::fabs(m - time) < 1e-9) {
                        lo = hi = mid;
                        break;
                    }
                    if (time < m) {
                        a1 = b01, a2 = c0, a3 = m, hi = mid;
                    } else {
                        a0 = m, a1 = c1, a2 = b23, lo = mid;
                    }
                }
                s = (lo + hi) / 2;
                // Clamped so the value cubic is evaluated only inside the segment.
                s = s < 0 ? 0 : (s > 1 ? 1 : s);
            }
            const double r = 1 - s;
            // The value curve is evaluated at the parameter found for the time.
            return static_cast<float>(r * r * r * p.y0 + 3 * r * r * s * y1c + 3 * r * s * s * y2c + s * s * s * p.y1);
        }
        default:
            return 0;
    }
}

float wsAnimation::sampleTrack(int k, int32_t channel, float time, bool loop, uint32_t component) const {
    wsAnimKeyPair p;
    // A missing or invalid track samples as 0.
    if (!findKeys(k, channel, time, loop, component, p)) return 0;
    return sampleKeys(m_file.channels[size_t(channel)].tracks[size_t(k)], k, p);
}

void wsAnimation::initNodeCache(int32_t channel, wsBonePose& cache) const {
    const int32_t joint = validChannel(channel) ? m_channelJoint[size_t(channel)] : -1;
    if (joint < 0) {
        // The -999 fill makes sampleNode's first comparison differ, so it computes the
        // quaternions.
        for (float& a : cache.angle) a = -999;
        return;
    }
    const wsAnimJoint& jt = m_file.joints[size_t(joint)];
    for (int axis = 0; axis < 3; ++axis) {
        const float a = jt.restRotation[axis];
        // Both slots of each axis, start key and end key, begin at the rest rotation.
        cache.angle[axis * 2] = cache.angle[axis * 2 + 1] = a;
        cache.axis[axis * 2] = cache.axis[axis * 2 + 1] = axisQuat(axis, a);
    }
}

bool wsAnimation::sampleNode(int32_t channel, float t, bool loop, wsBonePose* cache, elMatrix43& out) const {
    if (!validChannel(channel)) return false;
    const int32_t joint = m_channelJoint[size_t(channel)];
    if (joint < 0) return false;
    const wsAnimChannel& ch = m_file.channels[size_t(channel)];
    const wsAnimJoint& jt = m_file.joints[size_t(joint)];
    auto keyed = [&](int k) { return ch.tracks[size_t(k)].keyCount > 0; };

    float scale[3] = {1, 1, 1};
    bool scaleKeyed[3] = {false, false, false};
    // The per-axis scale tracks 4-6 come first; the three-component track 7 then overrides all
    // three axes.
    for (int a = 0; a < 3; ++a)
        if (keyed(4 + a)) {
            scale[a] = sampleTrack(4 + a, channel, t, loop);
            scaleKeyed[a] = true;
        }
    if (keyed(7))
        for (int a = 0; a < 3; ++a) {
            scale[a] = sampleTrack(7, channel, t, loop, uint32_t(a));
            scaleKeyed[a] = true;
        }
    // Translation starts at rest, then takes the per-axis tracks 12-14, and the three-component
    // track 15 overrides them.
    float translation[3] = {jt.restTranslation[0], jt.restTranslation[1], jt.restTranslation[2]};
    for (int a = 0; a < 3; ++a)
        if (keyed(12 + a)) translation[a] = sampleTrack(12 + a, channel, t, loop);
    if (keyed(15))
        for (int a = 0; a < 3; ++a) translation[a] = sampleTrack(15, channel, t, loop, uint32_t(a));

    // Rotation keys per axis: bracketing times and the angles at both keys.
    wsAnimKeyPair keys[3];
    bool rotKeyed[3] = {false, false, false};
    // Each axis starts from its rest angle at both keys. The per-axis tracks 8-10, and after them
    // the combined track 11, replace it with the angles at the bracketing keys.
    for (int a = 0; a < 3; ++a) {
        keys[a].y0 = keys[a].y1 = jt.restRotation[a];
        if (keyed(8 + a) && findKeys(8 + a, channel, t, loop, 0, keys[a])) rotKeyed[a] = true;
    }
    if (keyed(11))
        for (int a = 0; a < 3; ++a)
            if (findKeys(11, channel, t, loop, uint32_t(a), keys[a])) rotKeyed[a] = true;

    wsQuat A, B;
    // A gathers the start-key angles and B the end-key angles in the joint's order, using only
    // codes 4-6. An axis with neither a rest flag nor keys is skipped.
    for (uint8_t code : jt.order) {
        if (code < 4 || code > 6) continue;
        const int a = code - 4;
        if (!(jt.flags & kRestFlags[a]) && !rotKeyed[a]) continue;
        wsQuat qa, qb;
        if (cache) {
            // The cache keeps the last angle and its quaternion for each slot, so an unchanged
            // angle skips the sine and cosine.
            if (cache->angle[a * 2] != keys[a].y0) {
                cache->angle[a * 2] = keys[a].y0;
                cache->axis[a * 2] = axisQuat(a, keys[a].y0);
            }
            if (cache->angle[a * 2 + 1] != keys[a].y1) {
                cache->angle[a * 2 + 1] = keys[a].y1;
                cache->axis[a * 2 + 1] = axisQuat(a, keys[a].y1);
            }
            qa = cache->axis[a * 2];
            qb = cache->axis[a * 2 + 1];
        } else {
            qa = axisQuat(a, keys[a].y0);
            qb = axisQuat(a, keys[a].y1);
        }
        A = mul(A, qa);
        B = mul(B, qb);
    }

    const float sx = keys[0].t1 - keys[0].t0, sy = keys[1].t1 - keys[1].t0, sz = keys[2].t1 - keys[2].t0;
    // The shortest positive span sets the interpolation. An axis without keys
    // (span 0) does not compete: compared as it stands, a rotation keyed on
    // one axis alone would never interpolate and would jump to its later key.
    auto shorter = [](float a, float b) { return !(b > 0) || a < b; };
    int chosen = -1;
    // For spans of x 0.5, y 0.25 and z 0, x loses to y; y beats both z's zero span and x's longer
    // one, so axis 1 is chosen.
    if (sx > 0 && shorter(sx, sy) && shorter(sx, sz)) chosen = 0;
    else if (sy > 0 && shorter(sy, sz) && (!(sx > 0) || sx > sy)) chosen = 1;
    else if (sz > 0) chosen = 2;
    else if (sx > 0) chosen = 0;
    else if (sy > 0) chosen = 1;
    // With no axis chosen, the end-key rotation is used as it is.
    wsQuat rot = B;
    if (chosen >= 0) {
        const wsAnimKeyPair& k = keys[chosen];
        // The time is wrapped and clamped as in findKeys, then turned into a fraction of the
        // chosen axis's key span.
        if (k.len > 0 && k.t1 - k.t0 > 0) {
            float tt = t;
            if (loop) tt = std::fmod(tt, k.len);
            if (tt > k.len) tt = k.len;
            if (tt < 0) tt = 0;
            // The whole rotation is blended between the start and end quaternions rather than each
            // angle separately.
            rot = slerp(A, B, (tt - k.t0) / (k.t1 - k.t0));
        }
    }
    // By mul's order, the pre-rotation applies first, then the animated rotation, then the
    // post-rotation.
    rot = mul(mul(m_jointPairs[size_t(joint) * 2], rot), m_jointPairs[size_t(joint) * 2 + 1]);

    for (int a = 0; a < 3; ++a)
        if (!scaleKeyed[a] && (jt.flags & kRestScaleFlag)) scale[a] = jt.restScale[a];
    const float x = rot.x, y = rot.y, z = rot.z, w = rot.w;
    // The rotation matrix of the quaternion, with each row scaled by its axis's scale; row 3
    // carries the translation.
    out.row[0] = elVec3(1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)) * scale[0];
    out.row[1] = elVec3(2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)) * scale[1];
    out.row[2] = elVec3(2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)) * scale[2];
    out.row[3] = elVec3(translation[0], translation[1], translation[2]);
    return true;
}

void wsAnimation::sampleTexture(int32_t channel, float time, float uv[2], float rotation[4]) const {
    // An invalid channel writes nothing, leaving both outputs as the caller set them.
    if (!validChannel(channel)) return;
    const wsAnimChannel& ch = m_file.channels[size_t(channel)];
    if (ch.tracks[2].keyCount > 0) {
        // Track 2 holds degrees, and the angle is negated before the 2x2 rotation is built.
        const float a = -sampleTrack(2, channel, time, true) * kDegToRad;
        const float s = std::sin(a), c = std::cos(a);
        rotation[0] = c;
        rotation[1] = -s;
        rotation[2] = s;
        rotation[3] = c;
        uv[0] = 0.5f - 0.5f * s + 0.5f * c;
        uv[1] = 0.5f + 0.5f * s + 0.5f * c;
    } else {
        // Without rotation keys, the rotation output is left as given and the offset starts at 0.
        uv[0] = uv[1] = 0;
    }
    // Track 0 adds to u and track 1 subtracts from v; an unkeyed track samples as 0, so these
    // lines always run harmlessly.
    uv[0] += sampleTrack(0, channel, time, true);
    uv[1] -= sampleTrack(1, channel, time, true);
}
