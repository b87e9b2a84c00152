// Hub interaction zones: prompts and markers, the confirm press, menus, driver
// bays and the "InteractZone" factory.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/viewport.h"
#include "game/base/steptime.h"
#include "game/trigger/hub/hubservices.h"
#include "game/trigger/hub/interactzone.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggermanager.h"
#include "support/triggerracedouble.h"

namespace {

// A hub that records every call and answers from plain fields.
class RecordingHub : public gaTriggerHub {
public:
    // Makes this hub the one the zones reach through the hub's instance, so every call a zone
    // makes in these tests lands in the log below. The destructor clears the instance only while
    // it still points here, so it never drops a hub set after this one.
    RecordingHub() { setInstance(this); }
    ~RecordingHub() override {
        if (instance() == this) setInstance(nullptr);
    }
    // Matches whole entries only, so "fade 0.3" is not found inside a longer line, and a repeated
    // entry still answers true once.
    bool logged(const std::string& entry) const {
        for (const std::string& l : log)
            if (l == entry) return true;
        return false;
    }
    // Each coordinate is cut toward zero by the int cast: a car at (100, 0, 75.5) would print as
    // "100,0,75". The expected log lines are written in this form.
    static std::string at(const elVec3& p) {
        return std::to_string(int(p.x)) + "," + std::to_string(int(p.y)) + "," + std::to_string(int(p.z));
    }

    bool hubExists() const override { return exists; }
    // Logs the offset it is given, not the zone's world position; the zone pointer is not used.
    void registerWithHub(const elVec3& offset, const std::string& label, gaTriggerInteractZone*) override {
        log.push_back("register " + label + " " + at(offset));
    }
    void openEventSelect(const elVec3& p) override { log.push_back("event select " + at(p)); }
    void openVehicleSelect() override { log.push_back("vehicle select"); }
    void openCareerDepartment(const elVec3& p) override { log.push_back("career " + at(p)); }
    void openArchives(const elVec3& p) override { log.push_back("archives " + at(p)); }
    void launchEvent(const std::string& name) override { log.push_back("launch " + name); }
    // Only the position and the truncated radius reach the log; with the fixture's 6-unit axes the
    // test expects "r6". The kind is dropped.
    void addCompassMarker(const elVec3& p, float radius, int32_t kind) override {
        log.push_back("compass " + at(p) + " r" + std::to_string(int(radius)));
    }
    bool isKeyboardPromptMode() const override { return keyboard; }
    std::string confirmKeyPrompt() const override { return "[Enter]"; }
    // Any key outside the four known ones comes back as "(ERROR)". A zone that asked for another
    // key would show that text in the strings the tests compare.
    std::string localise(const char* key) const override {
        const std::string k = key;
        if (k == "PressText") return "Press";
        if (k == "ToEnterText") return "to enter";
        if (k == "ToPlayAsDriverLabel") return "to drive as";
        if (k == "RedDriverLabel") return "Red";
        return "(ERROR)";
    }
    // A 1000 by 600 screen: the prompt tests place its centre line at x 500 and its half height at
    // 300.
    void screenSize(float& w, float& h) const override {
        w = 1000.0f;
        h = 600.0f;
    }
    // Ten units a character and 20 high in the prompt's font, eight and 16 in the key's.
    void measureText(const std::string& text, int32_t font, float& w, float& h) const override {
        // "Press" measures 50 by 20 and "[Enter]" 56 by 16 in the key font. The layout test's sums
        // rest on these widths.
        const bool key = font == gaHubPromptItem::kKeyFont;
        w = (key ? 8.0f : 10.0f) * float(text.size());
        h = key ? 16.0f : 20.0f;
    }
    float buttonWidth() const override { return 40.0f; }
    // std::to_string gives six decimals, so 0.3 s logs as "fade 0.3". fading stays true, and
    // fadeFinished false, until a test clears it by hand; that is how the tests hold a zone
    // between its fade and its menu.
    void fadeToBlack(float seconds) override {
        log.push_back("fade " + std::to_string(seconds).substr(0, 3));
        fading = true;
    }
    bool fadeFinished() const override { return !fading; }
    int32_t currentState() const override { return state; }
    bool hotSeatRunning() const override { return hotSeat; }
    void commitCareerStats() override { log.push_back("commit"); }
    int32_t firstLocalPlayerState() const override { return playerState; }
    bool holdRefused() const override { return refused; }
    void requestHold() override { log.push_back("hold"); }
    bool confirmPressed() const override { return pressed; }
    bool racePaused() const override { return paused; }
    void pauseSoundGroups() override { log.push_back("pause sounds"); }
    void hideHuds() override { log.push_back("hide huds"); }
    void resetPlayersForRace() override { log.push_back("reset players"); }
    void resetLevelEffects() override { log.push_back("reset effects"); }
    void playMenuConfirmSound() override { log.push_back("confirm sound"); }
    // Two vehicles per colour, e.g. colour 0 gives "v0a" and "v0b". With the default stored index
    // 1 a bay picks the second; the bay test expects "v<colour>b".
    std::vector<std::string> colourVehicles(int32_t colour) const override {
        return {"v" + std::to_string(colour) + "a", "v" + std::to_string(colour) + "b"};
    }
    int32_t profileVehicleIndex(int32_t) const override { return vehicleIndex; }
    void setupHubDriver(const gaHubDriverSetup& s) override {
        setup = s;
        log.push_back("setup");
    }
    void loadIntoHub() override { log.push_back("load hub"); }
    // Only three names are test-facility events, compared exactly. "tf_far" answers index 99,
    // which profileEventFlags below refuses; the others answer index 2.
    bool findTestFacilityEvent(const std::string& name, int32_t& index, bool& available) const override {
        if (name != "tf_jump" && name != "tf_locked" && name != "tf_far") return false;
        index = name == "tf_far" ? 99 : 2;
        available = true;
        return true;
    }
    // Answers for index 2 alone. lockedEvent picks 0x10 instead of 0x01, and the factory test
    // expects no zone when it is set.
    bool profileEventFlags(int32_t index, uint32_t& flags) const override {
        if (index != 2) return false;
        flags = lockedEvent ? 0x10 : 0x01;
        return true;
    }

