/*
 * Hub interaction zones: spheres that, when a racing car enters, fade in a three-part prompt (a
 * "press" text, the confirm button as a pad sprite or as key text, and a trailing text). A confirm
 * while inside commits the statistics, may request a hold, fades the screen and marks the zone
 * activated. Each step then waits for the hub's fade to end before opening the zone's menu and
 * resetting. Non-event zones blend an inactive and an active marker model by car 0's distance.
 * Every outside call goes through gaTriggerHub, which falls back to a hub that does nothing.
 */
#include "game/trigger/hub/interactzone.h"

#include <cmath>
#include <cstring>

#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/steptime.h"
#include "game/level/factories/levelviews.h"
#include "game/trigger/hub/hubservices.h"
#include "game/trigger/triggerrace.h"

namespace {

// Every call goes to the installed hub, or to one that does nothing.
gaTriggerHub& hub() {
    // A plain gaTriggerHub uses only the defaults: calls do nothing and queries answer "none".
    static gaTriggerHub none;
    gaTriggerHub* h = gaTriggerHub::instance();
    return h ? *h : none;
}

// Cuts by bytes, keeping the first limit characters.
std::string cut(const std::string& text, size_t limit) { return text.size() > limit ? text.substr(0, limit) : text; }

struct TypeName {
    const char* text;
    int32_t type;
};
// The type values 0 to 4 also index kActiveMarkers.
constexpr TypeName kTypes[] = {
    {"EnvironmentSelect", 0}, {"VehicleSelect", 1}, {"CareerDepartment", 2}, {"TokenExchange", 3},
    {"Archives", 4},          {"LaunchEvent", 5},   {"DriverSelect", 6},     {"GreenDriverBay", 7},
    {"BlueDriverBay", 8},     {"RedDriverBay", 9},  {"YellowDriverBay", 10},
};

// By driver colour: green, blue, yellow, red.
constexpr const char* kEventZoneModels[4] = {"Misc/EventZone/EventZone_G", "Misc/EventZone/EventZone_B",
                                             "Misc/EventZone/EventZone_Y", "Misc/EventZone/EventZone_R"};
// Indexed by driver colour in the order green, blue, yellow, red, the same order as the event-zone
// models; bayColour maps each bay to this order.
constexpr const char* kColourIcons[4] = {"InteractZone_Green", "InteractZone_Blue", "InteractZone_Yellow",
                                         "InteractZone_Red"};
constexpr const char* kColourTracks[4] = {"hub_green", "hub_blue", "hub_yellow", "hub_red"};
constexpr const char* kColourLabels[4] = {"GreenDriverLabel", "BlueDriverLabel", "YellowDriverLabel",
                                          "RedDriverLabel"};
// Indexed by zone type, EnvironmentSelect (0) to Archives (4).
constexpr const char* kActiveMarkers[5] = {
    "Misc/InteractZone/EnvSelectInteractZone_Active", "Misc/InteractZone/GarageInteractZone_Active",
    "Misc/InteractZone/CareerInteractZone_Active", "Misc/InteractZone/TokenEInteractZone_Active",
    "Misc/InteractZone/ArchivesInteractZone_Active"};
constexpr const char* kInactiveMarker = "Misc/InteractZone/InteractZone_InActive";
constexpr const char* kPlainActiveMarker = "Misc/InteractZone/InteractZone_Active";
constexpr const char* kIconSet = "Misc/InteractZone/textures/InteractZones";

int32_t currentColour() {
    gaTriggerRace* race = gaTriggerRace::instance();
    // -1 without a race; isColour then rejects it, so the plain models and icon are used.
    return race ? race->driverColour() : -1;
}

bool isColour(int32_t c) { return c >= 0 && c < 4; }

elSSP<elVisual3d> makeMarker(const char* model, const elMatrix43& at, uint8_t alpha) {
    elSSP<elVisual3d> v(new elVisual3d());
    // A null visual is handed back as is, and the caller's null checks skip it.
    if (!v) return v;
    v->model = elModelResource(model);
    v->transform = at;
    v->alpha = alpha;
    v->markDirty();
    gaLevelViews::showInViews(v.get());
    return v;
}

void dropMarker(elSSP<elVisual3d>& v) {
    if (!v) return;
    // Hidden from the level views first, then the zone lets go of its reference.
    gaLevelViews::hideFromViews(v.get());
    v = elSSP<elVisual3d>();
}

}  // namespace

int32_t gaTriggerInteractZone::typeOf(const char* text) {
    // A null or unlisted text gives kUnknown; the match is exact and case-sensitive.
    if (!text) return kUnknown;
    for (const TypeName& t : kTypes)
        if (std::strcmp(text, t.text) == 0) return t.type;
    return kUnknown;
}

