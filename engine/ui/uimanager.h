// elUIManager: the engine's UI service. It owns the ten bitmap fonts of the UI
// configuration, keeps the game's table of sprite definitions and makes
// sprite items from its rows, owns the "ui" view that 2D UI visuals are drawn
// in, keeps an entry per player for a pointer-cursor visual and holds the
// menu-navigation sound names new items take. It also fixes the UI screen
// every layout is computed against and the safe area inside it.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uifonttable.h"

class elScriptContext;
class elUIItem;
class elViewport;
struct elUISpriteDef;

class elUIManager {
public:
    static constexpr int32_t kSpriteEntryCount = 594;
    static constexpr int32_t kUIViewPriority = 2147483647;
    static constexpr uint32_t kUIViewCapacity = 4;
    static constexpr uint32_t kUIViewFlags = 0x4;
    static constexpr int32_t kPlayerCount = 4;

    static elUIManager* createInstance();
    static elUIManager* instance() { return s_instance; }
    // Drops the one manager (tests and shut-down).
    static void destroyInstance();

    virtual ~elUIManager();

    // Reads the fonts of the script, keeps the sprite rows (594 of them; row 0
    // becomes the empty definition), makes the "ui" view and sets the UI scale.
    void init(const elResource& script, elUISpriteDef* rows);
    // Reads the ten font tables of a script context; a damaged one is named on stderr with the script.
    void readFonts(elScriptContext& context, const char* scriptName = nullptr);
    // Null outside 0..9.
    elSSP<elUIFont> getFont(int32_t index) const;

    // A sprite item of a row (row 0, the empty definition, for a row outside the table).
    elSSP<elUIItem> createSprite(const elVec2& position, int32_t row, int32_t anchor, int32_t id);
    elSSP<elUIItem> createSpriteFromEntry(const elVec2& position, const elUISpriteDef* def, int32_t anchor,
                                          int32_t id);

    void createViewport(bool option);
    void releaseViewport();
    // Cursors act only on players whose entry holds a visual; nothing fills one.
    void updateCursors();
    void setCursorVisible(int32_t player, bool on, float alpha);
    void releaseCursors();
    elViewport* getUIView() const { return uiView.get(); }

    elSSP<elUIFont> fonts[kFontCount];
    int32_t fontCount = kFontCount;
    elUISpriteDef* spriteEntries = nullptr;
    int32_t spriteEntryCount = 0;
    elSSP<elViewport> uiView;
    elSSP<elVisual2d> cursors[kPlayerCount];
    float cursorOffsets[kPlayerCount][2] = {};
    uint32_t cursorMask = 0;
    elAudioName confirmSound, backSound, cycleSound, errorSound, cycleSound2;

private:
    elUIManager() = default;
    static inline elUIManager* s_instance = nullptr;
};

// The factor the back-buffer size is multiplied by to give the UI screen.
struct elUIScale {
    static inline float x = 1.0f;
    static inline float y = 1.0f;
};

// The UI screen: (0, 0) for the secondary screen; 1280 x 720 in the fixed
// presentation mode; else the back buffer times the UI scale.
elVec2 getUIScreenSize(bool secondary = false);
// 7.5 % of the UI screen's width and height (the back buffer without the UI
// scale outside the fixed mode).
elVec2 getUISafeMargin();
// The bottom-right corner of the safe area.
elVec2 getUISafeCorner();