    // The defaults give an existing hub, pad prompts, no fade running, no pause, state 30 (not the
    // confirm pop-up), a first local player and stored vehicle index 1. The tests flip single
    // fields between steps.
    std::vector<std::string> log;
    bool exists = true;
    bool keyboard = false;
    bool fading = false;
    int32_t state = 30;
    bool hotSeat = false;
    int32_t playerState = 2;
    bool refused = false;
    bool pressed = false;
    bool paused = false;
    int32_t vehicleIndex = 1;
    bool lockedEvent = false;
    // A copy of the last setup a bay asked for, read by the bay test after the fade ends.
    gaHubDriverSetup setup;
};

// The race double and the hub are members, built before SetUp runs. TearDown destroys the trigger
// manager, and the zones with it, before those members go, so no zone outlives the hub it logs to.
class HubZones : public ::testing::Test {
protected:
    // The manager must exist before make adds zones to it. The one local car starts at the origin,
    // 100 units from every zone, with colour 0.
    void SetUp() override {
        stepTimeScaled = 1.0f / 60.0f;
        gaTriggerManager::create();
        race.addCar(elVec3(0, 0, 0), true);
        race.colour = 0;
        // The entry's factory stays owned by the vector, so the raw pointer is valid for the whole
        // test. If no "InteractZone" entry existed, factory would stay null.
        factories = makeTriggerFactories();
        for (auto& e : factories)
            if (std::string(e.type) == "InteractZone") factory = e.factory.get();
    }
    void TearDown() override { gaTriggerManager::destroy(); }

    // The type text doubles as the entity name. Label and event are added only when non-empty, so
    // the factory's own defaults apply otherwise.
    gaTriggerInteractZone* make(const char* type, const char* label = "", const char* event = "") {
        gaTriggerPropertyList p;
        p.add("Type", type);
        if (label[0]) p.add("StringToken", label);
        if (event[0]) p.add("EventName", event);
        const size_t before = gaTriggerManager::instance()->general.size();
        // A refused entity returns non-zero; a skipped one returns zero but adds nothing. Both
        // give nullptr, which the factory test tells apart through its diagnostics.
        if (factory->create("InteractZone", type, &where, &p) != 0) return nullptr;
        if (gaTriggerManager::instance()->general.size() == before) return nullptr;
        return dynamic_cast<gaTriggerInteractZone*>(gaTriggerManager::instance()->general.back());
    }
    // Steps the zone with the car inside for n frames of dt.
    static void inside(gaTriggerInteractZone* z, int n, float dt) {
        // whileInside runs before step in each frame. The press test shows a step without
        // whileInside does not check the confirm press.
        for (int i = 0; i < n; ++i) {
            z->whileInside(0, z->position());
            z->step(dt);
        }
    }

