/*
 * Runs the game object's life. Construction registers the instance and seeds both random
 * generators. init reserves registry room, sets up strings and views, makes the managers and asks
 * the state machine for the boot state. update clamps the step count and runs the state manager
 * once per sub-step, then refreshes the reflection view when one was asked for and publishes the
 * views. createViews builds the view set and layoutViews places it, while the add, remove and
 * held-visual calls keep the visual lists in step.
 */
#include "game/base/game.h"

#include <cstdio>

#include "engine/core/clock.h"
#include "engine/core/names/token.h"
#include "engine/core/scripts/script.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/graphics/graphicsdevice.h"
#include "engine/physics/files/physfile.h"
#include "engine/ui/stringmanager.h"
#include "game/base/event/eventsetup.h"
#include "game/base/gamehost.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"

namespace {
// Room the script and physics-file registries reserve before the first level load.
constexpr uint32_t kScriptRegistryRoom = 32;
constexpr uint32_t kPhysFileRegistryRoom = 256;
}  // namespace

// The value new returns is not kept: the constructor stores itself in s_self. If the allocation
// fails, s_self stays null and that null is what comes back.
gaGame* gaGame::create() {
    if (!s_self) new (std::nothrow) gaGame();
    return s_self;
}

gaGame::gaGame() {
    s_self = this;
    elGame::setInstance(this);
    // The generator is seeded twice; the second seeding, from the counter, decides its state.
    // seed, randomMT and randomWord all start from the same counter value, which is the same
    // arrangement holdSeed uses.
    randomMT.seed(0);
    const uint32_t counter = static_cast<uint32_t>(elReadCounter());
    seed = counter;
    randomMT.seed(counter);
    randomWord = counter;
    constructionTime = static_cast<uint32_t>(elReadCounter());
    // The visible cars reach the views, the event set-up and the profile through it.
    if (carHostFollows) carHostFollows(this);
}

// Views and held visuals go first. The globals are cleared only when they still point at this
// object, so a second game object going away leaves the live one registered.
gaGame::~gaGame() {
    m_secondExtraVisuals.clear();
    m_secondExtraView.reset();
    m_overlayView.reset();
    for (elSSP<gaView>& view : m_views) view.reset();
    m_held[0].reset();
    m_held[1].reset();
    if (s_self == this) {
        s_self = nullptr;
        if (carHostFollows) carHostFollows(nullptr);
    }
    if (elGame::instance() == this) elGame::setInstance(nullptr);
}

// For example, a device report of 0 or NaN keeps the last valid time (1/60 at first). With cap
// set, 0.25 is cut to 0.1, which gives a rate of 10.
float gaGame::readFrameSeconds(bool cap) {
    const float seconds = gaGameHost::current().frameSeconds();
    // Not "seconds <= 0": a NaN from the device is refused as well.
    if (seconds > 0.0f) lastValidFrameSeconds = seconds;
    float frame = lastValidFrameSeconds;
    if (cap && frame > kMaxFrameSeconds) frame = kMaxFrameSeconds;
    return frame;
}

