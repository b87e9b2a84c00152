// The option items of the pause options' four pages: what each shows, where its
// value is read from and stored, and what a change does.
#include <algorithm>
#include <cstdio>

#include "engine/audio/audiomanager.h"
#include "engine/core/files/savedevice.h"
#include "engine/core/singleton.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/ui/localisedformat.h"
#include "engine/ui/uifont.h"
#include "engine/ui/uiitemselect.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "engine/ui/uiscreen.h"
#include "game/audio/audiomanager.h"
#include "game/effects/fxmanager.h"
#include "game/base/game.h"
#include "game/input/inputmanager.h"
#include "game/menus/pause/pauseoptionsmenu.h"
#include "game/race/racelevel.h"
#include "game/save/savegame.h"

using namespace gaPauseScreen;

namespace {

// Font indices passed through to the item constructors: selectors and entries use one, the layout
// labels the other.
constexpr int32_t kOptionFont = 5;
constexpr int32_t kLabelFont = 6;
// The volume bars use a layer ten above the selectors.
constexpr int32_t kSelectDrawOrder = 200;
constexpr int32_t kBarDrawOrder = 210;
constexpr int32_t kBarSprite = 332;
// Sprite ids of each selector's frame and its two arrows, passed to every elUIItemSelect made
// here.
constexpr int32_t kFrameSprite = 218, kLeftArrowSprite = 143, kRightArrowSprite = 144;
// Wrap width of each layout label.
constexpr float kLayoutLabelWrap = 400.0f;
// The graphics page's rows are wider than the other pages' by their values'
// room: "Full screen" stands on one line between its arrows.
constexpr float kGraphicsRowWidth = 755.0f;
// fillModeList drops any mode narrower than 1280 or lower than 720.
constexpr uint32_t kMinModeWidth = 1280, kMinModeHeight = 720;
// Count of shadow entries; device scales 1..4 map to selector indexes 0..3.
constexpr int32_t kMaxShadowScale = 4;
constexpr float kVolumeFadeSeconds = 0.25f;
// Group arguments that applyVolumeOptions passes to fadeGroups for effects and voice.
constexpr uint32_t kEffectsGroups = 1, kVoiceGroups = 8;

// Indexed by LayoutLabel::label; two entries share steerLabel and two share trickLabel, so those
// pairs show the same text.
const char* const kLayoutLabelKeys[gaPauseOptionsMenu::kLayoutLabels] = {
    "accelerateLabel", "brakeLabel", "changeCamLabel", "pauseLabel", "resetLabel", "driftLabel",
    "steerLabel", "steerLabel", "leanControlLabel", "trickLabel", "trickLabel", "actionLabel"};

// x and y are offsets from the screen centre; the alignments are passed to the text item
// unchanged.
struct LayoutLabel {
    int32_t label;
    float x, y;
    int32_t hAlign, vAlign;
};
// The labels of layout pictures 1 and 2; row 10 of layout 1 lies off the screen.
const LayoutLabel kLayoutLabelRows[2][gaPauseOptionsMenu::kLayoutLabels] = {
    {{0, 140, -182, 1, 2}, {1, -178, -182, 1, 2}, {2, -190, -175, 2, 0}, {3, 5, 115, 1, 0},
     {4, -230, 30, 2, 0}, {5, -10, -140, 1, 2}, {6, -208, -95, 2, 2}, {7, -70, 180, 1, 0},
     {8, 230, 82, 0, 0}, {9, 200, -78, 0, 1}, {10, 9999, 9999, 0, 1}, {11, 220, 10, 0, 0}},
    {{0, -10, -140, 1, 2}, {1, -178, -182, 1, 2}, {2, 200, -78, 0, 1}, {3, 5, 115, 1, 0},
     {4, -230, 30, 2, 0}, {5, 140, -182, 1, 2}, {6, -208, -95, 2, 2}, {7, -70, 180, 1, 0},
     {8, 230, 82, 0, 0}, {9, -190, -175, 2, 0}, {10, 200, -150, 0, 0}, {11, 220, 10, 0, 0}},
};

// Every read and store of a profile setting goes through this; null without a save game, and
// callers then use defaults or skip the store.
gaSaveGameChunkSettings* profileSettings() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->settings : nullptr;
}

