/*
 * Plays the start-up pages in order. enter fixes the letterboxed layout, fills `pages` with the
 * defaults when it is empty, loads each picture page's sheets and shows the first page. update
 * moves `step` through fade-in, showing and fade-out, timing each page with `pageTimer`. nextEntry
 * then shows the following page or, after the last one, asks the load/save state to load the front
 * end and open the title state. showEntry always removes the previous page's visuals first, and
 * exit undoes the layout, visuals, sheets and page list.
 */
#include "game/menus/frontend/logos.h"

#include <algorithm>
#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "engine/graphics/graphicsdevicepc.h"
#include "engine/graphics/levelrendersettings.h"
#include "engine/input/inputdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gamehost.h"
#include "game/base/gameview.h"
#include "game/base/loader.h"
#include "game/flow/loaders/loaderfe.h"
#include "game/base/statemanager.h"
#include "game/base/steptime.h"
#include "game/menus/loading/loadsavescreen.h"

namespace {

// Width over height of 1280 by 720; showEntry compares the screen's aspect against it.
constexpr float kWideAspect = 1.7777778f;
// Parameter of the load/save request: skip the save step, just load.
constexpr int32_t kJustLoad = 5;

// View 0 of the game, or null when there is no game.
gaView* mainView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0).get() : nullptr;
}

elGraphicsDevicePC* logosPcDevice() {
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    return graphics ? graphics->getPCInterface() : nullptr;
}

// Called with true on enter and false on exit. Without a graphics device the views are laid out
// for 1280 by 720.
void layOut(bool fixed) {
    if (elGraphicsDevicePC* pc = logosPcDevice()) {
        pc->setLetterbox(fixed);
        pc->setFixedUiSize(fixed);
    }
    float w = 1280.0f, h = 720.0f;
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance()) graphics->getScreenSize(0, w, h);
    if (gaGame* game = gaGame::instance()) game->layoutViews(int32_t(w), int32_t(h));
}

}  // namespace

gaLogos::gaLogos() : gaState(kStateLogos, gaState::kAllLoaders) {}

gaLogos::~gaLogos() {
    image.reset();
    movie.reset();
    model.reset();
}

void gaLogos::buildDefaultEntries() {
    // Each row uses a 2 s first-run skip time, a 2 s skip time and a 3 s duration, and is a
    // skippable picture. Its clearColour of -1 makes showEntry clear to black.
    const Entry pagesByDefault[] = {
        {"FE/Logos/Legal_PC", "FE/Logos/Legal_PC", "Legal", "Legal", 2.0f, 2.0f, 3.0f, kPicture, -1, 1, -1},
        {"FE/Logos", "FE/Logos", "TavrinLogo", "TavrinLogo", 2.0f, 2.0f, 3.0f, kPicture, -1, 1, -1},
        {"FE/Logos", "FE/Logos", "OsterlinLogo", "OsterlinLogo", 2.0f, 2.0f, 3.0f, kPicture, -1, 1, -1},
        {"FE/Logos", "FE/Logos", "CorvaneLogo", "CorvaneLogo", 2.0f, 2.0f, 3.0f, kPicture, -1, 1, -1},
    };
    // Appended at the end, so enter calls this only while `pages` is empty.
    pages.insert(pages.end(), std::begin(pagesByDefault), std::end(pagesByDefault));
}

void gaLogos::enter(int32_t) {
    layOut(true);
    gaGame* game = gaGame::instance();
    // At least one view is faded even when the game reports none active.
    viewCount = game ? std::max(1, game->activeViewCount) : 1;
    // Both sheets of every picture page are loaded here, and the same loop in exit unloads them.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        graphics->setUpLevelRendering(gaLoaderFE::renderSettings());
    pageIndex = 0;
    if (pages.empty()) buildDefaultEntries();
    // The pages' sheets are loaded for the time of the state.
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        for (const Entry& page : pages)
            for (const char* sheet : {page.wideSheet, page.narrowSheet})
                if (page.kind == kPicture) graphics->loadTextureSet(elTextureResource(sheet), false);
    // Makes update use a page's firstRunSkipTime instead of skipTime wherever that value is not
    // negative.
    firstRun = 1;
    // update stays in kFadingIn until the host reports that no fade is running.
    for (int32_t v = 0; v < viewCount; ++v) gaGameHost::current().startFade(v, 0.0f, kFadeSeconds);
    step = kFadingIn;
    pageTimer = 0.0f;
    // A page always exists here, either one already in the list or one of the four defaults.
    showEntry(pages[0]);
}

// Only the non-null visuals are taken off view 0; all three pointers are released either way.
void gaLogos::removePageVisuals() {
    gaView* view = mainView();
    for (elVisual* v : {static_cast<elVisual*>(image.get()), static_cast<elVisual*>(movie.get()),
                        static_cast<elVisual*>(model.get())})
        if (view && v) view->removeVisual(v);
    image.reset();
    movie.reset();
    model.reset();
}

