// gaArchiveGallery: the archives' grid of 17 unlockable images (ten pictures,
// seven clips), each locked or open through the unlock manager. The tiles pop
// in three at a time in a random order; an open tile opens a full-screen viewer
// in which the player pans and zooms the image, and viewing an entry marks its
// unlock as seen.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/ui/uiscreen.h"
#include "engine/visual/visual2d.h"
#include "game/hub/archives/archivesubmenu.h"
#include "game/ui/visualcontroller.h"

class gaArchiveGallery : public gaArchiveSubMenu {
public:
    enum State : int32_t { kIdle = 0, kRevealing = 1, kClosing = 2, kOpeningViewer = 3, kClosingViewer = 4 };
    static constexpr int32_t kOption = 0;
    static constexpr int32_t kEntries = 17;
    static constexpr int32_t kPictures = 10;
    static constexpr int32_t kRevealSlots = 3;
    static constexpr int32_t kColumns = 6;
    // UI sprite table rows: the badge, the locked picture and clip, the first
    // picture and clip thumbnails.
    static constexpr int32_t kBadgeSprite = 84;
    static constexpr int32_t kLockedPictureSprite = 85;
    static constexpr int32_t kLockedClipSprite = 96;
    static constexpr int32_t kPictureSprite = 86;
    static constexpr int32_t kClipSprite = 87;
    static constexpr float kRevealSeconds = 0.075f;
    static constexpr const char* kImageSet = "BE/3DMenus/Archives/Gallery";
    static const char* const kNames[kEntries];

    explicit gaArchiveGallery(gaArchiveMenu* archive);
    ~gaArchiveGallery() override;

    void init() override {}
    void build() override;
    void open() override;
    void update() override;
    void close() override;
    void release() override;
    void shutdown() override {}
    void onConfirm() override;
    void onBack() override;
    bool hasNewContent() override;
    void refreshPrompts() override {}

    // The sprite row and tile id of an entry, locked or not.
    static int32_t spriteRowOf(int32_t index, bool locked);
    static int32_t tileIdOf(int32_t index, bool locked);
    // The controller and mask of entry i's tile.
    uint32_t tileMask(int32_t index) const { return 1u << (maskShift + index); }
    gaVisualController& tileController(int32_t index) { return controllers[maskShift + index < 31 ? 0 : 1]; }
    // One step of the viewer: pan with stick 0, zoom with the two triggers, then
    // keep the image covering the screen.
    void updateViewer();

    gaVisualController controllers[3];
    elSSP<elUIScreen> gridScreen;
    elSSP<elVisual2d> focusFrame;
    elSSP<elUIItem> tiles[kEntries];
    elSSP<elUIItem> badges[kEntries];
    std::vector<int32_t> shuffleQueue;
    std::vector<int32_t> revealSlots;
    elVec2 badgeOffset{0.0f, 0.0f};
    elVec2 badgeOffsetFocused{0.0f, 0.0f};
    elSSP<elVisual2d> viewer;
    elVec2 imageSize{0.0f, 0.0f};
    uint8_t examining = 0;
    int32_t entry = -1;
    int32_t maskShift = 1;

private:
    void updateState();
    bool anyTween() const;
};