// Null without a graphics device or a PC interface; buildOptions then makes no graphics rows and
// updateGraphicsPage does nothing.
elGraphicsDevicePC* devicePC() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics ? graphics->getPCInterface() : nullptr;
}

// The selector is added to the screen and then hidden with its arrows off; the caller adds the
// options, and showItems shows it with its page.
elSSP<elUIItemSelect> makeSelect(elUIScreen& screen, float x, float y, float width, float labelWidth, int32_t id,
                                 int32_t capacity, const char* labelKey) {
    elSSP<elUIItemSelect> select(new elUIItemSelect(id, x, y, width, capacity, true, labelWidth, kFrameSprite,
                                                    kLeftArrowSprite, kRightArrowSprite, false, kOptionFont));
    select->layer = kSelectDrawOrder;
    select->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    if (labelKey) select->setLabelKey(labelKey);
    select->setArrowsVisible(false);
    screen.addItem(elSSP<elUIItem>(select.get()));
    select->setVisible(false);
    return select;
}

// Shows a stored value on a selector, held to its list.
void showValue(elUIItemSelect* select, int32_t value) {
    // An empty list shows index 0; otherwise the value is held to the list: with 4 options, 7
    // shows index 3 and -2 shows index 0.
    if (!select) return;
    const int32_t last = int32_t(select->options.size()) - 1;
    select->index = last < 0 ? 0 : std::clamp(value, 0, last);
    select->updateOptionText();
}

// Unlike the selectors, an entry is left visible when made.
elSSP<elUIItemText> makeEntry(elUIScreen& screen, const char* key, float x, float y, int32_t id) {
    elSSP<elUIItemText> item =
        elUIItemText::create(text(key), x, y, kOptionFont, kTextAlignCentre, kTextVAlignMiddle, kWrapWidth, -1.0f);
    item->id = id;
    // A text item is made for no player; the entry must be reachable by every pad.
    item->playerMask = 0xFFFFFFFFu;
    item->flags |= elUIItem::kFocusable | elUIItem::kSelectable;
    screen.addItem(elSSP<elUIItem>(item.get()));
    item->setVisible(true);
    return item;
}

// The pointer is always reset, so a later call on the same member does nothing and the destroy
// functions can run more than once.
template <typename T>
void removeItem(elUIScreen* screen, elSSP<T>& item) {
    if (screen && item) screen->removeItem(elSSP<elUIItem>(item.get()));
    item.reset();
}

// Stores a byte of the profile and marks it changed when it differs.
void store(gaSaveGameChunkSettings& s, uint8_t& field, int32_t value) {
    // The dirty flag is raised only on a real change, so picking the stored value again marks
    // nothing.
    const uint8_t v = uint8_t(value);
    if (field == v) return;
    field = v;
    s.dirty = 1;
}

}  // namespace

// Keeps the first mode found for each size, with that mode's refresh rate: a 1920x1080 mode listed
// at two rates appears once, with the earlier rate.
void gaPauseOptionsMenu::fillModeList() {
    modeList.clear();
    elGraphicsDevicePC* pc = devicePC();
    if (!pc) return;
    const uint32_t count = pc->getDisplayModeCount();
    modeList.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        const DisplayMode* mode = pc->getDisplayMode(i);
        if (!mode || mode->width < kMinModeWidth || mode->height < kMinModeHeight) continue;
        const bool seen = std::any_of(modeList.begin(), modeList.end(), [&](const DisplayMode& m) {
            return m.width == mode->width && m.height == mode->height;
        });
        if (!seen) modeList.push_back(*mode);
    }
}

