/*
 * Reads layout script tables into gaLayoutElement values. Position, dims and step come out in
 * pixels, scaled from percent of the chosen screen when no pixel key is given. Offset and size
 * keep their numbers, with a flag saying whether they are pixels. Rotation is read in degrees or
 * radians and baked with the position into the element's transform.
 */
#include "game/ui/layoutelement.h"

#include <climits>
#include <cmath>

#include "engine/core/scripts/scriptref.h"
#include "engine/graphics/graphicsdevice.h"

namespace {

constexpr float kDegToRad = 0.017453293f;

float finiteOr0(float v) { return std::isfinite(v) ? v : 0.0f; }

// Up to `count` numbers of a list key; false when the key is not a list.
bool readList(const elScriptRef& table, const char* key, int32_t count, float out[3]) {
    const elScriptRef list = table.get(key);
    if (list.type() != kScriptTable) return false;
    const int32_t n = list.getLength();
    // All three slots are zeroed even when fewer are read, so short lists pad with zeros: {5} read
    // for 3 gives {5, 0, 0}.
    for (int32_t i = 0; i < 3; ++i) out[i] = 0.0f;
    for (int32_t i = 0; i < count && i < n; ++i) {
        const elScriptRef v = list.getAt(i);
        out[i] = v.type() == kScriptNumber ? finiteOr0(v.toFloat()) : 0.0f;
    }
    return true;
}

// A number key truncated to an integer; non-finite or out-of-range values read 0.
bool readInt(const elScriptRef& table, const char* key, int32_t& out) {
    const elScriptRef v = table.get(key);
    if (v.type() != kScriptNumber) return false;
    const float f = v.toFloat();
    // The range test keeps the float-to-int conversion defined; 2.7 reads 2 and -2.7 reads -2, and
    // true still means the key held a number even when it reads 0.
    out = (std::isfinite(f) && f > float(INT_MIN) && f < float(INT_MAX)) ? int32_t(f) : 0;
    return true;
}

elVec2 layoutScreenSize(bool secondary) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    return gd ? gd->getScreenSize(secondary) : elVec2(0.0f, 0.0f);
}

// Pixel key first, else the percent key scaled by (w, h, 1); floored.
elVec3 readScaled(const elScriptRef& table, const char* pixelKey, const char* percentKey, const elVec2& screen) {
    float v[3];
    // Percent values scale x by the screen width and y by its height, z unscaled: {0.5, 0.25, 3}
    // on 1280x720 gives (640, 180, 3).
    if (readList(table, pixelKey, 3, v)) return elVec3(std::floor(v[0]), std::floor(v[1]), std::floor(v[2]));
    if (readList(table, percentKey, 3, v))
        return elVec3(std::floor(v[0] * screen.x), std::floor(v[1] * screen.y), std::floor(v[2]));
    return elVec3(0, 0, 0);
}

void readElement(const elScriptRef& t, gaLayoutElement& e) {
    // Only a boolean true selects the secondary screen, and that screen's size scales the percent
    // values below.
    e.secondaryScreen = t.get("secondaryScreen").type() == kScriptBoolean && t.getBool("secondaryScreen") ? 1 : 0;
    const elVec2 screen = layoutScreenSize(e.secondaryScreen != 0);
    const elVec3 position = readScaled(t, "positionAsPixel", "positionAsPercent", screen);
    e.dims = readScaled(t, "dimsAsPixel", "dimsAsPercent", screen);
    e.step = readScaled(t, "stepAsPixel", "stepAsPercent", screen);
    float v[3];
    if (readList(t, "offsetAsPixel", 2, v)) {
        e.offset = elVec2(v[0], v[1]);
        e.offsetInPixels = 1;
    } else if (readList(t, "offsetAsPercent", 2, v)) {
        e.offset = elVec2(v[0], v[1]);
    }
    if (readList(t, "sizeAsPixel", 2, v)) {
        e.size = elVec2(v[0], v[1]);
        e.sizeInPixels = 1;
    } else if (readList(t, "sizeAsPercent", 2, v)) {
        e.size = elVec2(v[0], v[1]);
    }
    if (readList(t, "rotationAsDeg", 3, v))
        e.rotation = elVec3(v[0] * kDegToRad, v[1] * kDegToRad, v[2] * kDegToRad);
    else if (readList(t, "rotationAsRad", 3, v))
        e.rotation = elVec3(v[0], v[1], v[2]);
    readInt(t, "h_align", e.hAlign);
    readInt(t, "v_align", e.vAlign);
    // A missing origin half defaults to 1: only h_origin 0 gives 0 + 3*1 = 3, and neither key
    // leaves -1.
    int32_t ho = 1, vo = 1;
    const bool hasH = readInt(t, "h_origin", ho);
    const bool hasV = readInt(t, "v_origin", vo);
    e.origin = (hasH || hasV) ? ho + 3 * vo : -1;
    const elScriptRef rel = t.get("relativeTo");
    const char* relName = rel.type() == kScriptString ? rel.toString() : nullptr;
    // A missing, non-string or empty relativeTo anchors to the screen.
    e.relativeTo = elName(relName && relName[0] ? relName : "screen");

    // Rotations apply about own X, then Y, then Z; the translation is set after orthonormalising
    // so it stays as read.
    e.transform.setIdentity();
    e.transform.rotateAboutOwnXAxis(e.rotation.x);
    e.transform.rotateAboutOwnYAxis(e.rotation.y);
    e.transform.rotateAboutOwnZAxis(e.rotation.z);
    e.transform.orthonormalise();
    e.transform.setTranslation(position);
}

}  // namespace

void gaReadLayoutElements(const elScriptRef& layouts, gaLayoutMap& map) {
    if (layouts.type() != kScriptTable) return;
    const int32_t n = layouts.getLength();
    for (int32_t i = 0; i < n; ++i) {
        const elScriptRef t = layouts.getAt(i);
        if (t.type() != kScriptTable) continue;
        const elScriptRef name = t.get("name");
        if (name.type() != kScriptString) continue;
        const char* text = name.toString();
        if (!text || !text[0]) continue;
        const elName key(text);
        // A name already in the map, from an earlier call or earlier in this list, is not
        // replaced.
        if (map.count(key)) continue;
        gaLayoutElement e;
        readElement(t, e);
        map.emplace(key, e);
    }
}
