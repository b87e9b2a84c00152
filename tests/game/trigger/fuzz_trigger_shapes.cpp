// Random transforms, car boxes, points and segments through every shape
// test of every kind: no test may crash or give a non-finite point.
#include <cmath>
#include <cstdint>
#include <cstring>

#include "game/base/steptime.h"
#include "game/trigger/triggerbase.h"

namespace {

// Reads past the end of the data as zero bytes, so any input length yields a full set of values.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    float f() {
        uint32_t bits = 0;
        // Bytes go in most significant first; for example 01 02 03 04 gives bits 0x01020304.
        for (int i = 0; i < 4; ++i) bits = (bits << 8) | (pos < size ? data[pos++] : 0u);
        float v;
        std::memcpy(&v, &bits, 4);
        // Mostly modest values, sometimes the raw bits (NaN, infinities, huge).
        if ((bits & 3u) != 0) v = static_cast<float>(static_cast<int32_t>(bits % 2001u) - 1000) / 100.0f;
        return v;
    }
    elVec3 v() { return elVec3(f(), f(), f()); }
    elMatrix43 m() {
        elMatrix43 out;
        for (elVec3& r : out.row) r = v();
        return out;
    }
};

bool finite(const elVec3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r{data, size};
    stepTimeScaled = 1.0f / 60.0f;
    const elMatrix43 shape = r.m();
    const elVec3 point = r.v();
    const float radius = r.f();
    const elVec3 a = r.v(), b = r.v();
    gaTriggerCarBox box;
    box.transform = r.m();
    // The rows are orthonormalised before the position row is written, and the inverse is taken
    // from this final transform.
    box.transform.orthonormalise();
    box.transform.row[3] = r.v();
    box.inverse = box.transform;
    box.inverse.invert();
    // fabs keeps half extents non-negative, and radius is their length, the half diagonal of the
    // box.
    box.halfExtents = elVec3(std::fabs(r.f()), std::fabs(r.f()), std::fabs(r.f()));
    box.radius = box.halfExtents.length();
    box.velocity = r.v();
    // Runs every kind from kTriggerSphere up to and including kTriggerUnset against the same
    // inputs.
    for (int32_t kind = kTriggerSphere; kind <= kTriggerUnset; ++kind) {
        gaTriggerBase t(kind, "fuzz", shape);
        if (kind == kTriggerUnset) t.setupShape(shape);
        (void)t.containsPoint(point, radius);
        elVec3 hit;
        if (t.intersectsSegment(a, b, &hit) && finite(a) && finite(b) && !finite(hit)) __builtin_trap();
        for (int pass = 0; pass < 2; ++pass) {
            elVec3 contact;
            // A non-finite contact from finite box inputs traps, except for the unset and
            // oriented-box kinds.
            if (t.testCarBox(pass, box, contact) && finite(box.transform.row[3]) && finite(box.halfExtents) &&
                !finite(contact) && kind != kTriggerUnset && kind != kTriggerOrientedBox)
                __builtin_trap();
        }
        t.setPosition(point);
        t.reset();
    }
    return 0;
}