// Pictures and labels are all made hidden; each label sits at the centre plus its row's offset, so
// with a 1280x720 UI an offset of (140, -182) places it at (780, 178). refreshLayoutPicture later
// shows them by those positions.
void gaPauseOptionsMenu::buildControllerLayout() {
    const float W = uiWidth, H = uiHeight;
    controllerPicture = makePicture(controllerSheetPath, "controller_layout", W / 2, H / 2, 50);
    controllerPicture->shown = 0;
    controllerPicture->setVisible(false);
    for (int32_t i = 0; i < 2; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "layout_%d", int(i + 1));
        layoutPictures[i] = makePicture(layoutLinesSheetPath, name, W / 2, H / 2, 51);
        layoutPictures[i]->shown = 0;
        layoutPictures[i]->setVisible(false);
        for (int32_t k = 0; k < kLayoutLabels; ++k) {
            const LayoutLabel& row = kLayoutLabelRows[i][k];
            elSSP<elUIItemText> label =
                elUIItemText::create(text(kLayoutLabelKeys[row.label]), W / 2 + row.x, H / 2 + row.y, kLabelFont,
                                     row.hAlign, row.vAlign, kLayoutLabelWrap, -1.0f);
            label->setColour(kNormalColour);
            label->layer = 50;
            // The labels are never focusable or selectable, so navigation passes over them.
            label->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
            if (screen) screen->addItem(elSSP<elUIItem>(label.get()));
            label->setVisible(false);
            layoutLabels[i][k] = label;
        }
    }
}

// shownLayout goes back to -1 so the next refreshLayoutPicture shows a picture even if the index
// has not changed.
void gaPauseOptionsMenu::destroyControllerLayout() {
    removePicture(controllerPicture);
    for (int32_t i = 0; i < 2; ++i) {
        removePicture(layoutPictures[i]);
        for (elSSP<elUIItemText>& label : layoutLabels[i]) removeItem(screen.get(), label);
    }
    shownLayout = -1;
}

