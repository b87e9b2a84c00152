/*
 * Runs the control options list menu: two option rows (vibration, pointer style) above Cancel and
 * Save entries, all sliding sideways in and out. createItems builds the rows from the profile's
 * saved settings and seeds rumbleOn and controlPadStyle from them. choose updates those two flags
 * as row buttons are picked, and gives pad 0 a short sample vibration when vibration turns on.
 * activateItem records whether Save (index 1) was the entry taken. exit writes the flags back into
 * the settings chunk only then, marking it dirty on each real change, and enter must clear that
 * record before the base enter runs.
 */
#include "game/menus/frontend/optionscontrols.h"

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicex360.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "game/base/statemanager.h"
#include "game/menus/common/optionrow.h"
#include "game/menus/frontend/controllermap.h"
#include "game/save/savegame.h"

namespace {
// While this is true, savedRumble reads as off whatever the profile holds.
constexpr bool kRumbleForcedOff = false;

// Null when there is no save game, so every caller checks the result before reading or writing
// settings.
gaSaveGameChunkSettings* profileSettings() {
    gaSaveGame* save = gaSaveGame::instance();
    return save ? &save->settings : nullptr;
}
}  // namespace

gaOptionsControls::gaOptionsControls() : gaMenuList(kStateControlOptions) {
    // Row heights follow the UI's vertical scale; a scale of 1.5 puts the rumble row at 345 and
    // the style row at 465.
    rumbleRowY = 230.0f * elUIScale::y;
    styleRowY = 310.0f * elUIScale::y;
    slideOffset = elVec2(getUIScreenSize().x, 0.0f);
}

gaOptionsControls::~gaOptionsControls() = default;

bool gaOptionsControls::savedRumble() {
    const gaSaveGameChunkSettings* s = profileSettings();
    return !kRumbleForcedOff && s && s->rumbleEnabled;
}

bool gaOptionsControls::rootMoving() const { return screen && screen->root && screen->root->isAnimating(); }

void gaOptionsControls::fillItems(std::vector<gaMenuListItem>& list, gaMenuListSettings& s) {
    // The two entries stand under the rows, centred on the screen as the rows
    // are, and below the pointer-style row's mirror image.
    const float centre = 0.5f * getUIScreenSize().x, y = styleRowY + kEntriesBelowStyleRow * elUIScale::y;
    // The two entries sit at equal distances either side of the centre; on a 1280-wide screen
    // Cancel is at 457.5 and Save at 822.5.
    gaMenuListItem cancel("CancelButtonText", kCancelSpriteEntry, elVec2(centre - kEntryHalfSpacing, y));
    cancel.textOffset = elVec2(-70.0f, 0.0f);
    gaSaveGame* save = gaSaveGame::instance();
    // With saving suspended the entry reads OK instead of Save, yet taking it still commits the
    // choices on exit.
    gaMenuListItem accept(save && save->savingSuspended ? "OkButtonText" : "SaveButtonText", kSaveSpriteEntry,
                          elVec2(centre + kEntryHalfSpacing, y));
    accept.textOffset = elVec2(-70.0f, 0.0f);
    list.push_back(cancel);
    list.push_back(accept);
    // Back leads to the options root, and two items per page keeps both entries on one page.
    s.backTargetId = kStateOptions;
    s.backAllowed = 1;
    s.itemsPerPage = 2;
}

void gaOptionsControls::createItems(elSSP<elUIScreen> s, elSSP<elUIScreen> background) {
    gaMenuList::createItems(s, background);
    if (!screen) return;
    const gaSaveGameChunkSettings* settingsChunk = profileSettings();
    createOptionRow(*screen, kRumbleOn, kRumbleOff, rumbleRowY, "RumblePrefix", savedRumble(), "OnButtonText",
                    "OffButtonText", false, reflectionDefs[0], reflectionDefs[1], reflectionDefs[2]);
    // Without vibration hardware both rumble buttons are dimmed and lose focus and selection, so
    // navigation cannot reach them and choose is not called for them.
    if (!rumbleAvailable)
        for (int32_t id : {int32_t(kRumbleOn), int32_t(kRumbleOff)})
            if (elSSP<elUIItem> item = screen->findItem(id)) {
                item->setAlpha(0.5f);
                item->flags &= static_cast<uint8_t>(~(elUIItem::kFocusable | elUIItem::kSelectable));
            }
    // With no profile the pad style is assumed; the tilt button is the row's chosen one when the
    // pad style is off, hence the negation.
    const bool padStyle = settingsChunk ? settingsChunk->controlPadStyle != 0 : true;
    createOptionRow(*screen, kStyleTilt, kStylePad, styleRowY, "WiiRemoteStyle", !padStyle, "WiiRemoteTilt",
                    "WiiRemoteControlPad", true, reflectionDefs[0], reflectionDefs[1], reflectionDefs[2]);
    // The flags start equal to what the rows show, so Cancel or back leaves the saved settings
    // untouched.
    rumbleOn = savedRumble();
    controlPadStyle = padStyle;
}

