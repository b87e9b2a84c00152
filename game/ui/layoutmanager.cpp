/*
 * Collects the layout elements of the scripts in kScriptFolder when constructed and answers
 * queries by name. A position is resolved by placing the element's translation inside a rectangle:
 * the screen, the safe frame, or the resolved rectangle of another element, followed recursively
 * with a chain that stops cycles. Sprite queries also turn the element's offset and size into
 * texture coordinates. The driver-colour helpers map the audio link's driver colour to a texture
 * and a tint.
 */
#include "game/ui/layoutmanager.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/core/files/filemanager.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "game/audio/audiogame.h"

namespace {

elVec2 managerScreenSize(bool secondary) {
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    return gd ? gd->getScreenSize(secondary) : elVec2(0.0f, 0.0f);
}

float axisLength(const elVec3& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

// Align 0 offsets from lo, 2 from hi, anything else from the middle: lo 0, hi 1280, value 10,
// align 1 gives 650.
float aligned(float lo, float hi, float value, int32_t align) {
    if (align == 0) return lo + value;
    if (align == 2) return hi + value;
    return lo + (hi - lo) * 0.5f + value;
}

}  // namespace

gaLayoutManager::gaLayoutManager() {
    elFileManager* files = elSingleton<elFileManager>::instance();
    if (!files) return;
    std::vector<std::string> names;
    files->findFiles(kScriptFolder, names);
    for (const std::string& listed : names) {
        // Only listed names containing ".luac" are loaded, by folder path plus the name cut before
        // that suffix.
        const size_t at = listed.find(".luac");
        if (at == std::string::npos) continue;
        const std::string script = std::string(kScriptFolder) + "\\" + listed.substr(0, at);
        elSSP<elScriptContext> context = elScriptContext::create(elResource(script.c_str()));
        if (!context) continue;
        addLayouts(context->getGlobal("layouts"));
    }
}

const gaLayoutElement* gaLayoutManager::find(const char* name) const {
    if (!name || !name[0]) return nullptr;
    auto it = elements.find(elName(name));
    return it == elements.end() ? nullptr : &it->second;
}

bool gaLayoutManager::resolve(const gaLayoutElement& e, elMatrix43& out, int32_t depth,
                              const gaLayoutElement* const* chain) const {
    out = e.transform;
    float left = 0, top = 0, right = 0, bottom = 0;
    static const elName kScreen("screen"), kSafeFrame("safeframe");
    if (e.relativeTo == kScreen) {
        const elVec2 s = managerScreenSize(e.secondaryScreen != 0);
        right = s.x;
        bottom = s.y;
    } else if (e.relativeTo == kSafeFrame) {
        elVec2 tl, br;
        getSafeFrame(e.secondaryScreen != 0, tl, br);
        left = tl.x;
        top = tl.y;
        right = br.x;
        bottom = br.y;
    } else {
        auto it = elements.find(e.relativeTo);
        const gaLayoutElement* ref = it == elements.end() ? nullptr : &it->second;
        // A chain that comes back to an element on it, or runs too deep,
        // resolves against the empty rectangle.
        bool cycle = depth >= kMaxChainDepth;
        // chain[0..depth] holds the elements already on this path; meeting one again, or reaching
        // kMaxChainDepth, leaves the rectangle at zero.
        for (int32_t i = 0; ref && !cycle && i <= depth; ++i) cycle = chain[i] == ref;
        if (ref && !cycle) {
            const gaLayoutElement* next[kMaxChainDepth + 1];
            for (int32_t i = 0; i <= depth; ++i) next[i] = chain[i];
            // A copy with ref appended, so this branch's path never writes into the caller's
            // array.
            next[depth + 1] = ref;
            elMatrix43 m;
            resolve(*ref, m, depth + 1, next);
            // The rectangle is centred on ref's resolved translation, with half extents of its
            // dims scaled by its axis lengths: centre (400, 300), dims (200, 100) and unit axes
            // give 300..500 by 250..350. Zero dims x and y leave the zero rectangle.
            if (ref->dims.x != 0.0f || ref->dims.y != 0.0f) {
                const float x = m.row[3].x, y = m.row[3].y;
                const float hw = ref->dims.x * 0.5f * axisLength(m.row[0]);
                const float hh = ref->dims.y * 0.5f * axisLength(m.row[1]);
                left = x - hw;
                top = y - hh;
                right = x + hw;
                bottom = y + hh;
            }
        }
    }
    // Only the x and y translation is replaced; rotation and z come from the element's own
    // transform.
    out.row[3].y = aligned(top, bottom, e.transform.row[3].y, e.vAlign);
    out.row[3].x = aligned(left, right, e.transform.row[3].x, e.hAlign);
    return true;
}

bool gaLayoutManager::getElementPosition(const char* name, elMatrix43& out) const {
    const gaLayoutElement* e = find(name);
    if (!e) return false;
    const gaLayoutElement* chain[kMaxChainDepth + 1] = {e};
    return resolve(*e, out, 0, chain);
}

bool gaLayoutManager::getElementDims(const char* name, elVec3& out) const {
    const gaLayoutElement* e = find(name);
    if (!e) return false;
    out = e->dims;
    return true;
}

bool gaLayoutManager::getSpriteLayout(const char* name, const char* textureSet, const char* texture,
                                      elMatrix43& matrix, elVec3& dims, elVec3& rotation, elVec2& uvOffset,
                                      elVec2& uvEnd, elVec2& cellSize, int32_t& origin, elVec3& step) const {
    const gaLayoutElement* e = find(name);
    if (!e) return false;
    dims = e->dims;
    rotation = e->rotation;
    origin = e->origin;
    step = e->step;
    const gaLayoutElement* chain[kMaxChainDepth + 1] = {e};
    // The matrix is filled even when the texture part returns early; without a texture set or name
    // the UVs are zeroed, and when the texture is not found they are left as the caller passed
    // them.
    resolve(*e, matrix, 0, chain);
    if (!textureSet || !textureSet[0] || !texture || !texture[0]) {
        uvOffset = uvEnd = cellSize = elVec2(0.0f, 0.0f);
        return true;
    }
    elGraphicsDevice* gd = elGraphicsDevice::instance();
    float w = 0, h = 0;
    if (!gd || !gd->findTexture(elTextureResource(textureSet), texture, w, h)) return true;
    // Pixel offsets become fractions of the texture size: 64 on a 256-wide texture gives 0.25, and
    // a zero size gives 0.
    uvOffset = e->offsetInPixels ? elVec2(w != 0 ? e->offset.x / w : 0.0f, h != 0 ? e->offset.y / h : 0.0f) : e->offset;
    if (e->sizeInPixels) {
        uvEnd = uvOffset + elVec2(w != 0 ? e->size.x / w : 0.0f, h != 0 ? e->size.y / h : 0.0f);
        cellSize = e->size;
    } else {
        uvEnd = uvOffset + e->size;
        // Fractional sizes become pixel cell sizes: 0.5 of a 256-wide texture gives 128.
        cellSize = elVec2(w * e->size.x, h * e->size.y);
    }
    return true;
}

void getSafeFrame(bool secondary, elVec2& topLeft, elVec2& bottomRight) {
    const elVec2 s = managerScreenSize(secondary);
    // Inset 7.5% and 5%, spanning 85% and 90%: 1280x720 gives (96, 36) to (1184, 684).
    topLeft = elVec2(0.075f * s.x, 0.05f * s.y);
    bottomRight = topLeft + elVec2(0.85f * s.x, 0.9f * s.y);
}

void setDriverColourTexture(elTextureResource& token, const char* base) {
    const int32_t colour = gaAudioGameLink().driverColour();
    // Colours 1, 2 and 3 have their own words; any other value uses the green texture.
    const char* word = colour == 1 ? "driverBlue" : colour == 2 ? "driverYellow" : colour == 3 ? "driverRed" : "driverGreen";
    const std::string path = std::string(base ? base : "BE/HUD/") + word;
    token = elTextureResource(path.c_str());
}

void getDriverColour(int32_t index, elColour& out) {
    // -1 reads the current driver colour; the mapping matches setDriverColourTexture, with
    // anything outside 1..3 green.
    if (index == -1) index = gaAudioGameLink().driverColour();
    switch (index) {
    case 1: out = elColour(0.0f, 174.0f / 255.0f, 239.0f / 255.0f, 1.0f); break;
    case 2: out = elColour(1.0f, 231.0f / 255.0f, 22.0f / 255.0f, 1.0f); break;
    case 3: out = elColour(239.0f / 255.0f, 58.0f / 255.0f, 68.0f / 255.0f, 1.0f); break;
    default: out = elColour(159.0f / 255.0f, 207.0f / 255.0f, 104.0f / 255.0f, 1.0f); break;
    }
}