// Needs the screen; without profile settings the selectors show index 0 and the volumes level 10.
// The graphics rows and the save-failure text exist only with a PC graphics device, and the pages
// that use them skip null members.
void gaPauseOptionsMenu::buildOptions() {
    if (!screen) return;
    elUIScreen& s = *screen;
    const float W = uiWidth, H = uiHeight, sx = uiScaleX;
    gaSaveGameChunkSettings* settings = profileSettings();

    // No label key: the two options are genControllerConfigLabel formatted with 1 and with 2.
    layoutSelect = makeSelect(s, W / 2 - 200 * sx, 0.125f * H, 1012.5f * sx, 420 * sx, kLayoutId, 2, nullptr);
    for (int32_t i = 1; i <= 2; ++i)
        layoutSelect->addOption(formatLocalised(text("genControllerConfigLabel"), {i}).c_str());
    showValue(layoutSelect.get(), settings ? settings->controllerConfig : 0);
    redefineKeysItem = makeEntry(s, "redefineKeysOption", W / 2, 0.9f * H, kRedefineKeysId);

    unitsSelect = makeSelect(s, W / 2, 0.375f * H, 675 * sx, 420 * sx, kUnitsId, 2, "gameUnitsOption");
    unitsSelect->addOptionKey("imperialUnitsOption");
    // Kept as spelled: the string tables use this key.
    unitsSelect->addOptionKey("metricUntisOption");
    // Index 0 is imperial: a nonzero stored flag shows 0, zero shows 1; applyDisplayOptions maps
    // it back the same way.
    showValue(unitsSelect.get(), settings && !settings->imperialUnits ? 1 : 0);
    subtitlesSelect = makeSelect(s, W / 2, 0.475f * H, 675 * sx, 420 * sx, kSubtitlesId, 2, "subtitlesOption");
    subtitlesSelect->addOptionKey("offTitle");
    subtitlesSelect->addOptionKey("onTitle");
    showValue(subtitlesSelect.get(), settings && settings->subtitlesEnabled ? 1 : 0);
    graphicsItem = makeEntry(s, "graphicsOption", W / 2, 0.575f * H, kGraphicsEntryId);

    const char* const volumeLabels[3] = {"musicTitle", "sfxTitle", "voTitle"};
    const int32_t volumeIds[3] = {kMusicId, kEffectsId, kVoiceId};
    const int32_t levels[3] = {settings ? settings->musicVolume : 10, settings ? settings->effectsVolume : 10,
                               settings ? settings->voiceVolume : 10};
    for (int32_t v = 0; v < 3; ++v) {
        // Rows stand a tenth of the height apart from 0.375: with H = 720 they are at 270, 342 and
        // 414.
        volumeSelects[v] = makeSelect(s, W / 2, (0.375f + 0.1f * float(v)) * H, 675 * sx, 420 * sx, volumeIds[v],
                                      kLevels, volumeLabels[v]);
        volumeSelects[v]->addOptionKey("offTitle");
        // Only the first option has text; the other levels show no words, and showVolumeBars draws
        // the level as bars instead.
        for (int32_t k = 1; k < kLevels; ++k) volumeSelects[v]->addOption("");
        // A stored level past the selector shows held to 0..10.
        showValue(volumeSelects[v].get(), levels[v]);
        elUIManager* ui = elUIManager::instance();
        for (int32_t b = 0; b < kVolumeBars; ++b) {
            // Without a UI manager a plain 8 by 16 item is made instead of the sprite.
            elSSP<elUIItem> bar = ui ? ui->createSprite(elVec2(0, 0), kBarSprite, 0, -1)
                                     : elSSP<elUIItem>(new elUIItem(-1, kUIItemPlain, 0, 0, 8, 16));
            bar->layer = kBarDrawOrder;
            bar->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
            // The first row's bars start in the highlight colour; updateHighlights recolours all
            // bars by the selected row.
            bar->setColour(v == 0 ? kHighlightColour : kNormalColour);
            s.addItem(bar);
            bar->setVisible(false);
            volumeBars[v][b] = bar;
        }
    }
    // Runs after all three selectors exist, since each bar's place is derived from its selector's
    // position.
    layoutVolumeBars();

    if (elGraphicsDevicePC* pc = devicePC()) {
        // The capacity is the device's full mode count, while the options come from the filtered
        // modeList.
        resolutionSelect = makeSelect(s, W / 2, 0.25f * H, kGraphicsRowWidth * sx, 420 * sx, kResolutionId,
                                      int32_t(pc->getDisplayModeCount()), "ResolutionMessage");
        elGraphicsDevicePC::DisplaySettings current;
        bool fullScreen = false, displayFlag = false;
        pc->getDisplaySettings(current, fullScreen, displayFlag);
        // Stays 0 when the current size is not in modeList, so the first listed mode is shown.
        int32_t currentIndex = 0;
        for (size_t i = 0; i < modeList.size(); ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "%ux%u", modeList[i].width, modeList[i].height);
            resolutionSelect->addOption(name);
            if (modeList[i].width == current.width && modeList[i].height == current.height) currentIndex = int32_t(i);
        }
        showValue(resolutionSelect.get(), currentIndex);

        displayModeSelect = makeSelect(s, W / 2, 0.35f * H, kGraphicsRowWidth * sx, 420 * sx, kDisplayModeId, 2, "DisplayModeTitle");
        displayModeSelect->addOptionKey("FullscreenMessage");
        displayModeSelect->addOptionKey("WindowedMessage");
        // Index 0 is full screen and 1 windowed; updateGraphicsPage reads the same mapping.
        showValue(displayModeSelect.get(), fullScreen ? 0 : 1);

        halfSpeedSelect = makeSelect(s, W / 2, 0.45f * H, kGraphicsRowWidth * sx, 420 * sx, kHalfSpeedId, 2, "HalfSpeedMessage");
        halfSpeedSelect->addOptionKey("onTitle");
        halfSpeedSelect->addOptionKey("offTitle");
        // Index 0 means on, the reverse of the subtitles selector.
        showValue(halfSpeedSelect.get(), pc->getHalfSpeedOption() ? 0 : 1);

        shadowSelect = makeSelect(s, W / 2, 0.55f * H, kGraphicsRowWidth * sx, 420 * sx, kShadowId, kMaxShadowScale,
                                  "ShadowScaleMessage");
        for (const char* key : {"ShadowScaleText1", "ShadowScaleText2", "ShadowScaleText3", "ShadowScaleText4"})
            shadowSelect->addOptionKey(key);
        // The device's scale index is the scale itself; 0 reads back as the first value.
        const int32_t scale = pc->getShadowScaleIndex();
        showValue(shadowSelect.get(), scale >= 1 && scale <= kMaxShadowScale ? scale - 1 : 0);

        // The anisotropy range: ask the device's largest level without applying it.
        uint32_t level = pc->getMaxAnisotropy();
        // Asking for the largest possible level without applying it lets the device report its own
        // maximum; the earlier level is then put back.
        pc->setMaxAnisotropy(uint32_t(-1), false);
        const uint32_t largest = pc->getMaxAnisotropy();
        pc->setMaxAnisotropy(level, false);
        // Held to 1..largest so the shown index is never negative: a level of 8 with a largest of
        // 4 shows index 3.
        level = std::max<uint32_t>(1, std::min(level, largest));
        // A device with fewer than two levels gets no selector, and every later use of
        // anisotropySelect skips it.
        if (largest >= 2) {
            anisotropySelect = makeSelect(s, W / 2, 0.65f * H, kGraphicsRowWidth * sx, 420 * sx, kAnisotropyId, int32_t(largest),
                                          "AnisotropicMessage");
            for (uint32_t l = 1; l <= largest; ++l) {
                char name[16];
                std::snprintf(name, sizeof name, "%u", l);
                anisotropySelect->addOption(name);
            }
            showValue(anisotropySelect.get(), int32_t(level) - 1);
        }
        // The save messages' own text, below the last selector.
        saveFailedText = elUIItemText::create(text("NAND_08"), W / 2, 0.75f * H, kOptionFont, kTextAlignCentre,
                                              kTextVAlignMiddle, kWrapWidth, -1.0f);
        saveFailedText->flags &= uint8_t(~(elUIItem::kFocusable | elUIItem::kSelectable));
        saveFailedText->setColour(kNormalColour);
        s.addItem(elSSP<elUIItem>(saveFailedText.get()));
        saveFailedText->setVisible(false);
    }
    // Bars are shown only on the audio page and only up to each row's level.
    showVolumeBars();
}

