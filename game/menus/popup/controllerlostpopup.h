// The pop-up that names a player whose pad went away and freezes the game until
// it is back. It watches the four pads every sub-step; a pad is watched once it
// has been seen connected while its player took part. Its screen, box and texts
// live from a level's load to its unload.
#pragma once
#include <cstdint>
#include <string>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "game/base/controllerpopup.h"

class elUIScreen;
class elUIItemText;
class gaUIPopUpGrid;

class gaControllerLostPopup : public gaControllerPopup {
public:
    static constexpr int32_t kPads = 4;
    // Above every other pop-up.
    static constexpr int32_t kDrawOrder = 100000;

    gaControllerLostPopup();
    ~gaControllerLostPopup() override;
    gaControllerLostPopup(const gaControllerLostPopup&) = delete;
    gaControllerLostPopup& operator=(const gaControllerLostPopup&) = delete;

    void createUI() override;
    void destroyUI() override;
    void update() override;
    bool isShowing() const override { return showing != 0; }
    void show(int32_t pad);
    void hide();

    elSSP<elUIScreen> screen;
    int32_t showing = 0;
    int32_t shownPad = -1;
    bool armed[kPads] = {false, false, false, false};
    std::string titleKey = "GEN_ControllerLostTitle";
    std::string messageKey = "GEN_CONT_10";
    elSSP<gaUIPopUpGrid> box;
    elVec2 boxSize{540.0f, 175.0f};
    elVec2 boxScale{1.0f, 1.0f};
    elSSP<elUIItemText> titleItem;
    elSSP<elUIItemText> messageItem;
    bool savedViewEnabled = true;
    uint32_t savedViewFlags = 0;
    // Kept as is: a game started without player 0's pad never shows the pop-up.
    bool padAtStart = false;
    // Kept for screens that name an unknown controller; the watcher does not use them.
    std::string popupTitleKey = "GEN_ControllerPopupTitle";
    std::string unknownTitleKey = "GEN_ControllerUnknownTitle";
    std::string unknownMessageKey = "GEN_ControllerUnknownMsg";
};
