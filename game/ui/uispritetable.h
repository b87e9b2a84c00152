// gaUISpriteTable: the 594 sprite definitions of the front-end and HUD sheets,
// by row. The constructor builds them and hands them to the UI manager with
// the UI configuration. The table also keeps the swipe detector of the menus
// that take swipes; the menu-navigation sounds and the ticked-toggle test
// live beside it.
#pragma once

#include <cstdint>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uispritedef.h"
#include "game/base/singleton.h"

class elUIScreen;

// Where the front end's yes and no prompts stand, in UI units (set by build).
extern elVec2 yesButtonPosition;
extern elVec2 noButtonPosition;

class gaUISpriteTable : public gaSingleton<gaUISpriteTable> {
public:
    static constexpr const char* kSingletonName = "gaUISpriteTable";
    static constexpr const char* kConfigScript = "config/ui";
    static constexpr int32_t kRowCount = elUIManager::kSpriteEntryCount;
    // Rows other code names by number.
    enum Row : int32_t {
        kRowEmpty = 0,
        kRowLeftArrow = 1,
        kRowRightArrow = 2,
        kRowLeftArrowSmall = 3,
        kRowRightArrowSmall = 4,
        kRowAcceptButton = 14,
        kRowTickedToggle = 18,
        kRowUntickedToggle = 19,
        kRowBlank = 60,
        kRowArchiveMainButton = 82,
        kRowArchiveSheet = 84,
        kRowPhotoIcons = 86,
        kRowMainButton = 133,
        kRowWideButton = 134,
        kRowTempButtons = 139,
        kRowStartLogo = 186,
        kRowVolumeNotch = 332,
        kRowOptionBarSmall = 431,
        kRowBlankButton = 486,
        // Pad button prompts.
        kRowConfirmButton = 122,
        kRowBackButton = 123,
    };
    // Swipe directions (0 up .. 7 up-left, clockwise); 8 none.
    static constexpr int32_t kNoSwipe = 8;
    // Cursor offset every player's pointer cursor is drawn at.
    static constexpr float kCursorOffsetY = 28.0f;

    gaUISpriteTable();
    // The UI manager lets go of the rows with the table.
    ~gaUISpriteTable();

    // Fills every row, places the yes/no prompts, initialises the UI manager
    // with the configuration and these rows, and loads the menu sounds.
    void build();
    int32_t getSwipeDirection();
    void resetSwipe();

    elUISpriteDef rows[kRowCount];
    uint8_t swipeArmed = 0;
    uint32_t touchCount = 0;
    uint32_t previousTouchCount = 0;
    elVec2 swipeAnchor{0, 0};
    elVec2 touchCentre{0, 0};
};

// false: the UI manager's five menu sounds are set and preloaded; true: all
// five are cleared.
void setMenuNavigationSounds(bool release);
// The item of that id on the screen shows the ticked options toggle (row 18;
// row 0 when the manager holds 18 rows or fewer).
bool isItemShowingCheckSprite(elSSP<elUIScreen> screen, int32_t itemId);