// Each member is reset even when there is no screen to remove it from.
void gaPauseOptionsMenu::destroyOptions() {
    elUIScreen* s = screen.get();
    removeItem(s, layoutSelect);
    removeItem(s, redefineKeysItem);
    removeItem(s, unitsSelect);
    removeItem(s, subtitlesSelect);
    removeItem(s, graphicsItem);
    for (int32_t v = 0; v < 3; ++v) {
        removeItem(s, volumeSelects[v]);
        for (elSSP<elUIItem>& bar : volumeBars[v]) removeItem(s, bar);
    }
    removeItem(s, resolutionSelect);
    removeItem(s, displayModeSelect);
    removeItem(s, halfSpeedSelect);
    removeItem(s, shadowSelect);
    removeItem(s, anisotropySelect);
    removeItem(s, saveFailedText);
}

// Hiding the controls page also hides both layout pictures and their labels and clears
// shownLayout, so the next visit draws the layout again.
void gaPauseOptionsMenu::showItems(int32_t page, bool shown) {
    auto showSelect = [&](const elSSP<elUIItemSelect>& select) {
        if (!select) return;
        select->setVisible(shown);
        select->setArrowsVisible(shown);
    };
    switch (page) {
    case kControls:
        showSelect(layoutSelect);
        if (redefineKeysItem) redefineKeysItem->setVisible(shown);
        if (controllerPicture) {
            controllerPicture->shown = shown ? 1 : 0;
            controllerPicture->setVisible(shown);
        }
        if (!shown) {
            for (int32_t i = 0; i < 2; ++i) {
                if (layoutPictures[i]) {
                    layoutPictures[i]->shown = 0;
                    layoutPictures[i]->setVisible(false);
                }
                for (elSSP<elUIItemText>& label : layoutLabels[i])
                    if (label) label->setVisible(false);
            }
            shownLayout = -1;
        }
        break;
    case kDisplay:
        showSelect(unitsSelect);
        showSelect(subtitlesSelect);
        if (graphicsItem) graphicsItem->setVisible(shown);
        break;
    case kAudio:
        for (const elSSP<elUIItemSelect>& select : volumeSelects) showSelect(select);
        break;
    case kGraphics:
        for (const elSSP<elUIItemSelect>* select :
             {&resolutionSelect, &displayModeSelect, &halfSpeedSelect, &shadowSelect, &anisotropySelect})
            showSelect(*select);
        // A failure is told after the confirm that met it, not on a later visit.
        if (saveFailedText) saveFailedText->setVisible(false);
        break;
    default:
        break;
    }
}