int32_t gaTriggerInteractZone::bayColour(int32_t type) {
    // The colour index of a driver bay, in the kColour tables' order (red is 3, yellow 2); any
    // other type gives -1.
    switch (type) {
        case kGreenDriverBay: return 0;
        case kBlueDriverBay: return 1;
        case kRedDriverBay: return 3;
        case kYellowDriverBay: return 2;
        default: return -1;
    }
}

gaTriggerInteractZone::gaTriggerInteractZone(const char* name, const elMatrix43& transform, int32_t type)
    : gaTriggerBase(kTriggerSphere, name, transform) {
    zoneType = type;
    flags |= gaTriggerFlags::kCullable;
    // The qualified call runs this class's reset; with the prompt texts still empty, present
    // returns early and nothing is created.
    gaTriggerInteractZone::reset();
}

gaTriggerInteractZone::gaTriggerInteractZone(const char* name, const elMatrix43& transform, const char* typeText,
                                             const char* label, const char* event)
    : gaTriggerInteractZone(name, transform, typeOf(typeText)) {
    // The compass marker's radius is the length of the transform's first row.
    if (zoneType == kLaunchEvent) hub().addCompassMarker(position(), transform.row[0].length(), 0);
    registerWithHub(label);
    buildPrompt(cut(hub().localise("ToEnterText"), kPromptTextMax));
    const int32_t colour = currentColour();
    const bool eventZone = zoneType == kLaunchEvent;
    // An event zone gets the driver colour's model as its only marker; other zones also get an
    // active marker that starts at alpha 0 and is blended in by step.
    inactiveMarker = makeMarker(eventZone && isColour(colour) ? kEventZoneModels[colour] : kInactiveMarker,
                                this->transform, 255);
    if (!eventZone) {
        const bool named = zoneType >= kEnvironmentSelect && zoneType <= kArchives;
        activeMarker = makeMarker(named ? kActiveMarkers[zoneType] : kPlainActiveMarker, this->transform, 0);
    }
    makeIcon(eventZone && isColour(colour) ? kColourIcons[colour] : "InteractZone_Icon");
    // A null event gives an empty name.
    eventName = cut(event ? event : "", kPromptTextMax);
}

void gaHubPromptItem::present() {
    elUIManager* ui = elUIManager::instance();
    // An item is either a sprite or text: the other kind is hidden. Nothing is created while the
    // text is empty or the item is hidden; later calls change the texture or text only when it
    // differs.
    if (isSprite) {
        if (item) item->setVisible(false);
        if (!sprite && (text.empty() || !shown)) return;
        if (!sprite) {
            sprite = elSSP<elVisual2d>(new elVisual2d(elTextureResource(kButtonSheet), elTextureResource(text.c_str())));
            sprite->anchor = 3;  // middle left
            sprite->renderOrder = kButtonRenderOrder;
            if (ui && ui->getUIView()) ui->getUIView()->addVisual(sprite.get());
        } else if (!(sprite->texture == elTextureResource(text.c_str()))) {
            sprite->setTexture(elTextureResource(text.c_str()));
        }
        // The sprite is anchored middle-left, so y is moved to the middle of the line's height.
        sprite->setPosition(x, y + height * 0.5f);
        sprite->setAlpha(alpha);
        sprite->shown = shown ? 1 : 0;
        sprite->setVisible(shown);
        return;
    }
    if (sprite) sprite->setVisible(false);
    if (!item && (text.empty() || !shown)) return;
    if (!item) {
        item = elUIItemText::create(text.c_str(), x, y, font, kTextAlignLeft, kTextVAlignTop, kBoxWidth, -1.0f);
        if (ui && ui->getUIView()) ui->getUIView()->addVisual(item->glyphGroup.get());
    } else if (item->text != text) {
        item->setText(text.c_str());
    }
    item->setPosition(elVec2(x, y));
    item->setAlpha(alpha);
    item->setVisible(shown);
}

void gaHubPromptItem::release() {
    elUIManager* ui = elUIManager::instance();
    elViewport* view = ui ? ui->getUIView() : nullptr;
    // Removed from the UI view when one exists, then released.
    if (sprite && view) view->removeVisual(sprite.get());
    sprite.reset();
    if (!item) return;
    if (view) view->removeVisual(item->glyphGroup.get());
    item.reset();
}

gaTriggerInteractZone::~gaTriggerInteractZone() {
    // The prompt is hidden before its parts are released.
    setPromptShown(false);
    for (gaHubPromptItem* part : {&pressText, &buttonItem, &trailingText}) part->release();
    dropMarker(activeMarker);
    dropMarker(inactiveMarker);
    fade.running = false;
}