void gaOptionsControls::choose(int32_t id) {
    if (!screen) return;
    // selectOptionPair reports whether id belonged to the rumble pair; the row's state is then
    // read back from the sprite row the On button shows.
    if (selectOptionPair(*screen, id, kRumbleOn, kRumbleOff, false, reflectionDefs[1], reflectionDefs[2])) {
        const bool on = shownSpriteRow(screen->findItem(kRumbleOn).get()) == kChosenSpriteRow;
        // Only a change to on vibrates, once, as a sample: a pad that getX360Pad returns vibrates
        // at full strength on both motors for kVibrateSeconds, and any other device uses its own
        // rumble.
        if (on != rumbleOn) {
            rumbleOn = on;
            if (on) {
                elInputManager* input = elInputManager::instance();
                elInputDevice* device = input ? input->getDevice(0) : nullptr;
                if (elInputDeviceX360* pad = device ? device->getX360Pad() : nullptr)
                    pad->vibrate(0xFFFF, 0xFFFF, kVibrateSeconds);
                else if (device)
                    device->rumble();
            }
        }
    }
    if (selectOptionPair(*screen, id, kStyleTilt, kStylePad, true, reflectionDefs[1], reflectionDefs[2]))
        controlPadStyle = shownSpriteRow(screen->findItem(kStyleTilt).get()) != kChosenSpriteRow;
}

// With no screen the id is -1, and choose then returns at once.
void gaOptionsControls::onConfirmWithoutTarget() { choose(screen ? screen->getSelectedItemId() : -1); }

void gaOptionsControls::onOtherInput(int32_t resultId) { choose(resultId); }

void gaOptionsControls::activateItem(int32_t index) {
    // Index 0 is Cancel and 1 is Save, in the order fillItems pushed them; any other index leaves
    // the decision as it was.
    if (index == 0 || index == 1) commitOnExit = index == 1;
    gaMenuList::activateItem(index);
}

void gaOptionsControls::enter(int32_t previousId) {
    // Cleared on each entry so that a Save from an earlier visit does not commit again.
    commitOnExit = false;
    // The entries' and option rows' pictures.
    gaLoadTextureSets({"FE/Common/StandardUI/AcceptButton", "FE/Common/StandardUI/CancelButton", "FE/Options",
                       "FE/Multiplayer", gaControllerMap::kButtonSet});
    fixedUi.begin();
    // The rows slide by the width of the screen they are drawn in.
    slideOffset = elVec2(getUIScreenSize().x, 0.0f);
    gaMenuList::enter(previousId);
}

void gaOptionsControls::exit(int32_t nextId) {
    // Each field is written only when it differs, so the chunk becomes dirty only for a real
    // change.
    if (commitOnExit)
        if (gaSaveGameChunkSettings* s = profileSettings()) {
            const uint8_t rumble = rumbleOn ? 1 : 0, style = controlPadStyle ? 1 : 0;
            if (s->rumbleEnabled != rumble) {
                s->rumbleEnabled = rumble;
                s->dirty = 1;
            }
            if (s->controlPadStyle != style) {
                s->controlPadStyle = style;
                s->dirty = 1;
            }
        }
    gaMenuList::exit(nextId);
    fixedUi.end();
}

void gaOptionsControls::enterItems() {
    gaMenuList::enterItems();
    // Entry uses the offset with the opposite sign from the matching leave (forward leaves by -x,
    // back by +x), so the rows keep moving in the direction the player travels.
    if (screen) screen->groupMoveOn(menuDirectionForward ? slideOffset : elVec2(-slideOffset.x, 0.0f), kSlideSeconds);
}

void gaOptionsControls::leaveItemsForward() {
    gaMenuList::leaveItemsForward();
    if (screen) screen->groupMove(elVec2(-slideOffset.x, 0.0f), kSlideSeconds);
}

void gaOptionsControls::leaveItemsBack() {
    gaMenuList::leaveItemsBack();
    if (screen) screen->groupMove(slideOffset, kSlideSeconds);
}