// The layout goes both to the profile and to the running input manager's control scheme.
void gaPauseOptionsMenu::storeLayout() {
    if (!layoutSelect) return;
    const int32_t value = layoutSelect->index;
    if (gaSaveGameChunkSettings* s = profileSettings()) store(*s, s->controllerConfig, value);
    if (gaLevelInputManager) gaLevelInputManager->controlScheme = value;
}

// Does nothing while the selector's index equals shownLayout, so it can run every frame.
void gaPauseOptionsMenu::refreshLayoutPicture() {
    if (!layoutSelect || layoutSelect->index == shownLayout) return;
    const int32_t value = layoutSelect->index;
    // A label is shown only for the selected layout and only when its position lies inside the UI
    // screen.
    for (int32_t i = 0; i < 2; ++i) {
        const bool on = i == value;
        if (layoutPictures[i]) {
            layoutPictures[i]->shown = on ? 1 : 0;
            layoutPictures[i]->setVisible(on);
        }
        // A label the layout places off the screen (layout 1's second trick)
        // stays hidden rather than drawn where nobody sees it.
        const elVec2 screenSize = getUIScreenSize();
        for (elSSP<elUIItemText>& label : layoutLabels[i])
            if (label)
                label->setVisible(on && label->position.x >= 0.0f && label->position.x <= screenSize.x &&
                                  label->position.y >= 0.0f && label->position.y <= screenSize.y);
    }
    shownLayout = value;
}

// Index 0 of units stores imperial as 1; any nonzero subtitles index stores enabled.
void gaPauseOptionsMenu::applyDisplayOptions() {
    gaSaveGameChunkSettings* s = profileSettings();
    if (!s) return;
    if (unitsSelect) store(*s, s->imperialUnits, unitsSelect->index == 0 ? 1 : 0);
    if (subtitlesSelect) store(*s, s->subtitlesEnabled, subtitlesSelect->index != 0 ? 1 : 0);
}

// Each row's left edge is its position less its anchor offset, and bar b stands at left + (W/2 -
// 160*sx) + 15*sx*b: with W = 1280, sx = 1 and left = 300, bar 0 is at 780 and bar 3 at 825.
void gaPauseOptionsMenu::layoutVolumeBars() {
    for (int32_t v = 0; v < 3; ++v) {
        const elUIItemSelect* select = volumeSelects[v].get();
        if (!select) continue;
        const float left = select->position.x - select->getAnchorOffset().x;
        for (int32_t b = 0; b < kVolumeBars; ++b)
            if (volumeBars[v][b])
                volumeBars[v][b]->setPosition(
                    elVec2(left + (uiWidth / 2 - 160 * uiScaleX) + float(b) * 15 * uiScaleX, select->position.y));
    }
}

// A row shows as many bars as its index: level 4 shows bars 0 to 3, and level 0, shown as off,
// shows none.
void gaPauseOptionsMenu::showVolumeBars() {
    for (int32_t v = 0; v < 3; ++v) {
        const int32_t value = volumeSelects[v] ? volumeSelects[v]->index : 0;
        for (int32_t b = 0; b < kVolumeBars; ++b)
            if (volumeBars[v][b]) volumeBars[v][b]->setVisible(currentPage == kAudio && b < value);
    }
}