void gaTriggerInteractZone::registerWithHub(const char* label) {
    // Only when the hub state exists; the location sits 2 units above the zone.
    if (!hub().hubExists()) return;
    hub().registerWithHub(elVec3(0.0f, 2.0f, 0.0f), cut(label ? label : "", kLabelMax), this);
}

void gaTriggerInteractZone::buildPrompt(const std::string& trailing) {
    gaTriggerHub& h = hub();
    // Keyboard mode shows the key's name as text in the key font; otherwise the pad's confirm
    // sprite is used.
    if (h.isKeyboardPromptMode()) {
        buttonItem.text = h.confirmKeyPrompt();
        buttonItem.font = gaHubPromptItem::kKeyFont;
        buttonItem.isSprite = false;
    } else {
        // The pad's confirm button of the button texture set.
        buttonItem.text = "confirm_button";
        buttonItem.isSprite = true;
    }
    pressText.text = cut(h.localise("PressText"), kPromptTextMax);
    trailingText.text = trailing;
    // The prompt is built transparent and hidden; onEnter shows it and fades it in.
    setPromptAlpha(0.0f);
    setPromptShown(false);
    layoutPrompt();
}

void gaTriggerInteractZone::layoutPrompt() {
    gaTriggerHub& h = hub();
    float w = 0.0f, hgt = 0.0f;
    h.screenSize(w, hgt);
    h.measureText(pressText.text, pressText.font, pressText.width, pressText.height);
    h.measureText(trailingText.text, trailingText.font, trailingText.width, trailingText.height);
    if (buttonItem.isSprite) {
        // The sprite stands centred on the texts' first line.
        buttonItem.width = h.buttonWidth();
        buttonItem.height = pressText.height;
    } else {
        h.measureText(buttonItem.text, buttonItem.font, buttonItem.width, buttonItem.height);
    }
    // Centres the three parts with 20-unit gaps at 80% of the screen height. At 1280x720 with
    // widths 100, 32 and 200, y is 576, the total is 372, and the parts start at x 454, 574 and
    // 626.
    const float y = hgt * 0.5f + 0.6f * hgt * 0.5f;
    const float total = pressText.width + buttonItem.width + trailingText.width + 40.0f;
    pressText.x = w * 0.5f - total * 0.5f;
    buttonItem.x = pressText.x + pressText.width + 20.0f;
    trailingText.x = buttonItem.x + buttonItem.width + 20.0f;
    pressText.y = trailingText.y = y;
    // The button part stands centred on the texts' line: the sprite by its
    // middle, the key's text (a smaller font) by its measured box.
    buttonItem.y = buttonItem.isSprite ? y : y + 0.5f * (pressText.height - buttonItem.height);
    for (gaHubPromptItem* part : {&pressText, &buttonItem, &trailingText}) part->present();
}

void gaTriggerInteractZone::setPromptAlpha(float alpha) {
    // All three parts share one alpha, so fadePrompt can read the current value from pressText.
    pressText.alpha = buttonItem.alpha = trailingText.alpha = alpha;
    for (gaHubPromptItem* part : {&pressText, &buttonItem, &trailingText}) part->present();
}

void gaTriggerInteractZone::setPromptShown(bool shown) {
    pressText.shown = buttonItem.shown = trailingText.shown = shown;
    for (gaHubPromptItem* part : {&pressText, &buttonItem, &trailingText}) part->present();
}

void gaTriggerInteractZone::fadePrompt(float to, float seconds) {
    // Starts from the current alpha; a duration of zero or less applies the target at once.
    fade.from = pressText.alpha;
    fade.to = to;
    fade.seconds = seconds;
    fade.elapsed = 0.0f;
    fade.running = true;
    if (seconds <= 0.0f) stepFade(0.0f);
}

void gaTriggerInteractZone::stepFade(float t) {
    if (!fade.running) return;
    fade.elapsed += t;
    if (fade.seconds <= 0.0f || fade.elapsed >= fade.seconds) {
        setPromptAlpha(fade.to);
        fade.running = false;
        return;
    }
    // Linear: fading 0 to 1 over 0.5 s, 0.2 s in, gives 0.4.
    setPromptAlpha(fade.from + (fade.to - fade.from) * (fade.elapsed / fade.seconds));
}

void gaTriggerInteractZone::makeIcon(const char* texture) {
    hasIcon = true;
    groundIcon.textureSet = kIconSet;
    groundIcon.texture = texture;
    groundIcon.position = position();
    groundIcon.size = 4.0f;
    // The heading comes from the z axis: a z axis of (1, 0, 0) gives π/2.
    groundIcon.heading = std::atan2(transform.row[2].x, transform.row[2].z);
}