void gaLogos::showEntry(const Entry& entry) {
    removePageVisuals();
    elGraphicsDevice* graphics = elGraphicsDevice::instance();
    // Wide unless the device reports a narrow aspect; without a device the page counts as wide.
    const bool wide = !(graphics && graphics->isNarrowAspect(false));
    const elVec2 size = getUIScreenSize(false);
    const float w = size.x, h = size.y;
    moviePlaying = 0;
    // A clearColour of 1 clears to white and -1 to black; any other value leaves the clear colour
    // as it was.
    if (entry.clearColour == 1 || entry.clearColour == -1) {
        const float c = entry.clearColour == 1 ? 1.0f : 0.0f;
        gaGameHost::current().setClearColour(0, elColour(c, c, c, 1.0f));
    }
    gaView* view = mainView();
    const char* sheet = wide ? entry.wideSheet : entry.narrowSheet;
    switch (entry.kind) {
        case kPicture: {
            image = new elVisual2d(elTextureResource(sheet), elTextureResource(entry.image));
            image->anchor = 4;
            image->setPosition(0.5f * w, 0.5f * h);
            // Scales from the 1280 by 720 base. When the aspect is 0.1 or more away from 16:9,
            // both axes take the larger factor so the proportions are kept. For example, at 1024
            // by 768, sx is 0.8 and sy is 1.0667, so both become 1.0667. The h > 0 test avoids a
            // division by zero.
            float sx = w / 1280.0f, sy = h / 720.0f;
            if (h > 0.0f && std::fabs(kWideAspect - w / h) >= 0.1f) sx = sy = std::max(sx, sy);
            image->scale = elVec2(sx, sy);
            image->setVisible(true);
            if (view) view->addVisual(image.get());
            break;
        }
        case kMovie:
            // A movie always uses wideSheet and clears to black. Because moviePlaying is set,
            // update will not end the page on its timer.
            gaGameHost::current().setClearColour(0, elColour(0, 0, 0, 1));
            moviePlaying = 1;
            movie = new elVisual2d(elTextureResource(entry.wideSheet), elTextureResource());
            movie->anchor = 4;
            movie->setPosition(0.5f * w, 0.5f * h);
            if (view) view->addVisual(movie.get());
            break;
        default:
            // Models and text pages do not occur in the list: they show nothing here.
            break;
    }
    pageDuration = entry.duration;
}

void gaLogos::update() {
    gaGameHost& host = gaGameHost::current();
    switch (step) {
        case kFadingIn:
            if (!host.isFading()) step = kShowing;
            break;
        case kShowing: {
            // The page timer only runs while the page is shown.
            pageTimer += stepTimeScaled;
            elInputManager* input = elInputManager::instance();
            elInputDevice* pad = input ? input->getDevice(0) : nullptr;
            const Entry& page = pages[size_t(pageIndex)];
            // A press skips only a skippable page whose minimum time has passed. With the default
            // 2 s, a press at 1.5 s is ignored and one at 2.1 s starts the fade-out. On a frame
            // with a press, the duration check below is skipped.
            if (pad && pad->wasPressed(kSkipButtons)) {
                const float least = firstRun && page.firstRunSkipTime >= 0.0f ? page.firstRunSkipTime : page.skipTime;
                if (page.skippable && pageTimer >= least) step = kStartFadeOut;
            } else if (!moviePlaying) {
                // Movie pages end only on a press.
                if (pageTimer >= pageDuration) step = kStartFadeOut;
            }
            break;
        }
        case kStartFadeOut:
            // Only view 0 fades out. The case falls through, so the end of the fade is checked in
            // the same frame, and the system button stays disallowed until the fade ends.
            host.startFade(0, -1.0f, kFadeSeconds);
            step = kFadingOut;
            systemButtonAllowed = 0;
            [[fallthrough]];
        case kFadingOut:
            if (!host.isFading()) {
                // The system button is allowed again only after the next page has been set up.
                nextEntry();
                systemButtonAllowed = 1;
            }
            break;
        default:
            break;
    }
}

void gaLogos::nextEntry() {
    pageTimer = 0.0f;
    ++pageIndex;
    if (pageIndex < int32_t(pages.size())) {
        showEntry(pages[size_t(pageIndex)]);
        // Only view 0 fades in for the later pages, whereas enter fades every active view.
        gaGameHost::current().startFade(0, 0.0f, kFadeSeconds);
        step = kFadingIn;
        return;
    }
    gaStateManager* states = gaStateManager::instance();
    auto* loadSave = states ? dynamic_cast<gaLoadSaveScreen*>(states->getState(kStateLoadSave)) : nullptr;
    // Nothing is requested when there is no load/save state of that type.
    if (loadSave) loadSave->request(kJustLoad, gaLoader::kFrontEnd, kStateTitle, true, true);
}

void gaLogos::exit(int32_t) {
    layOut(false);
    removePageVisuals();
    if (elGraphicsDevice* graphics = elGraphicsDevice::instance())
        for (const Entry& page : pages)
            for (const char* sheet : {page.wideSheet, page.narrowSheet})
                if (page.kind == kPicture) graphics->unloadTextureSet(elTextureResource(sheet));
    // Swapping with an empty vector releases the list's storage as well as its entries, so the
    // next enter rebuilds the defaults.
    std::vector<Entry>().swap(pages);
    pageIndex = 0;
    gaGameHost::current().setClearColour(0, elColour(0, 0, 0, 1));
    // Re-enables the system button both in the state manager and in the flag that update turned
    // off.
    if (gaStateManager* states = gaStateManager::instance()) states->setSystemButtonEnabled(true);
    systemButtonAllowed = 1;
}
