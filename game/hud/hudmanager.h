#pragma once
// gaHUDManager: the level's owner of the local players' HUDs. It splits the UI
// screen between them, binds each to its player and passes update, restart
// and show/hide requests on to all of them.
#include <cstdint>

#include "engine/core/math/vec.h"
#include "game/hud/hud.h"

class gaHUDManager {
public:
    static constexpr int32_t kMaxHuds = 12;
    // Local players beyond this get no HUD: views and inputs stop at four.
    static constexpr int32_t kMaxLocalHuds = 4;

    // `count` HUDs on a UI screen of the given size; `sideBySide` is the
    // profile's two-player split option.
    gaHUDManager(int32_t count, const elVec2& uiSize, bool sideBySide, const gaHUDEventInfo& event);
    virtual ~gaHUDManager();

    // The level's manager (the level loader makes and deletes it).
    static inline gaHUDManager* s_instance = nullptr;
    static gaHUDManager* instance() { return s_instance; }

    // Binds every HUD to its player and builds it: `players` are the race's
    // local players by local index; a HUD whose player stays unknown builds
    // no items.
    virtual void build(gaPlayerBase* const* players, int32_t playerCount);
    virtual void release();
    // A scene-variant switch: release, then build again with the same players.
    void rebuild();
    void update();
    void resetItems();
    void setVisible(bool show, int32_t reason, bool instant);
    gaHUD* hud(int32_t index) const { return index >= 0 && index < count ? huds[index] : nullptr; }

    int32_t count = 0;
    gaHUD* huds[kMaxHuds] = {};
    int32_t playerMap[kMaxHuds];

private:
    // The players of the last build, by local index (not counted).
    gaPlayerBase* m_players[kMaxHuds] = {};

    void layout(const elVec2& uiSize, bool sideBySide);
};
