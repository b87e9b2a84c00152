/*
 * Null-guarded accessors over the game's singletons. Each one looks up the game, UI manager, input
 * manager, audio manager, graphics device, string manager or screen fade on demand, and when that
 * singleton or the requested view is absent it does nothing or returns null or a fixed fallback.
 * The view helpers all go through the game's view list, and screenView prefers the UI manager's
 * view. No state is kept between calls, so callers may use any of them in any order. moveToward is
 * a pure helper that steps a point toward a target.
 */
#include "game/hub/archives/archiveshared.h"

#include <cmath>

#include "engine/graphics/graphicsdevice.h"
#include "engine/input/inputmanager.h"
#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitem.h"
#include "engine/ui/uimanager.h"
#include "engine/visual/viewports/screenfade.h"
#include "engine/visual/visual2d.h"
#include "game/audio/audiomanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"

namespace gaArchiveShared {

namespace {
// Shared by view0, addToView0 and removeFromView0. It returns an empty pointer when there is no
// game, so each caller needs a single test.
elSSP<gaView> gameView(int32_t index) {
    gaGame* game = gaGame::instance();
    return game ? game->getView(index) : elSSP<gaView>();
}
}  // namespace

elViewport* view0() {
    elSSP<gaView> view = gameView(0);
    return view ? view->engineView() : nullptr;
}

elViewport* screenView() {
    // The UI view is used whenever the UI manager exists and has one. Otherwise view 0 is used,
    // which may itself be null.
    if (elUIManager* ui = elUIManager::instance(); ui && ui->getUIView()) return ui->getUIView();
    return view0();
}

elViewport* overlayView() {
    gaGame* game = gaGame::instance();
    elSSP<gaView> view = game ? game->getOverlayView() : elSSP<gaView>();
    return view ? view->engineView() : nullptr;
}

void addToView0(elVisual* visual) {
    // A null visual is ignored as well as a missing view, so callers may pass members that were
    // never created.
    if (elSSP<gaView> view = gameView(0); view && visual) view->addVisual(visual);
}

void removeFromView0(elVisual* visual) {
    if (elSSP<gaView> view = gameView(0); view && visual) view->removeVisual(visual);
}

void addToViews(elVisual* visual, bool alsoView1) {
    if (gaGame* game = gaGame::instance(); game && visual) game->addVisualToViews(visual, alsoView1);
}

void removeFromViews(elVisual* visual) {
    if (gaGame* game = gaGame::instance(); game && visual) game->removeVisualFromViews(visual);
}

elScreenFade* fade() { return elScreenFade::instance(); }

bool isFading() {
    elScreenFade* f = fade();
    return f && f->isFading();
}

elInputDevice* device0() {
    elInputManager* input = elInputManager::instance();
    return input ? input->getDevice(0) : nullptr;
}

gaAudioManager* audio() { return gaAudioManager::instance(); }

void playConfirm() {
    if (gaAudioManager* a = audio()) a->playMenuConfirmSound();
}

void playCycle() {
    if (gaAudioManager* a = audio()) a->playMenuCycleSound();
}

elVec2 screenSize() {
    elGraphicsDevice* device = elGraphicsDevice::instance();
    const elVec2 size = device ? device->getScreenSize(false) : elVec2(0.0f, 0.0f);
    // A zero or negative size, or no device at all, falls back to 1280 x 720, so layouts that
    // multiply screen fractions by the size never collapse onto the origin.
    return size.x > 0.0f && size.y > 0.0f ? size : elVec2(1280.0f, 720.0f);
}

void showVisual(elVisual2d* visual, bool on) {
    if (!visual) return;
    // Both the shown flag and the visibility are set; the tutorials' prompt rebuild reads shown
    // back to keep a replaced visual's state.
    visual->shown = on ? 1 : 0;
    visual->setVisible(on);
}

void showItem(elUIItem* item, bool on) {
    if (item) item->setVisible(on);
}

const char* text(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    // Without a string manager a single space is returned rather than null.
    return strings ? strings->getText(key) : " ";
}

bool moveToward(elVec2& p, const elVec2& target, float step) {
    const float dx = target.x - p.x, dy = target.y - p.y;
    const float distance = std::sqrt(dx * dx + dy * dy);
    // The distance <= 0 test also keeps the division below from dividing by zero. For example, p
    // (0,0), target (3,4) and step 2 give distance 5 and k 0.4, so p becomes (1.2,1.6) and the
    // result is false. With a step of 5 or more, p snaps to (3,4) and the result is true.
    if (distance <= step || distance <= 0.0f) {
        p = target;
        return true;
    }
    const float k = step / distance;
    p.x += dx * k;
    p.y += dy * k;
    return false;
}

}  // namespace gaArchiveShared