// Effects, then voice, then music are each stored only when the selector exists and its index
// differs from the profile; the scales are recomputed before any fade or refresh uses them.
void gaPauseOptionsMenu::applyVolumeOptions() {
    showVolumeBars();
    gaSaveGameChunkSettings* s = profileSettings();
    if (!s) return;
    gaAudioManager* audio = gaAudioManager::instance();
    elAudioManager* engine = elAudioManager::instance();
    auto level = [](const elSSP<elUIItemSelect>& select) { return select ? select->index : 0; };

    // A stored level past 0..10 is shown held; a change stores the shown level.
    const int32_t effects = level(volumeSelects[1]);
    if (volumeSelects[1] && effects != s->effectsVolume) {
        store(*s, s->effectsVolume, effects);
        s->updateVolumeScales();
        if (engine) engine->fadeGroups(kEffectsGroups, s->effectsVolumeScale, kVolumeFadeSeconds);
        if (audio) audio->refreshVolumes();
    }
    const int32_t voice = level(volumeSelects[2]);
    if (volumeSelects[2] && voice != s->voiceVolume) {
        store(*s, s->voiceVolume, voice);
        s->updateVolumeScales();
        if (engine) engine->fadeGroups(kVoiceGroups, s->voiceVolumeScale, kVolumeFadeSeconds);
        if (audio) audio->refreshVolumes();
    }
    const int32_t music = level(volumeSelects[0]);
    if (volumeSelects[0] && music != s->musicVolume) {
        const int32_t old = s->musicVolume;
        store(*s, s->musicVolume, music);
        s->updateVolumeScales();
        // Without an audio manager the music level is still stored, but nothing is refreshed or
        // faded.
        if (!audio) return;
        // Whether music was audible is read before the refresh; the fader is taken to silence only
        // when the level goes from nonzero to 0 with music present but not audible then.
        const bool playing = audio->music && audio->musicStarted && audio->musicVolume > 0.0f;
        audio->refreshVolumes();
        if (old != 0 && !playing && music == 0 && audio->music) audio->faderA.fadeTo(0.0f, kVolumeFadeSeconds);
    }
}

// An item counts as on when its id is the selected id or the id of the parent of the screen's
// selected item, so a selector stays highlighted while a child of it is selected.
void gaPauseOptionsMenu::updateHighlights(int32_t selectedId) {
    int32_t parentId = -1;
    if (screen)
        if (elSSP<elUIItem> selected = screen->getSelectedItem(); selected && selected->parent)
            parentId = selected->parent->id;
    const auto isOn = [&](int32_t id) { return id == selectedId || id == parentId; };
    const auto colourSelect = [&](const elSSP<elUIItemSelect>& select) {
        if (!select) return;
        const elColour& c = isOn(select->id) ? kHighlightColour : kNormalColour;
        select->setColour(c);
        select->setValueColour(c);
    };
    const auto colourEntry = [&](const elSSP<elUIItemText>& item) {
        if (item) item->setColour(isOn(item->id) ? kHighlightColour : kNormalColour);
    };
    switch (currentPage) {
    case kControls:
        colourSelect(layoutSelect);
        colourEntry(redefineKeysItem);
        break;
    case kDisplay:
        colourSelect(unitsSelect);
        colourSelect(subtitlesSelect);
        colourEntry(graphicsItem);
        break;
    case kAudio:
        for (int32_t v = 0; v < 3; ++v) {
            colourSelect(volumeSelects[v]);
            // Each row's bars take the same colour as their selector.
            const bool on = volumeSelects[v] && isOn(volumeSelects[v]->id);
            for (elSSP<elUIItem>& bar : volumeBars[v])
                if (bar) bar->setColour(on ? kHighlightColour : kNormalColour);
        }
        break;
    case kGraphics:
        for (const elSSP<elUIItemSelect>* select :
             {&resolutionSelect, &displayModeSelect, &halfSpeedSelect, &shadowSelect, &anisotropySelect})
            colourSelect(*select);
        break;
    default:
        break;
    }
}

