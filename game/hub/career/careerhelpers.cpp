/*
 * Implements the helpers the career pages share: copying an item's text, resetting a tween record
 * and filling it from the caller's values, and the gaCareerUi lookups. Those lookups give neutral
 * results (no view, a null viewport, a single space) when the game, UI manager or string table is
 * absent. The file also builds hidden sprites cut from the archives' sheet.
 */
#include "game/hub/career/careerhelpers.h"

#include "engine/ui/stringmanager.h"
#include "engine/ui/uiitemtext.h"
#include "engine/ui/uimanager.h"
#include "game/base/game.h"
#include "game/base/gameview.h"
#include "game/hub/3dmenu.h"

std::string copyItemText(const elUIItemText* item) { return item ? item->text : std::string(); }

void initTweenRecord(gaVisualController::Tween& tween, uint32_t channels, float alphaFrom, float alphaTo,
                     float alphaSeconds, const elVec2& scaleFrom, const elVec2& scaleTo, float scaleSeconds,
                     const elVec2& moveFrom, const elVec2& moveTo, float moveSeconds) {
    // The record is reset first, so every field not assigned below keeps its default rather than a
    // value left from earlier use.
    tween = gaVisualController::Tween();
    tween.channelMask = channels;
    // Each channel's current value starts at its from value, so the target shows the start state
    // before the first step.
    tween.alphaFrom = tween.alpha = alphaFrom;
    tween.alphaTo = alphaTo;
    tween.alphaDuration = alphaSeconds;
    tween.scaleFrom = tween.scale = scaleFrom;
    tween.scaleTo = scaleTo;
    tween.scaleDuration = scaleSeconds;
    tween.positionFrom = tween.position = moveFrom;
    tween.positionTo = moveTo;
    tween.positionDuration = moveSeconds;
    tween.colour = tween.colourFrom = tween.colourTo = elColour(1.0f, 1.0f, 1.0f, 1.0f);
    tween.targetMask = 0xFFFFFFFFu;
}

namespace gaCareerUi {

elSSP<gaView> mainView() {
    gaGame* game = gaGame::instance();
    return game ? game->getView(0) : elSSP<gaView>();
}

elViewport* textView() {
    // The UI view wins when it exists; otherwise view 0's engine view is used, or null when the
    // game has no view either.
    if (elUIManager* ui = elUIManager::instance(); ui && ui->getUIView()) return ui->getUIView();
    elSSP<gaView> view = mainView();
    return view ? view->engineView() : nullptr;
}

void show(elVisual2d* visual, bool on) {
    if (!visual) return;
    visual->shown = on ? 1 : 0;
    visual->setVisible(on);
}

const char* localised(const char* key) {
    const elStringManager* strings = elStringManager::instance();
    return strings ? strings->getText(key) : " ";
}

elSSP<elVisual2d> sheetPiece(float x, float y, float w, float h, float scaleX, float scaleY, int32_t drawOrder) {
    elSSP<elVisual2d> v(new elVisual2d(elTextureResource(kArchiveSet), elTextureResource(kArchiveSheet)));
    const ga3DMenuRect r = ga3DMenu::getArchiveSheetRect(x, y, w, h, 1024.0f, 512.0f);
    v->setFrameRegion(elVec2(r.left, r.top), elVec2(r.right, r.bottom));
    v->setFrameGrid(1, 1);
    v->setFrame(0, true);
    v->setScale(scaleX, scaleY);
    v->anchor = 4;
    v->renderOrder = drawOrder;
    // Pieces start hidden; the statistics page shows them through show() once its entering tweens
    // finish.
    show(v.get(), false);
    return v;
}

}  // namespace gaCareerUi