    // Axes of length 6 and a position of (100, 0, 0). The zone's radius, compass entry and menu
    // positions in the expected logs come from these.
    elMatrix43 where = [] {
        elMatrix43 m;
        m.row[0] = elVec3(6, 0, 0);
        m.row[1] = elVec3(0, 6, 0);
        m.row[2] = elVec3(0, 0, 6);
        m.row[3] = elVec3(100, 0, 0);
        return m;
    }();
    TriggerRaceDouble race;
    RecordingHub hub;
    std::vector<gaTriggerFactoryEntry> factories;
    gaTriggerEntityFactory* factory = nullptr;
};

// A text outside the table, or one in another case, still makes a zone, but with type -1 and the
// plain class. Every zone, of any type, is a cullable sphere.
TEST_F(HubZones, TypesAndClassesFollowTheExactTexts) {
    const struct {
        const char* text;
        int32_t type;
        bool bay;
        bool select;
    } cases[] = {
        {"EnvironmentSelect", 0, false, false}, {"VehicleSelect", 1, false, false},
        {"CareerDepartment", 2, false, false},  {"TokenExchange", 3, false, false},
        {"Archives", 4, false, false},          {"LaunchEvent", 5, false, false},
        {"DriverSelect", 6, false, true},       {"GreenDriverBay", 7, true, false},
        {"BlueDriverBay", 8, true, false},      {"RedDriverBay", 9, true, false},
        {"YellowDriverBay", 10, true, false},   {"PurpleDriverBay", -1, false, false},
        {"archives", -1, false, false},         {"", -1, false, false},
    };
    for (const auto& c : cases) {
        gaTriggerInteractZone* z = make(c.text);
        ASSERT_NE(z, nullptr) << c.text;
        EXPECT_EQ(z->zoneType, c.type) << c.text;
        EXPECT_EQ(dynamic_cast<gaTriggerDriverBay*>(z) != nullptr, c.bay) << c.text;
        EXPECT_EQ(dynamic_cast<gaTriggerDriverSelect*>(z) != nullptr, c.select) << c.text;
        EXPECT_EQ(z->kind, kTriggerSphere);
        EXPECT_NE(z->flags & gaTriggerFlags::kCullable, 0);
    }
    // Red bay (9) maps to colour 3 and yellow (10) to colour 2, matching the colours the bay test
    // expects in the driver setup.
    EXPECT_EQ(gaTriggerInteractZone::bayColour(9), 3);
    EXPECT_EQ(gaTriggerInteractZone::bayColour(10), 2);
}

TEST_F(HubZones, ZonesRegisterTheirLabelsAndShowTheirMarkersAndIcons) {
    gaTriggerInteractZone* env = make("EnvironmentSelect", "EnvLabel");
    // The registered place is the offset "0,2,0", not the zone's position (100, 0, 0).
    EXPECT_TRUE(hub.logged("register EnvLabel 0,2,0"));
    ASSERT_TRUE(env->activeMarker && env->inactiveMarker);
    // Model tokens keep their names in lower case.
    EXPECT_EQ(std::string(env->activeMarker->model.c_str()), "misc/interactzone/envselectinteractzone_active");
    EXPECT_EQ(std::string(env->inactiveMarker->model.c_str()), "misc/interactzone/interactzone_inactive");
    EXPECT_EQ(env->groundIcon.texture, "InteractZone_Icon");
    EXPECT_EQ(env->groundIcon.textureSet, "Misc/InteractZone/textures/InteractZones");

    // With the race on colour 3 the event zone takes the red model and red ground icon. It has no
    // active marker, only the inactive one.
    race.colour = 3;
    gaTriggerInteractZone* launch = make("LaunchEvent", "", "tf_jump");
    EXPECT_TRUE(hub.logged("compass 100,0,0 r6"));
    EXPECT_FALSE(launch->activeMarker);
    EXPECT_EQ(std::string(launch->inactiveMarker->model.c_str()), "misc/eventzone/eventzone_r");
    EXPECT_EQ(launch->groundIcon.texture, "InteractZone_Red");
    EXPECT_EQ(launch->eventName, "tf_jump");

    gaTriggerInteractZone* bay = make("RedDriverBay");
    EXPECT_FALSE(bay->activeMarker);
    EXPECT_FALSE(bay->inactiveMarker);
    EXPECT_EQ(bay->groundIcon.texture, "InteractZone_Red");
    EXPECT_EQ(bay->trailingText.text, "to drive as Red");

    // Clearing first shows a driver-select zone logs its registration and nothing else: no compass
    // entry, and it has no ground icon.
    hub.log.clear();
    gaTriggerInteractZone* spot = make("DriverSelect", "Spot");
    EXPECT_EQ(hub.log, std::vector<std::string>{"register Spot 0,2,0"});
    EXPECT_FALSE(spot->hasIcon);

    // Without the hub state nothing registers.
    hub.exists = false;
    // A cleared log that stays empty shows registration, and anything else logged at creation,
    // depends on hubExists.
    hub.log.clear();
    make("Archives", "Nowhere");
    EXPECT_TRUE(hub.log.empty());
}

TEST_F(HubZones, ThePromptIsLaidOutCentredLowOnTheScreen) {
    gaTriggerInteractZone* z = make("Archives");
    // Press (50) + button (40) + "to enter" (80) + two gaps of 20.
    EXPECT_EQ(z->pressText.text, "Press");
    EXPECT_FLOAT_EQ(z->pressText.y, 300.0f + 0.6f * 300.0f);
    EXPECT_FLOAT_EQ(z->pressText.x, 500.0f - 210.0f / 2.0f);
    EXPECT_FLOAT_EQ(z->buttonItem.x, z->pressText.x + 50.0f + 20.0f);
    EXPECT_FLOAT_EQ(z->trailingText.x, z->buttonItem.x + 40.0f + 20.0f);
    EXPECT_TRUE(z->buttonItem.isSprite);
    EXPECT_FALSE(z->pressText.shown);
    EXPECT_EQ(z->pressText.alpha, 0.0f);

    // In keyboard mode "[Enter]" replaces the 40-unit sprite with a 56-unit text, so the trailing
    // text moves to button x + 76. The key is 16 high against the texts' 20, so it drops by (20 -
    // 16) / 2 = 2.
    hub.keyboard = true;
    gaTriggerInteractZone* k = make("Archives");
    // The key in brackets, measured and laid out in the key prompts' font.
    EXPECT_FALSE(k->buttonItem.isSprite);
    EXPECT_EQ(k->buttonItem.text, "[Enter]");
    EXPECT_EQ(k->buttonItem.font, gaHubPromptItem::kKeyFont);
    EXPECT_FLOAT_EQ(k->buttonItem.width, 56.0f);
    EXPECT_FLOAT_EQ(k->trailingText.x, k->buttonItem.x + 56.0f + 20.0f);
    // Centred on the line of the two texts.
    EXPECT_FLOAT_EQ(k->buttonItem.y, k->pressText.y + 2.0f);
    EXPECT_FLOAT_EQ(k->trailingText.y, k->pressText.y);
}

// Bays hold the prompt for 0.3 s after leaving, other zones for 1 s.
TEST_F(HubZones, EnteringShowsThePromptAndLeavingHoldsItBeforeFading) {
    const struct {
        const char* type;
        float hold;
    } cases[] = {{"EnvironmentSelect", 1.0f}, {"BlueDriverBay", 0.3f}};
    for (const auto& c : cases) {
        gaTriggerInteractZone* z = make(c.type);
        z->onEnter(0, z->position());
        EXPECT_TRUE(z->inside) << c.type;
        EXPECT_TRUE(z->pressText.shown) << c.type;
        // 15 frames of 1/60 s is 0.25 s, and alpha is near 0.5: the prompt fades in over 0.5 s.
        // After 30 more frames the total of 0.75 s has passed, and alpha stops at 1.
        inside(z, 15, 1.0f / 60.0f);  // 0.25 s
        EXPECT_NEAR(z->pressText.alpha, 0.5f, 0.02f) << c.type;
        inside(z, 30, 1.0f / 60.0f);
        EXPECT_EQ(z->pressText.alpha, 1.0f) << c.type;

        z->onExit(0);
        EXPECT_FLOAT_EQ(z->hideDelay, c.hold) << c.type;
        // The steps straddle the end of the hold by 0.05 s on each side: alpha and inside are
        // unchanged just before it, and inside clears just after.
        z->step(c.hold - 0.05f);
        EXPECT_EQ(z->pressText.alpha, 1.0f) << c.type << ": held";
        EXPECT_TRUE(z->inside) << c.type;
        z->step(0.1f);
        EXPECT_FALSE(z->inside) << c.type;
        z->step(0.15f);
        EXPECT_NEAR(z->trailingText.alpha, 0.5f, 0.02f) << c.type << ": fading over 0.5 s";
        z->step(0.3f);
        EXPECT_EQ(z->trailingText.alpha, 0.0f) << c.type;
    }
}

// The prompt's texts are UI text items in the UI view: made when first shown,
// following the text, alpha and visibility, and taken out with the zone.
TEST_F(HubZones, PromptTextsAreTextItemsInTheUIView) {
    // The UI view must exist before any zone is made. The manager is destroyed before the UI, so
    // the zones take their items out of a view that is still there.
    elUIManager* ui = elUIManager::createInstance();
    ui->createViewport(false);
    {
        // A zone, like every zone here, lives in the trigger manager, not in this scope. The
        // braces only bound the local pointer.
        gaTriggerInteractZone* z = make("EnvironmentSelect");
        EXPECT_FALSE(z->pressText.item) << "nothing made while hidden";
        z->onEnter(0, z->position());
        inside(z, 45, 1.0f / 60.0f);
        ASSERT_TRUE(z->pressText.item);
        EXPECT_EQ(z->pressText.item->text, "Press");
        EXPECT_TRUE(z->pressText.item->isTextShown());
        EXPECT_FLOAT_EQ(z->pressText.item->colour.a, 1.0f);
        EXPECT_FLOAT_EQ(z->pressText.item->position.x, z->pressText.x);
        EXPECT_FALSE(z->buttonItem.item) << "the button is a sprite";
        // The pad's confirm button stands between the texts, centred on their line.
        ASSERT_TRUE(z->buttonItem.sprite);
        EXPECT_TRUE(z->buttonItem.sprite->textureSet == elTextureResource("fe/common/buttons/xbox_buttons"));
        EXPECT_TRUE(z->buttonItem.sprite->texture == elTextureResource("confirm_button"));
        EXPECT_EQ(1, z->buttonItem.sprite->shown);
        EXPECT_FLOAT_EQ(z->buttonItem.sprite->position.x, z->buttonItem.x);
        // The pad sprite's y is the button's line plus half the press text's height, 10 units for
        // a 20-high text.
        EXPECT_FLOAT_EQ(z->buttonItem.sprite->position.y, z->buttonItem.y + z->pressText.height * 0.5f);
        EXPECT_FLOAT_EQ(z->buttonItem.sprite->colour.w, 1.0f);
        const auto& visuals = ui->getUIView()->visuals;
        EXPECT_TRUE(std::any_of(visuals.begin(), visuals.end(),
                                [&](const elSSP<elVisual>& v) { return v.get() == z->buttonItem.sprite.get(); }));
        z->onExit(0);
        // The first step passes the 1 s hold; the second outlasts the fade, so the text is either
        // hidden or fully transparent.
        z->step(2.0f);
        z->step(1.0f);
        EXPECT_TRUE(!z->pressText.item->isTextShown() || z->pressText.item->colour.a == 0.0f);
    }
    // The manager is made again afterwards, so that TearDown has one to destroy as in the other
    // tests.
    gaTriggerManager::destroy();  // the zones go, and their prompt texts with them
    gaTriggerManager::create();
    EXPECT_TRUE(ui->getUIView()->visuals.empty());
    elUIManager::destroyInstance();
}

// No prompt means inside stays false as well as the texts hidden.
TEST_F(HubZones, SomeZonesNeverPrompt) {
    gaTriggerInteractZone* tokens = make("TokenExchange");
    tokens->onEnter(0, tokens->position());
    EXPECT_FALSE(tokens->inside);
    EXPECT_FALSE(tokens->pressText.shown);

    // A bay of the colour the car already drives does not prompt; a bay of another colour does.
    race.colour = 1;  // already driving blue
    gaTriggerInteractZone* own = make("BlueDriverBay");
    own->onEnter(0, own->position());
    EXPECT_FALSE(own->inside);
    gaTriggerInteractZone* other = make("GreenDriverBay");
    other->onEnter(0, other->position());
    EXPECT_TRUE(other->inside);

    // A car that is not racing gets no prompt in any zone.
    race.cars[0].racing = false;
    gaTriggerInteractZone* idle = make("Archives");
    idle->onEnter(0, idle->position());
    EXPECT_FALSE(idle->inside);
}

TEST_F(HubZones, TheActiveMarkerFadesInWithinSeventyFiveUnits) {
    gaTriggerInteractZone* z = make("EnvironmentSelect");
    // The check uses squared distance: 75.5² = 5700.25 is past 75² = 5625.
    race.place(0, elVec3(100, 0, 75.5f));  // just outside
    z->step(0.5f);
    EXPECT_EQ(z->activeMarker->alpha, 0);
    EXPECT_EQ(z->inactiveMarker->alpha, 255);
    // 5625 itself counts as near, so the test is "at most 75 units".
    race.place(0, elVec3(100, 0, 75.0f));  // d2 = 5625: inside
    z->step(0.5f);
    // Half a second gives 127 on both markers, so the cross-fade takes one second; the next 0.6 s
    // stops it at 255 and 0.
    EXPECT_EQ(z->activeMarker->alpha, 127);
    EXPECT_EQ(z->inactiveMarker->alpha, 127);
    z->step(0.6f);
    EXPECT_EQ(z->activeMarker->alpha, 255);
    EXPECT_EQ(z->inactiveMarker->alpha, 0);
    // At the origin the car is 100 units away, and a one-second step fades the active marker back
    // to 0.
    race.place(0, elVec3(0, 0, 0));
    z->step(1.0f);
    EXPECT_EQ(z->activeMarker->alpha, 0);
}

TEST_F(HubZones, ConfirmFadesThenOpensTheMenuOfTheZoneType) {
    const struct {
        const char* type;
        const char* opened;
        bool fades;
    } cases[] = {
        {"EnvironmentSelect", "event select 100,0,0", true},
        {"VehicleSelect", "vehicle select", true},
        {"CareerDepartment", "career 100,0,0", true},
        {"Archives", "archives 100,0,0", true},
        {"LaunchEvent", "launch tf_jump", false},
        {"SomethingElse", nullptr, true},
    };
    for (const auto& c : cases) {
        // Every type is given "tf_jump" as its event, and only LaunchEvent is expected to log a
        // launch. An unknown type still fades and hides the HUD but opens nothing.
        gaTriggerInteractZone* z = make(c.type, "", "tf_jump");
        z->onEnter(0, z->position());
        hub.log.clear();
        hub.pressed = true;
        // The press is read on a frame spent inside. The commit, the hold and the confirm sound
        // are all logged on that same frame.
        inside(z, 1, 0.01f);
        hub.pressed = false;
        EXPECT_TRUE(z->activated) << c.type;
        EXPECT_EQ(hub.logged("fade 0.3"), c.fades) << c.type;
        EXPECT_TRUE(hub.logged("commit")) << c.type;
        EXPECT_TRUE(hub.logged("hold")) << c.type;
        EXPECT_TRUE(hub.logged("confirm sound")) << c.type;
        // While the hub still reports a fade, the next frame goes no further. Clearing fading lets
        // the following frame finish the activation.
        if (c.fades) {
            inside(z, 1, 0.01f);
            EXPECT_FALSE(hub.logged("pause sounds")) << c.type << ": waits for the fade";
            hub.fading = false;
        }
        inside(z, 1, 0.01f);
        if (c.opened) EXPECT_TRUE(hub.logged(c.opened)) << c.type;
        // The HUD (the zone markers with it) is gone before the menu takes the screen.
        const auto hidden = std::find(hub.log.begin(), hub.log.end(), "hide huds");
        EXPECT_NE(hidden, hub.log.end()) << c.type;
        if (c.opened)
            EXPECT_LT(hidden, std::find(hub.log.begin(), hub.log.end(), c.opened)) << c.type;
        EXPECT_TRUE(hub.logged("pause sounds")) << c.type;
        EXPECT_TRUE(hub.logged("reset players")) << c.type;
        // Effects are reset for every case but the event launch.
        EXPECT_EQ(hub.logged("reset effects"), std::string(c.type) != "LaunchEvent") << c.type;
        EXPECT_FALSE(z->activated) << c.type;
        EXPECT_FALSE(z->inside) << c.type;
        EXPECT_FALSE(z->pressText.shown) << c.type;
    }
}

TEST_F(HubZones, ThePressIsIgnoredOrHeldBackWhereItShouldBe) {
    gaTriggerInteractZone* z = make("Archives");
    z->onEnter(0, z->position());
    hub.pressed = true;
    // In the confirm pop-up state the press is ignored even with the car inside.
    hub.state = gaTriggerInteractZone::kConfirmPopupState;
    inside(z, 1, 0.01f);
    EXPECT_FALSE(z->activated) << "confirm pop-up";
    hub.state = 30;

    // Pressed but the car is not inside this frame: no check.
    z->step(0.01f);
    EXPECT_FALSE(z->activated);

    // A refused hold still commits the career stats, but the zone does not activate.
    hub.refused = true;
    inside(z, 1, 0.01f);
    EXPECT_FALSE(z->activated) << "hold refused";
    EXPECT_TRUE(hub.logged("commit"));

    hub.log.clear();
    hub.refused = false;
    // With hot seat running and no first local player, the zone activates with neither commit nor
    // hold.
    hub.hotSeat = true;
    hub.playerState = -1;  // no first local player: the hold is skipped
    inside(z, 1, 0.01f);
    EXPECT_TRUE(z->activated);
    EXPECT_FALSE(hub.logged("commit"));
    EXPECT_FALSE(hub.logged("hold"));

    // activate() fades once.
    gaTriggerInteractZone* a = make("Archives");
    hub.log.clear();
    // The second call logs nothing: one fade for two calls.
    a->activate();
    a->activate();
    EXPECT_EQ(hub.log, std::vector<std::string>{"fade 0.3"});
}

// A car put back at a zone stands inside it; the confirm that works the pause
// menu over the hub must not open the zone's menu underneath, nor switch a bay's
// driver. Once the pause is over the press counts again.
TEST_F(HubZones, APausedRaceIgnoresTheConfirmPress) {
    // Colour -1 means no bay is the car's own, so the green bay prompts and can switch the driver.
    race.colour = -1;
    for (const char* type : {"CareerDepartment", "GreenDriverBay"}) {
        gaTriggerInteractZone* z = make(type);
        z->onEnter(0, z->position());
        hub.log.clear();
        hub.pressed = true;
        hub.paused = true;
        // Three paused frames with the button down leave no activation, fade or commit behind. The
        // next unpaused frame counts the same press.
        inside(z, 3, 0.01f);
        EXPECT_FALSE(z->activated) << type;
        EXPECT_FALSE(hub.logged("fade 0.3")) << type;
        EXPECT_FALSE(hub.logged("commit")) << type;
        hub.paused = false;
        inside(z, 1, 0.01f);
        hub.pressed = false;
        EXPECT_TRUE(z->activated) << type;
        // Ending the fade and stepping once more finishes this zone before the next type is made.
        hub.fading = false;
        inside(z, 1, 0.01f);
    }
}

TEST_F(HubZones, ABaySwitchesTheDriverToItsColour) {
    const struct {
        const char* type;
        int32_t colour;
        const char* track;
    } cases[] = {
        {"GreenDriverBay", 0, "hub_green"},
        {"BlueDriverBay", 1, "hub_blue"},
        {"RedDriverBay", 3, "hub_red"},
        {"YellowDriverBay", 2, "hub_yellow"},
    };
    // Colour -1 keeps every bay prompting. Each case expects the green to yellow bays to map to
    // colours 0, 1, 3 and 2.
    race.colour = -1;
    for (const auto& c : cases) {
        gaTriggerInteractZone* bay = make(c.type);
        bay->onEnter(0, bay->position());
        hub.log.clear();
        hub.pressed = true;
        bay->step(0.01f);  // the bay checks every update while inside
        hub.pressed = false;
        EXPECT_TRUE(hub.logged("fade 0.3")) << c.type;
        hub.fading = false;
        // Once the fade ends the bay fills in the setup. It keeps the hub level "hub_s6", 99 laps
        // and a 120 s limit, names the track after the colour, and loads the hub as its last call.
        bay->step(0.01f);
        EXPECT_EQ(hub.setup.level, "hub_s6") << c.type;
        EXPECT_EQ(hub.setup.driverColour, c.colour) << c.type;
        EXPECT_EQ(hub.setup.lapCount, 99) << c.type;
        EXPECT_EQ(hub.setup.timeLimit, 120.0f) << c.type;
        EXPECT_EQ(hub.setup.track, c.track) << c.type;
        EXPECT_EQ(hub.setup.vehicle, "v" + std::to_string(c.colour) + "b") << c.type;
        EXPECT_EQ(hub.log.back(), "load hub") << c.type;
        EXPECT_FALSE(bay->activated) << c.type;
    }
    // A stored vehicle index past the colour's table means its first vehicle.
    hub.vehicleIndex = 7;
    // Calling switchDriver directly needs neither the press nor the fade. Index 7 is past the two
    // vehicles of colour 0, so "v0a" is used.
    gaTriggerInteractZone* bay = make("GreenDriverBay");
    static_cast<gaTriggerDriverBay*>(bay)->switchDriver();
    EXPECT_EQ(hub.setup.vehicle, "v0a");
}

TEST_F(HubZones, APauseHidesThePromptOnceAndItComesBackAfter) {
    gaTriggerInteractZone* z = make("Archives");
    z->onEnter(0, z->position());
    hub.paused = true;
    // A pause hides the prompt and marks it hidden by the pause.
    z->refreshPrompt();
    EXPECT_TRUE(z->pausedHidden);
    EXPECT_FALSE(z->pressText.shown);
    hub.paused = false;
    hub.keyboard = true;
    // The next refresh after the pause shows the prompt again and rebuilds the button from the
    // current mode: the key text, not the sprite.
    z->refreshPrompt();
    EXPECT_FALSE(z->pausedHidden);
    EXPECT_TRUE(z->pressText.shown);
    EXPECT_EQ(z->buttonItem.text, "[Enter]");
    EXPECT_EQ(z->buttonItem.font, gaHubPromptItem::kKeyFont);
}

// Each refused entity returns 1 and adds one diagnostic, three in all. A missing Type names "Type"
// in quotes in the last diagnostic; a 25-character event name and a 64-character label are also
// refused.
TEST_F(HubZones, TheFactoryRefusesBadEntitiesAndSkipsLockedEvents) {
    const uint32_t before = gaTriggerDiagnostics::count;
    gaTriggerPropertyList none;
    EXPECT_EQ(factory->create("InteractZone", "z", &where, &none), 1);
    EXPECT_NE(gaTriggerDiagnostics::last.find("\"Type\""), std::string::npos);
    gaTriggerPropertyList longEvent;
    longEvent.add("Type", "LaunchEvent").add("EventName", std::string(25, 'e').c_str());
    EXPECT_EQ(factory->create("InteractZone", "z", &where, &longEvent), 1);
    gaTriggerPropertyList longLabel;
    longLabel.add("Type", "Archives").add("StringToken", std::string(64, 'l').c_str());
    EXPECT_EQ(factory->create("InteractZone", "z", &where, &longLabel), 1);
    EXPECT_EQ(gaTriggerDiagnostics::count, before + 3);

    // Events of the test facility the profile cannot play make no zone.
    EXPECT_NE(make("LaunchEvent", "", "TF_Jump"), nullptr);
    hub.lockedEvent = true;
    // The locked flags, or an index the profile cannot answer for, make the factory return 0
    // without adding a zone. make reports that as nullptr.
    EXPECT_EQ(make("LaunchEvent", "", "tf_locked"), nullptr);
    EXPECT_EQ(make("LaunchEvent", "", "tf_far"), nullptr) << "index past the profile's table";
    // A name outside the test facility's table is never checked against the profile.
    EXPECT_NE(make("LaunchEvent", "", "elsewhere"), nullptr) << "not a test-facility event";
}

}  // namespace