void gaTriggerInteractZone::reset() {
    // Clears activated and the pending hide delay, hides the prompt and stops any fade.
    gaTriggerBase::reset();
    hideDelay = 0.0f;
    activated = false;
    inside = false;
    setPromptAlpha(0.0f);
    setPromptShown(false);
    promptShown = false;
    pausedHidden = false;
    fade.running = false;
}

void gaTriggerInteractZone::onEnter(int32_t car, const elVec3&) {
    gaTriggerRace* race = gaTriggerRace::instance();
    // Only a racing car prompts, and a bay of the driver colour already in use stays silent.
    if (!race || !race->isRacing(car)) return;
    // Tokens are exchanged elsewhere: this zone never prompts.
    if (zoneType == kTokenExchange) return;
    const int32_t colour = bayColour(zoneType);
    if (colour >= 0 && colour == race->driverColour()) return;
    if (pressAItem) pressAItem->setState(4);
    setPromptShown(true);
    promptShown = true;
    fadePrompt(1.0f, kPromptFade);
    inside = true;
}

void gaTriggerInteractZone::whileInside(int32_t, const elVec3&) {
    // Cancels a pending hide delay and lets step check the button this frame.
    insideThisFrame = true;
    hideDelay = 0.0f;
}

void gaTriggerInteractZone::onExit(int32_t) {
    // Bays hide their prompt after 0.3 s, other zones after 1 s.
    hideDelay = bayColour(zoneType) >= 0 ? 0.3f : 1.0f;
    if (pressAItem) pressAItem->setState(0);
    // The prompt stays for the hide delay, then fades (leaveCountdown); an
    // activated zone's prompt goes at once.
    if (activated) fadePrompt(0.0f, 0.0f);
}

void gaTriggerInteractZone::activate() {
    // Only the first call counts; a launch-event zone does not fade the screen.
    if (activated) return;
    if (zoneType != kLaunchEvent) hub().fadeToBlack(kScreenFade);
    activated = true;
}

void gaTriggerInteractZone::update() { step(stepTimeScaled); }

void gaTriggerInteractZone::step(float t) {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    // Launch-event zones have no active marker and skip the blend. It moves by t per update toward
    // 1 while car 0 is within the range and toward 0 otherwise, so a full switch takes one second
    // of scaled time.
    if (zoneType != kLaunchEvent) {
        bool near = false;
        gaTriggerRace* race = gaTriggerRace::instance();
        elMatrix43 car;
        elVec3 offset, size, velocity;
        if (race && race->carBody(0, car, offset, size, velocity))
            near = (car.translation() - position()).lengthSquared() <= kMarkerRange2;
        markerBlend += near ? t : -t;
        markerBlend = markerBlend < 0.0f ? 0.0f : markerBlend > 1.0f ? 1.0f : markerBlend;
        if (activeMarker) activeMarker->alpha = static_cast<uint8_t>(255.0f * markerBlend);
        if (inactiveMarker) inactiveMarker->alpha = static_cast<uint8_t>(255.0f * (1.0f - markerBlend));
    }
    // While activated, each step polls the hub's fade; openMenu's reset clears activated, so the
    // menu opens once.
    if (activated && hub().fadeFinished()) onFadeDone();
    if (inside && insideThisFrame) buttonCheck();
    leaveCountdown(t);
    stepFade(t);
    // Cleared after every step, so the button is only checked when whileInside has run since the
    // previous step.
    insideThisFrame = false;
}

void gaTriggerInteractZone::leaveCountdown(float t) {
    // Runs only while a delay is pending; when it runs out the car counts as gone and the prompt
    // fades out.
    if (hideDelay <= 0.0f) return;
    hideDelay -= t;
    if (hideDelay > 0.0f) return;
    inside = false;
    fadePrompt(0.0f, kPromptFade);
}

bool gaTriggerInteractZone::buttonCheck() {
    gaTriggerHub& h = hub();
    // No press counts while the confirm pop-up is up.
    if (h.currentState() == kConfirmPopupState) return false;
    // A paused race hides the prompt, and its confirm belongs to the pause
    // menu: a car left standing in the zone (put back there when a menu closed)
    // would otherwise reopen the zone's menu under the pause.
    if (h.racePaused()) return false;
    const bool pressed = h.confirmPressed() || (pressAItem && pressAItem->touched());
    if (!pressed) return false;
    // Statistics are committed before the hold check, unless a hot seat is running.
    if (!h.hotSeatRunning()) h.commitCareerStats();
    // No first local player: the hold step is skipped.
    const int32_t state = h.firstLocalPlayerState();
    // A first local player in states 1 to 6 needs a hold; a refused hold cancels the press.
    if (state >= 1 && state <= 6) {
        if (h.holdRefused()) return false;
        h.requestHold();
    }
    if (zoneType != kLaunchEvent) h.fadeToBlack(kScreenFade);
    activated = true;
    h.playMenuConfirmSound();
    return true;
}

