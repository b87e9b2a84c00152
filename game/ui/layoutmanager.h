// gaLayoutManager: where HUD and menu elements sit on screen. It reads every
// layout script of "scripts\layout\hd" once and answers by element name: the
// position resolved against the screen, the safe frame or another element,
// the dimensions, and a sprite element's cell in its texture. The safe frame
// and the driver-colour texture and tint helpers live beside it.
#pragma once

#include <cstdint>

#include "engine/core/math/colour.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/names/token.h"
#include "game/base/singleton.h"
#include "game/ui/layoutelement.h"

class elScriptRef;

class gaLayoutManager : public gaSingleton<gaLayoutManager> {
public:
    static constexpr const char* kSingletonName = "gaLayoutManager";
    static constexpr const char* kScriptFolder = "scripts\\layout\\hd";
    // A relativeTo chain deeper than this resolves against (0, 0, 0, 0).
    static constexpr int32_t kMaxChainDepth = 16;

    // Loads every layout script of the folder.
    gaLayoutManager();
    virtual ~gaLayoutManager() = default;

    // Adds the elements of one script's "layouts" list (first definition wins).
    void addLayouts(const elScriptRef& layouts) { gaReadLayoutElements(layouts, elements); }

    bool getElementPosition(const char* name, elMatrix43& out) const;
    bool getElementDims(const char* name, elVec3& out) const;
    bool getSpriteLayout(const char* name, const char* textureSet, const char* texture, elMatrix43& matrix,
                         elVec3& dims, elVec3& rotation, elVec2& uvOffset, elVec2& uvEnd, elVec2& cellSize,
                         int32_t& origin, elVec3& step) const;
    bool getDriverSelectSpriteLayout(const char* name, const char* texture, elMatrix43& matrix, elVec3& dims,
                                     elVec3& rotation, elVec2& uvOffset, elVec2& uvEnd, elVec2& cellSize,
                                     int32_t& origin, elVec3& step) const {
        return getSpriteLayout(name, "FE/driver_select_menu/UI", texture, matrix, dims, rotation, uvOffset, uvEnd,
                               cellSize, origin, step);
    }
    const gaLayoutElement* find(const char* name) const;

    gaLayoutMap elements;

private:
    bool resolve(const gaLayoutElement& e, elMatrix43& out, int32_t depth, const gaLayoutElement* const* chain) const;
};

// The safe frame: 7.5 % .. 92.5 % of the width, 5 % .. 95 % of the height of
// the back buffer (or the secondary screen).
void getSafeFrame(bool secondary, elVec2& topLeft, elVec2& bottomRight);
// token = base (default "BE/HUD/") + "driverGreen" / "driverBlue" / ... of the
// current event's driver colour.
void setDriverColourTexture(elTextureResource& token, const char* base);
// The opaque tint of a driver colour (-1: the current event's); others green.
void getDriverColour(int32_t index, elColour& out);