void gaGame::init() {
    gaGameHost& host = gaGameHost::current();
    // 1.
    initialised = true;
    // 2. Room in the token tables and the two registries, so that nothing moves while
    // the first level loads.
    elTokenReserveAllKinds();
    elScriptRegistry::instance().reserve(kScriptRegistryRoom);
    elResourceRegistry<elPhysFile>::instance().reserve(kPhysFileRegistryRoom);
    // 3.
    stepRate = 1.0f / readFrameSeconds(false);
    stepSeconds = 1.0f / stepRate;
    // 4.
    createViews(1, false, false, false);
    // 5. (The start-up made the string manager; a game made alone makes its own.)
    if (!elStringManager::instance()) elStringManager::createInstance();
    // The two platform flags choose the parts that are added together. Both false gives 310 + 0x40
    // = 374, and keep is true because it is the negation of the first flag.
    const bool first = host.platformFlag(0);
    const bool second = host.platformFlag(1);
    host.setStringGroupMask((first ? 309u : 310u) + (second ? 0x880u : 0x40u), !first);
    host.loadStringGroups(kStringGroupsCommon, kLanguageKeep);
    host.setPlatformSuffix("_PC");
    // 6.
    if (createManagers)
        createManagers();
    else
        std::fprintf(stderr, "pelmar: the game was initialised before its managers' maker was installed\n");
    // 7.
    host.clearRenderOption();
    host.enableInputQuery();
    // 8.
    if (elScript::exists("version")) {
        elScriptContext::initPool();
        elSSP<elScriptContext> context = elScriptContext::create(elResource("version"));
        if (context)
            if (const char* text = context->getVersion()) version = text;
    }
    // 9.
    if (refreshUnlocks) refreshUnlocks();
    // 10.
    if (gaStateManager* states = gaStateManager::instance()) states->requestState(kStateBoot);

    // Loading is over: the game's own frames take over from the loading screen.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->stopLoadingRenderer();
}

void gaGame::update(int32_t steps, float seconds) {
    // Once requestQuit has set closing, nothing is recorded or stepped.
    if (closing) return;
    gaGameHost& host = gaGameHost::current();
    lastSteps = steps;
    lastFrameSeconds = seconds;
    // lastSteps keeps the raw argument, while the run count is clamped: 0 runs 1 sub-step and 5
    // runs 3.
    const int32_t count = steps < 1 ? 1 : steps > 3 ? 3 : steps;
    frameStepCount = count;

    // Each frame starts back at scale 1, but setTimeScale passes it on only with fewer than two
    // local players.
    setTimeScale(1.0f);

    stepMultiplier = 1.0f;
    // The capped frame time is used, so stepTime equals that time, at most 0.1 seconds.
    const float frame = readFrameSeconds(true);
    const float rate = 1.0f / frame;
    const float stepTime = 1.0f / rate;

    // Kept as is: every sub-step simulates the full frame time, so three display
    // intervals run three steps of the same length.
    for (int32_t i = 0; i < count; ++i) {
        subStepIndex = i;
        host.resetDebugBatch();
        // The first sub-step uses input as it stands; each later sub-step reads input again.
        if (i > 0) host.updateInput();
        stepRate = rate;
        stepSeconds = stepTime;
        // The previous scaled time is saved before it is recomputed, so it holds the last
        // sub-step's value.
        stepTimeScaledPrevious = stepTimeScaled;
        stepTimeUnscaled = stepMultiplier * stepTime;
        // For example, host scale 0.5 with a 1/60 frame gives a scaled step of 1/120.
        stepTimeScaled = host.timeScale() * stepTimeUnscaled;
        host.updateUI();
        if (pumpOnline) pumpOnline();
        if (gaStateManager* states = gaStateManager::instance()) states->update();
        stepAccumulator += stepMultiplier;
        ++subStepsRun;
        // Debug output is flushed between sub-steps but not after the last; each sub-step starts
        // with a fresh batch.
        if (i + 1 < count) host.flushDebug();
    }

    if (reflectionWanted) updateReflectionView();
    // Row 3 of the camera transform is read as its position, the same row updateReflectionView
    // uses.
    if (m_views[0]) cameraPosition = m_views[0]->camera.transform.row[3];
    for (elSSP<gaView>& view : m_views)
        if (view) view->publishToEngine();
}

void gaGame::holdSeed(uint32_t value) {
    seed = value;
    randomMT.seed(value);
    randomWord = value;
}

bool gaGame::requestQuit() {
    closing = true;
    return false;
}

void gaGame::setTimeScale(float scale) {
    gaEventSetup* setup = gaEventSetup::instance();
    // Without an event set-up the count is 0, so the scale still applies.
    const int32_t locals = setup ? setup->countLocalPlayers() : 0;
    if (locals < 2) gaGameHost::current().setTimeScale(scale);
}

elSSP<gaView> gaGame::getView(int32_t index) const {
    if (index < 0 || index >= kViewCount) return elSSP<gaView>();
    return m_views[index];
}