void gaTriggerInteractZone::onFadeDone() { openMenu(); }

// A launch-event zone leaves before the level effects reset, and a type with no menu only resets.
void gaTriggerInteractZone::openMenu() {
    gaTriggerHub& h = hub();
    h.pauseSoundGroups();
    h.hideHuds();
    h.resetPlayersForRace();
    const elVec3 p = position();
    switch (zoneType) {
        case kEnvironmentSelect: h.openEventSelect(p); break;
        case kVehicleSelect: h.openVehicleSelect(); break;
        case kCareerDepartment: h.openCareerDepartment(p); break;
        case kArchives: h.openArchives(p); break;
        case kLaunchEvent:
            h.launchEvent(eventName);
            h.pauseSoundGroups();
            reset();
            return;
        default: break;
    }
    h.resetLevelEffects();
    reset();
}

void gaTriggerInteractZone::refreshPrompt() {
    gaTriggerHub& h = hub();
    // On pause the prompt is hidden once and pausedHidden remembers it; nothing changes until the
    // pause ends.
    if (h.racePaused()) {
        if (!pausedHidden) {
            setPromptShown(false);
            pausedHidden = true;
        }
        return;
    }
    if (!pausedHidden) return;
    // After the pause the key text is fetched again in keyboard mode and laid out, and the prompt
    // reappears only if a car had shown it.
    if (h.isKeyboardPromptMode() && !buttonItem.text.empty()) {
        buttonItem.text = h.confirmKeyPrompt();
        buttonItem.font = gaHubPromptItem::kKeyFont;
        buttonItem.isSprite = false;
        layoutPrompt();
    }
    if (promptShown) setPromptShown(true);
    pausedHidden = false;
}

gaTriggerDriverBay::gaTriggerDriverBay(const char* name, const elMatrix43& transform, const char* typeText)
    : gaTriggerInteractZone(name, transform, typeOf(typeText)) {
    const int32_t colour = bayColour(zoneType);
    gaTriggerHub& h = hub();
    // Replaces the generic prompt that the plain constructor left empty with "to play as" and the
    // bay colour's label.
    std::string trailing = cut(h.localise("ToPlayAsDriverLabel"), kPromptTextMax);
    if (isColour(colour)) trailing += " " + cut(h.localise(kColourLabels[colour]), kPromptTextMax);
    buildPrompt(trailing);
    if (isColour(colour)) makeIcon(kColourIcons[colour]);
}

void gaTriggerDriverBay::step(float t) {
    if (flags & gaTriggerFlags::kDebugDraw) debugDraw();
    if (activated && hub().fadeFinished()) onFadeDone();
    // The bay checks the button on every update while a car is inside.
    if (inside) buttonCheck();
    leaveCountdown(t);
    stepFade(t);
}

void gaTriggerDriverBay::switchDriver() {
    gaTriggerHub& h = hub();
    const int32_t colour = bayColour(zoneType);
    // Only the four bay types switch the driver; any other type does nothing.
    if (!isColour(colour)) return;
    gaHubDriverSetup s;
    s.level = "hub_s6";
    s.driverColour = colour;
    s.lapCount = 99;
    s.timeLimit = 120.0f;
    s.track = kColourTracks[colour];
    const std::vector<std::string> vehicles = h.colourVehicles(colour);
    int32_t chosen = h.profileVehicleIndex(colour);
    // A stored index outside the colour's table means its first vehicle.
    if (chosen < 0 || static_cast<size_t>(chosen) >= vehicles.size()) chosen = 0;
    if (!vehicles.empty()) s.vehicle = vehicles[static_cast<size_t>(chosen)];
    h.setupHubDriver(s);
    h.pauseSoundGroups();
    h.resetPlayersForRace();
    h.resetLevelEffects();
    reset();
    h.loadIntoHub();
}

gaTriggerDriverSelect::gaTriggerDriverSelect(const char* name, const elMatrix43& transform, const char* label)
    : gaTriggerInteractZone(name, transform, kDriverSelect) {
    // Built through the plain constructor, so this zone makes no markers, icon or prompt, and only
    // registers its label.
    registerWithHub(label);
}

