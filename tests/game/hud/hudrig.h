// A small world for HUD item tests: the game with player views, a graphics
// device that projects through the view camera like a pinhole, knows a few
// texture sizes and the screen, the layout manager with hand-placed elements
// and a UI manager with a plain fixed-width font.
#pragma once
#include <cctype>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/camera/camera.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/audio/audiogame.h"
#include "game/base/event/eventsetup.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/base/hotseatmultiplayermanager.h"
#include "game/base/steptime.h"
#include "game/ui/layoutmanager.h"
#include "support/fakegraphicsdevice.h"
#include "support/flowworld.h"

class HudRigDevice : public FakeGraphicsDevice {
public:
    HudRigDevice() : FakeGraphicsDevice(1280.0f, 720.0f) {}
    std::map<std::string, elVec2> textures;  // "set|texture" in lower case -> size
    elVec2 otherTextures{0, 0};              // the size of any other texture; 0: missing
    int32_t projections = 0;

    bool findTexture(const elTextureResource& set, const char* name, float& w, float& h) override {
        std::string key = std::string(set.isValid() ? set.c_str() : "") + "|" + (name ? name : "");
        for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
        auto it = textures.find(key);
        const elVec2 size = it != textures.end() ? it->second : otherTextures;
        if (!(size.x > 0.0f)) return false;
        w = size.x;
        h = size.y;
        return true;
    }
    // A pinhole through the camera's rows (right, up, forward, eye) onto the
    // whole screen; false behind the eye (x, y untouched) or off the screen.
    bool worldToScreen(const elCamera& camera, const elVec3& p, float& x, float& y, const elViewport&) override {
        ++projections;
        const elMatrix43& m = camera.transform;
        const elVec3 d = p - m.row[3];
        const float lx = elVec3::dot(d, m.row[0]), ly = elVec3::dot(d, m.row[1]), lz = elVec3::dot(d, m.row[2]);
        if (!(lz > 0.0f)) return false;
        const float t = std::tan(camera.fov * 0.017453293f * 0.5f);
        const float sx = (lx / (lz * t * camera.aspect) + 1.0f) * 0.5f;
        const float sy = (1.0f - ly / (lz * t)) * 0.5f;
        x = sx * width;
        y = sy * height;
        return sx >= 0.0f && sx <= 1.0f && sy >= 0.0f && sy <= 1.0f;
    }
};

// The driver colour of the event set-up, read by the layout helpers.
class HudRigAudioLink : public gaAudioGame {
public:
    int32_t colour = 0;
    int32_t driverColour() override { return colour; }
};

struct HudRig {
    flowWorld world;
    HudRigDevice device;
    HudRigAudioLink link;
    gaGame* game = nullptr;
    gaLayoutManager* layouts = nullptr;
    elUIManager* ui = nullptr;

    explicit HudRig(int32_t views = 1) {
        game = world.initGame();
        game->createViews(views, false, false, false);
        layouts = gaLayoutManager::create();
        ui = elUIManager::createInstance();
        ui->fonts[5] = makeFont(20.0f);
        gaSetAudioGameLink(&link);
        stepTimeUnscaled = 0.1f;
        stepTimeScaled = 0.1f;
    }
    ~HudRig() {
        gaSetAudioGameLink(nullptr);
        elUIManager::destroyInstance();
        stepTimeUnscaled = 0.0f;
        stepTimeScaled = 0.0f;
    }
    gaView& view(int32_t i = 0) { return *game->getView(i); }

    // Every printable character advances by the same width.
    static elSSP<elUIFont> makeFont(float advance) {
        std::vector<elUIGlyphRow> rows;
        for (int32_t c = 32; c < 127; ++c) {
            elUIGlyphRow r;
            r.code = float(c);
            r.x = float((c - 32) % 16) * 16.0f;
            r.y = float((c - 32) / 16) * 16.0f;
            r.width = 16.0f;
            r.height = 16.0f;
            r.advance = advance;
            rows.push_back(r);
        }
        elSSP<elUIFont> font(new elUIFont(elTextureResource("fonts/test"), elTextureResource("test"), rows, false, 5));
        font->lineHeight = 24.0f;
        return font;
    }
    // An element at a screen point with its rectangle in pixels of its texture.
    void place(const char* name, float x, float y, float w = 64.0f, float h = 32.0f) {
        gaLayoutElement e;
        e.hAlign = e.vAlign = 0;
        e.transform.row[3] = elVec3(x, y, 0.0f);
        e.dims = elVec3(w, h, 0.0f);
        e.offsetInPixels = e.sizeInPixels = 1;
        e.offset = elVec2(0.0f, 0.0f);
        e.size = elVec2(w, h);
        layouts->elements[elName(name)] = e;
    }
};

// The children of a laid-out text visual: one per character; line starts.
inline int32_t childCount(const elVisual2d& v, int32_t* lineStarts = nullptr) {
    int32_t n = 0, starts = 0;
    for (const elVisual2d::child* c = v.children.get(); c; c = c->next.get()) {
        ++n;
        if (c->alternativeOrigin) ++starts;
    }
    if (lineStarts) *lineStarts = starts;
    return n;
}