void gaGame::createViews(int32_t count, bool reflection, bool warp, bool glow) {
    // The view slots 1, 2 and 3 are given to the optional views when they are wanted, ahead of
    // player views. With count 2 and a reflection, slot 1 becomes "_pip" and no "MainView2" is
    // made. Slots that no case matches keep whatever they held before.
    reflectionWanted = reflection ? 1 : 0;
    warpWanted = warp ? 1 : 0;
    glowWanted = glow ? 1 : 0;
    for (int32_t i = 0; i < kViewCount; ++i) {
        char name[16];
        int32_t priority;
        int32_t kind = 0;
        if (i == 1 && reflection) {
            std::snprintf(name, sizeof name, "_pip");
            priority = 1;
            kind = gaView::kKindReflection;
        } else if (i == 2 && warp) {
            std::snprintf(name, sizeof name, "_warp");
            priority = 2;
        } else if (i == 3 && glow) {
            std::snprintf(name, sizeof name, "_glow");
            priority = 3;
        } else if (i < count) {
            std::snprintf(name, sizeof name, "MainView%d", i + 1);
            // Player views get priority 10 and up, ordered after the optional views at 1 to 3.
            priority = i + 10;
        } else {
            continue;
        }
        elSSP<gaView> view(new gaView(name, priority, 5000, i, kind));
        // Only the reflection view is marked off-screen, with onScreen cleared.
        if (kind == gaView::kKindReflection) {
            view->flags |= gaView::kFlagOffScreen;
            view->flags &= ~gaView::kFlagNoScreen;
            view->onScreen = 0;
        }
        view->camera.farPlane = 550.0f;
        m_views[i] = view;
    }
    // The count is stored even when optional views took some of its slots; layoutViews and the
    // visual calls go by it.
    activeViewCount = count;
    float width = 0.0f;
    float height = 0.0f;
    // The layout uses the host's whole-pixel size, 1280 by 720 until the device reports one.
    gaGameHost::current().screenSize(width, height);
    layoutViews(static_cast<int32_t>(width), static_cast<int32_t>(height));
    gaGameHost::current().attachUICursors();
}

void gaGame::releaseViews() {
    for (elSSP<gaView>& view : m_views) view.reset();
    m_overlayView.reset();
    m_secondExtraVisuals.clear();
    m_secondExtraView.reset();
    // The UI viewport attached by createViews is released together with the views.
    gaGameHost::current().releaseUIViewport();
    activeViewCount = 0;
    reflectionWanted = 0;
    warpWanted = 0;
    glowWanted = 0;
}

void gaGame::layoutViews(int32_t width, int32_t height) {
    int32_t cellWidth = width;
    int32_t cellHeight = height;
    const int32_t count = activeViewCount;
    bool sideBySide = false;
    // For example, at 1280 by 720 with two views: side by side gives cells of 640 by 720, with
    // view 1 at x 640; stacked gives 1280 by 360, with view 1 at y 360. Three or four views use
    // quarter cells, so view 3 sits at 640, 360. One view fills the screen.
    if (count == 2) {
        sideBySide = splitSideBySide && splitSideBySide();
        if (sideBySide)
            cellWidth = width / 2;
        else
            cellHeight = height / 2;
    } else if (count == 3 || count == 4) {
        cellWidth = width / 2;
        cellHeight = height / 2;
    }
    for (int32_t i = 0; i < kViewCount; ++i) {
        gaView* view = m_views[i].get();
        if (!view) continue;
        int32_t w = cellWidth;
        int32_t h = cellHeight;
        int32_t x = 0;
        int32_t y = 0;
        if (view->kind == gaView::kKindReflection) {
            // The reflection view always gets a 512 by 512 rectangle at the origin, whatever the
            // count.
            w = 512;
            h = 512;
        } else if (count == 2) {
            x = sideBySide ? i * cellWidth : 0;
            y = sideBySide ? 0 : i * cellHeight;
        } else if (count == 3 || count == 4) {
            x = (i & 1) * cellWidth;
            y = (i / 2) * cellHeight;
        }
        // The right and bottom edges are inclusive, so a 640-wide cell at x 0 ends at 639.
        view->setRect(x, y, x + w - 1, y + h - 1);
        view->camera.aspect = static_cast<float>(w) / static_cast<float>(h);
    }
}