// The shadow scale, half speed and anisotropy go to the device first, then a changed mode is
// applied, then the display settings are written.
void gaPauseOptionsMenu::updateGraphicsPage() {
    elGraphicsDevicePC* pc = devicePC();
    if (!pc) return;
    const bool fullScreen = displayModeSelect && displayModeSelect->index == 0;
    const bool halfSpeed = halfSpeedSelect && halfSpeedSelect->index == 0;
    const int32_t shadowScale = (shadowSelect ? shadowSelect->index : 0) + 1;

    // When the device refuses the scale, the selector shows the device's current scale again if it
    // lies in 1..4; otherwise the selection stays.
    if (!pc->setShadowScaleIndex(shadowScale)) {
        const int32_t scale = pc->getShadowScaleIndex();
        if (shadowSelect && scale >= 1 && scale <= kMaxShadowScale) showValue(shadowSelect.get(), scale - 1);
    }
    // Kept as is: half speed is stored here and reaches the device with the anisotropy.
    pc->setHalfSpeedOption(halfSpeed, false);
    // Index 0 is level 1, so the stored level is the index plus one; true applies it now.
    if (anisotropySelect) pc->setMaxAnisotropy(uint32_t(anisotropySelect->index + 1), true);

    // Without a mode of at least 1280 x 720 there is no mode to switch to.
    const int32_t index = resolutionSelect ? resolutionSelect->index : -1;
    if (index >= 0 && size_t(index) < modeList.size()) {
        const DisplayMode& mode = modeList[size_t(index)];
        elGraphicsDevicePC::DisplaySettings current;
        bool currentFull = false, displayFlag = false;
        pc->getDisplaySettings(current, currentFull, displayFlag);
        // A mode change is made only when the size or the full-screen choice differs from the
        // current settings; the mode's reserved field is passed as the multisample count.
        if (current.width != mode.width || current.height != mode.height || currentFull != fullScreen) {
            elGraphicsDevicePC::DisplaySettings wanted;
            wanted.width = mode.width;
            wanted.height = mode.height;
            wanted.refreshRate = mode.refreshRate;
            wanted.multisampleCount = mode.reserved;
            // Kept as is: a mode change always stores display flag 1.
            if (pc->applyDisplaySettings(wanted, fullScreen, true)) {
                // After a successful change the views and overlays are laid out for the new
                // window, then every item is destroyed, the UI size read again and everything
                // rebuilt, returning to the graphics page.
                uint32_t width = 0, height = 0;
                pc->getWindowSize(width, height);
                if (gaGame* game = gaGame::instance()) game->layoutViews(int32_t(width), int32_t(height));
                if (gaFxManager* fx = gaFxManager::instance()) fx->layoutOverlays();
                // Every item is built again for the new screen size.
                destroyControllerLayout();
                for (elSSP<elUIItemText>& tab : tabs) removeItem(screen.get(), tab);
                releasePrompt(screen.get(), selectPrompt);
                releasePrompt(screen.get(), backPrompt);
                destroyOptions();
                const elVec2 size = getUIScreenSize();
                uiWidth = size.x;
                uiHeight = size.y;
                buildControllerLayout();
                buildPromptBar();
                buildTabs();
                buildOptions();
                setPage(kGraphics, true);
            } else {
                // When the change fails the selector goes back to the entry for the current size;
                // if that size is not listed the selection stays.
                for (size_t i = 0; i < modeList.size(); ++i)
                    if (modeList[i].width == current.width && modeList[i].height == current.height)
                        showValue(resolutionSelect.get(), int32_t(i));
            }
        }
    }
    // Without a display device no file is written, and none has failed.
    if (!pc->hasDisplayDevice()) {
        if (saveFailedText) saveFailedText->setVisible(false);
        std::fprintf(stderr, "pelmar: no display device: the display settings are not written\n");
        return;
    }
    // The player's choice is kept only when the file is written: say so when not.
    const bool saved = pc->saveDisplaySettings();
    if (saveFailedText) saveFailedText->setVisible(!saved);
    if (!saved) {
        elSaveDevice* device = elSingleton<elSaveDevice>::instance();
        elSaveDevicePC* devicePc = device ? device->getPCInterface() : nullptr;
        // An empty reason, when there is no PC save interface or it reports none, gives the
        // message without a reason.
        const char* why = devicePc ? devicePc->getLastFailure() : "";
        if (why && *why)
            std::fprintf(stderr, "pelmar: the display settings could not be written: %s\n", why);
        else
            std::fprintf(stderr, "pelmar: the display settings could not be written\n");
    }
}