void gaGame::addVisualToViews(elVisual* visual, bool alsoReflection) {
    // Only the first activeViewCount slots are player views. View 1 also gets the visual when the
    // reflection is asked for.
    for (int32_t i = 0; i < activeViewCount && i < kViewCount; ++i)
        if (m_views[i]) m_views[i]->addVisual(visual);
    if (alsoReflection && m_views[1]) m_views[1]->addVisual(visual);
}

void gaGame::removeVisualFromViews(elVisual* visual) {
    for (int32_t i = 0; i < activeViewCount && i < kViewCount; ++i)
        if (m_views[i]) m_views[i]->removeVisual(visual);
    // View 1 is always cleared as well, so a visual added with alsoReflection leaves it too.
    if (m_views[1]) m_views[1]->removeVisual(visual);
}

void gaGame::sortViewVisuals() {
    for (int32_t i = 0; i < activeViewCount && i < kViewCount; ++i)
        if (m_views[i]) m_views[i]->sortVisuals();
    // With two or more active views, view 1 was already sorted in the loop, so it is sorted
    // separately only below that.
    if (activeViewCount < 2 && m_views[1]) m_views[1]->sortVisuals();
    if (m_overlayView) m_overlayView->sortVisuals();
    if (m_secondExtraView) m_secondExtraView->sortVisuals();
}

void gaGame::setHeldVisual(int32_t slot, elVisual* visual) {
    if (slot != 0 && slot != 1) return;
    // The previous visual leaves view 0 only when it differs from the new one. The assignment then
    // drops the game's reference to it.
    if (m_held[slot] && m_held[slot].get() != visual && m_views[0]) m_views[0]->removeVisual(m_held[slot].get());
    m_held[slot] = visual;
    if (visual && m_views[0]) m_views[0]->addVisual(visual);
}

void gaGame::releaseHeldVisuals() {
    // The view lists hold plain pointers: each visual leaves view 0 before the last
    // reference to it goes.
    for (elSSP<elVisual>& held : m_held) {
        if (!held) continue;
        if (m_views[0]) m_views[0]->removeVisual(held.get());
        held.reset();
    }
}

void gaGame::updateReflectionView() {
    gaView* main = m_views[0].get();
    gaView* mirror = m_views[1].get();
    if (!main || !mirror) return;
    elVec3 forward = main->camera.transform.row[2];
    elVec3 position = main->camera.transform.row[3];
    // When the query is not installed or reports a mode other than 0, the mirror takes view 0's
    // camera unchanged. In mode 0, with a plane height of 2 and a camera at y 5, the mirror sits
    // at 2 * 2 - 5 = -1 and looks with its vertical direction negated.
    if (levelReflectionMode && levelReflectionMode() == 0) {
        position.y = 2.0f * reflectionHeight - position.y;
        forward.y = -forward.y;
    }
    mirror->camera.transform.setPositionAndLookDirection(position, forward, elVec3(0.0f, 1.0f, 0.0f));
    mirror->camera.fov = main->camera.fov;
    mirror->camera.aspect = main->camera.aspect;
    for (int i = 0; i < 4; ++i) mirror->lights[i] = main->lights[i];
    // After the fog is copied, the reflection's own third value and both limits are set over it.
    mirror->fog = main->fog;
    mirror->fog.third = 100.0f;
    mirror->fog.lowerLimit = 3.402823466e+38f;
    mirror->fog.upperLimit = 3.402823466e+38f;
    // Fog shows in the reflection when view 0 has fog or the reflection's own switch is on.
    if (main->fog.enabled || mirror->fogSwitch)
        mirror->flags |= gaView::kFlagFog;
    else
        mirror->flags &= ~gaView::kFlagFog;
}
