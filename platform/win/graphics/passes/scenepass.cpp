// The scene pass: every view's 3D and 2D items, per player (phase 0, one
// turn per player slot for the player views) and then once for the other
// views (phase 1), with the post-effect chains, glows, fades and the 2D
// layers between them; and the view extras drawn between a view's opaque
// and blended items.
#include <cfloat>

#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/graphics/passes/passhelpers.h"

using namespace hostgpu;
using namespace passes;

namespace {

// Phase 0 runs one turn per player slot, and playerRecords holds one record per slot, so a
// playerIndex counts only when it lies in 0 to 11.
constexpr int32_t kPlayers = 12;
// Shader table indices passed to selectShaderTable: drawTakenView picks the flat table for views
// with flagFlatShaders, and drawScene selects the main table again at its end.
constexpr int32_t kSceneMainTable = 0;
constexpr int32_t kFlatTable = 5;
// The kind value goes in the upper 16 bits of the first state word of the debug key built for
// applyDrawItemState.
constexpr uint32_t kDebugPrim3dKind = 7;
constexpr uint32_t kBasic2dKind = 1;

// Phase 0 takes only player views whose playerIndex equals the turn, for example a player view
// with index 3 in turn 3. Phase 1 ignores the turn and takes every view that is neither never
// drawn nor a player view. A player view whose index is outside 0 to 11 is taken in neither phase.
bool takenInTurn(const wsRenderView& view, int32_t phase, int32_t turn) {
    if (phase == 0) return view.kind == wsRenderView::kindPlayer && view.playerIndex == turn;
    return view.kind != wsRenderView::kindNeverDrawn && view.kind != wsRenderView::kindPlayer;
}

// Gives -1 for an index outside 0 to 11, so callers can skip writing playerRecords.
int32_t playerSlot(const wsRenderView& view) {
    return view.playerIndex >= 0 && view.playerIndex < kPlayers ? view.playerIndex : -1;
}

// Fog 0 of a view switched off while its glows draw, and back afterwards.
class FogZeroOff {
public:
    // Saves fog 0's enabled flag and its three four-float arrays, then writes neutral values in
    // their place: zero parameters, white colour, and FLT_MAX height limits.
    explicit FogZeroOff(wsRenderView& view) : view(view), enabled(view.fog.enabled[0]) {
        view.fog.enabled[0] = 0;
        std::copy(std::begin(view.fogParams[0]), std::end(view.fogParams[0]), params);
        std::copy(std::begin(view.fogColours[0]), std::end(view.fogColours[0]), colour);
        std::copy(std::begin(view.fogHeightParams[0]), std::end(view.fogHeightParams[0]), height);
        const float off[4] = {0.0f, 0.0f, 0.0f, 0.0f}, white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
        const float noHeight[4] = {FLT_MAX, FLT_MAX, 0.0f, 0.0f};
        std::copy(off, off + 4, view.fogParams[0]);
        std::copy(white, white + 4, view.fogColours[0]);
        std::copy(noHeight, noHeight + 4, view.fogHeightParams[0]);
    }
    // Puts back every saved value when the scope ends, so the fog change lasts only for the glow
    // call in that block.
    ~FogZeroOff() {
        view.fog.enabled[0] = enabled;
        std::copy(params, params + 4, view.fogParams[0]);
        std::copy(colour, colour + 4, view.fogColours[0]);
        std::copy(height, height + 4, view.fogHeightParams[0]);
    }
    // Copying is deleted so that only one object restores the fog of a view.
    FogZeroOff(const FogZeroOff&) = delete;
    FogZeroOff& operator=(const FogZeroOff&) = delete;

private:
    wsRenderView& view;
    uint8_t enabled;
    float params[4], colour[4], height[4];
};

}  // namespace

// Called once per taken view from drawTakenView. It runs either at the first state change that
// switches colour writes off or blending on, or after all the view's 3D items. The order is tyre
// tracks, the view's own shadow maps, the view effect, lights, then distortion glows.
void wsRenderDevice::drawViewExtras(wsRenderView& view) {
    const uint32_t buffer = handOver.currentIndex();
    wsPostEffectPasses* fx = passServices.postEffects;
    if ((view.flags & wsRenderView::flagTyreTracks) && passServices.tyreTracks) passServices.tyreTracks->draw(view);
    if ((view.flags & wsRenderView::flagOwnShadowCasters) && passServices.shadows) {
        // The casters are sorted for the current buffer before renderViewShadowMaps receives the
        // list.
        sortCasters(view.shadowCasters, buffer);
        passServices.shadows->renderViewShadowMaps(view, buffer, view.shadowCasters);
    }
    if (fx && view.postEffectSettings.enabled[wsViewEffects::I]) fx->applyViewEffect(view.postEffectSettings);
    // Lights are drawn only when the second depth pass target exists.
    if (fx && !view.lightList.empty() && depthPassTargets[1]) fx->drawLights(view, buffer, view.lightList);
    // The distortion glows sample the captured scene, which a capture tile
    // does not hold.
    if (fx && captureTileIndex < 0 && passServices.hasDistortionGlows &&
        passServices.hasDistortionGlows(view.glowList, buffer)) {
        // The scene chain is captured first, because the distortion glows sample it.
        fx->captureSceneChain();
        fx->drawDistortionGlows(view, buffer, view.glowList);
    }
}

namespace {

// Steps 1 to 12 of one taken view.
void drawTakenView(wsRenderDevice& rd, wsFrameRecord& frame, wsRenderView& view, wsViewEffects* playerRecords) {
    wsViewPassOperations* ops = rd.passServices.views;
    wsPostEffectPasses* fx = rd.passServices.postEffects;
    const uint32_t buffer = rd.handOver.currentIndex();

    // The shader table is chosen per view, so a flat view does not change the table of the next
    // view.
    if (ops) ops->selectShaderTable((view.flags & wsRenderView::flagFlatShaders) ? kFlatTable : kSceneMainTable);
    // Statistics entries 0 to 2 go into visual3d, entry 3 into skeletal[1], and entries 5 and 6
    // into the shadow counts. They add up over all views for the overlay.
    for (int i = 0; i < 3; ++i) rd.visualCounts.visual3d[i] += uint32_t(view.statistics[i]);
    rd.visualCounts.skeletal[1] += uint32_t(view.statistics[3]);
    rd.visualCounts.shadow[0] += uint32_t(view.statistics[5]);
    rd.visualCounts.shadow[1] += uint32_t(view.statistics[6]);

    // The first of the view's three 2D layer calls. This one runs before the view matrices are
    // built, and the middle layer is drawn later by drawScene.
    if (ops) ops->drawLayer2d(view, true, false);
    if (ops) ops->buildViewMatrices(view, true);
    const int32_t player = playerSlot(view);
    // Only views with post effects and a valid slot write a record. A later view with the same
    // slot overwrites it, and drawScene reads the slot's record after the turn.
    if ((view.flags & wsRenderView::flagPostEffects) && player >= 0) playerRecords[player] = view.postEffectSettings;
    setViewRectangle(rd, view);
    if (!view.sorted && ops) ops->sortDrawItems(view);

    // Starts as kind 0 without flags, so the first item that sets noColourWrites or blended counts
    // as bringing it.
    uint32_t last[2] = {0, 0};  // kind 0 without flags
    bool extrasDone = false;
    for (uint32_t i = 0; i < view.drawItems3d.size(); ++i) {
        const wsDrawItem& item = view.drawItems3d[i];
        if (!sharesDrawState(last, item)) {
            const uint32_t flags = item.stateFlags();
            const bool bringsNoColour = !(last[1] & wsDrawItem::noColourWrites) && (flags & wsDrawItem::noColourWrites);
            const bool bringsBlending = !(last[1] & wsDrawItem::blended) && (flags & wsDrawItem::blended);
            // The extras go in once, before the state of the first item that turns colour writes
            // off or blending on compared with the previous state. For items opaque, opaque,
            // blended, they are drawn just before the blended item's state is applied.
            if (!extrasDone && (bringsNoColour || bringsBlending)) {
                rd.drawViewExtras(view);
                extrasDone = true;
            }
            if (ops) ops->applyDrawItemState(item.word, view);
            last[0] = item.word[0];
            last[1] = item.word[1];
        }
        // An item whose context lookup returns null is skipped, but its state has still been
        // applied.
        if (wsVisualContext* context = contextOf(view, item)) context->draw(buffer, view, item);
    }
    // Views with no such state change, including views with no 3D items, get their extras after
    // the loop.
    if (!extrasDone) rd.drawViewExtras(view);

    if (ops) ops->drawLayer2d(view, false, true);

    // The rectangle and matrices are set again after the 2D layer, then a blended kind 7 state is
    // applied. Z writes are switched on after that state so they hold for the flush.
    if (view.flags & wsRenderView::flagDebugPrimitives) {
        setViewRectangle(rd, view);
        if (ops) {
            ops->buildViewMatrices(view, true);
            const uint32_t key[2] = {kDebugPrim3dKind << 16, wsDrawItem::blended};
            ops->applyDrawItemState(key, view);
        }
        rd.setRenderState(RS_ZWRITEENABLE, 1);
        // The installed flush service is used first, and the wsDrawPrim instance only when there
        // is none.
        if (rd.passServices.flushDrawPrim3d) {
            rd.passServices.flushDrawPrim3d(frame.drawPrimBlock);
        } else if (wsDrawPrim* drawer = wsDrawPrim::instance()) {
            drawer->flush3d(frame.drawPrimBlock);
        }
    }
    if (!view.glowList.empty() && fx) {
        setViewRectangle(rd, view);
        if (ops) ops->buildViewMatrices(view, true);
        FogZeroOff fogOff(view);
        // The last argument is 1 here; drawScene's glow pass after the player chain passes 0.
        fx->drawGlows(view, buffer, view.glowList, 1);
    }
    // This fade uses fadeValue; drawScene's fades use fadeLevels[0] and fadeLevels[1].
    if (view.fadeEnabled && (view.flags & wsRenderView::flagScreenFades) && fx) {
        if (ops) ops->begin2D(false);
        fx->drawScreenFade(view, view.fadeValue);
    }
}

}  // namespace

void wsRenderDevice::drawScene(bool lastUse) {
    // Without a device or a current frame the pass draws nothing, not even the letterbox.
    if (!device || !currentFrame) return;
    PassCheck check(*this);
    wsFrameRecord& frame = *currentFrame;
    wsViewPassOperations* ops = passServices.views;
    wsPostEffectPasses* fx = passServices.postEffects;
    const uint32_t buffer = handOver.currentIndex();
    const bool captureTile = captureTileIndex >= 0;

    if (fx) fx->beginFrame();
    if (passServices.tyreTracks) passServices.tyreTracks->prepareFrame(frame);
    // Frame-wide shadow maps are rendered once, before any view. The caster list is cleared only
    // on the last use, so a call with lastUse false keeps it for a later call.
    sortCasters(frame.shadowCasters, buffer);
    if (passServices.shadows) passServices.shadows->renderShadowMaps(frame.shadowCasters, buffer);
    if (lastUse) frame.shadowCasters.clear();
    if (passServices.updateDecalViews) passServices.updateDecalViews(frame.decals, buffer);

    // The records are reset at the start of each phase, so phase 1 chains see only records written
    // by phase 1 views.
    wsViewEffects playerRecords[kPlayers];
    std::vector<wsRenderView*> taken;
    taken.reserve(frame.views.size());
    for (int32_t phase = 0; phase < 2; ++phase) {
        for (wsViewEffects& r : playerRecords) r = wsViewEffects{};
        const int32_t turns = phase == 0 ? kPlayers : 1;
        for (int32_t turn = 0; turn < turns; ++turn) {
            // Each taken view is drawn as soon as it is found, in frame.views order.
            taken.clear();
            for (wsRenderView* view : frame.views) {
                if (!view || !takenInTurn(*view, phase, turn)) continue;
                taken.push_back(view);
                drawTakenView(*this, frame, *view, playerRecords);
            }
            // A player slot with no view skips its chains, its capture and the clear.
            if (phase == 0 && taken.empty()) continue;

            unbindTextures();
            // The overlay and the scene capture run only in phase 1; the capture's argument is
            // false inside a capture tile.
            if (phase == 1 && fx) {
                fx->drawOverlay();
                fx->captureScene(!captureTile);
            }
            if (phase == 1 && displayFlag) {
                device->setViewport(viewportOf(0, 0, windowWidth, windowHeight));
                if (fx) fx->postProcessGameArea(int32_t(areaX), int32_t(areaY), int32_t(areaWidth), int32_t(areaHeight),
                                                frame.colourMultiplier);
            }
            // Phase 0 handles only the turn's slot (turn 3 gives m = 3); phase 1 handles all 12
            // slots.
            const int32_t firstSlot = phase == 0 ? turn : 0, endSlot = phase == 0 ? turn + 1 : kPlayers;
            for (int32_t m = firstSlot; m < endSlot && fx; ++m) {
                wsViewEffects& record = playerRecords[m];
                // When the record's F entry is set, every view of the slot in the frame is
                // processed, not only the taken ones. In phase 0 the slot's scene is captured
                // before each such view.
                if (record.enabled[wsViewEffects::F]) {
                    for (wsRenderView* view : frame.views) {
                        if (!view || view->playerIndex != m) continue;
                        if (phase == 0) fx->capturePlayerScene(m);
                        fx->drawViewEffects(record, *view, buffer, view->glowList);
                    }
                }
                fx->finishPlayerChain(record, phase == 0);
                for (wsRenderView* view : taken) {
                    if (view->playerIndex != m || view->glowList.empty()) continue;
                    setViewRectangle(*this, *view);
                    FogZeroOff fogOff(*view);
                    fx->drawGlows(*view, buffer, view->glowList, 0);
                }
                // Searches backwards so the last taken view of the slot with a nonzero first fade
                // level and the fade flag draws it. At most one level 0 fade is drawn per slot.
                for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
                    wsRenderView& view = **it;
                    if (view.playerIndex != m || view.fadeLevels[0] == 0.0f ||
                        !(view.flags & wsRenderView::flagScreenFades))
                        continue;
                    if (ops) ops->begin2D(false);
                    fx->drawScreenFade(view, view.fadeLevels[0]);
                    break;
                }
                if (phase == 1 && effectTargetIndex[0] != 0) fx->copyPlayerResult(record);
            }

            // The middle 2D layer (the heads-up display): a capture tile
            // holds only the player views' own, unless one tile is the whole
            // picture, which then shows the frame as drawn.
            const bool wholeFrame = captureTileTotal == 1;
            // Example: captureTileIndex 0 with captureTileTotal 4 skips the layer for non-player
            // views, while a total of 1 draws it for all.
            for (wsRenderView* view : taken) {
                if (!(captureTile && !wholeFrame && view->kind != wsRenderView::kindPlayer) && ops)
                    ops->drawLayer2d(*view, false, false);
                if (view->flags & wsRenderView::flagDebugPrimitives) {
                    if (ops) {
                        const uint32_t key[2] = {kBasic2dKind << 16, wsDrawItem::blended | wsDrawItem::screenSpace};
                        ops->applyDrawItemState(key, *view);
                    }
                    if (passServices.flushDrawPrim2d) {
                        passServices.flushDrawPrim2d(frame.drawPrimBlock);
                    } else if (wsDrawPrim* drawer = wsDrawPrim::instance()) {
                        drawer->flush2d(frame.drawPrimBlock);
                    }
                }
            }
            // The second fade level is searched over all frame views, backwards, with at most one
            // per slot. It runs only after a turn that took views.
            if (!taken.empty() && fx) {
                for (int32_t p = 0; p < kPlayers; ++p) {
                    for (auto it = frame.views.rbegin(); it != frame.views.rend(); ++it) {
                        wsRenderView* view = *it;
                        if (!view || view->playerIndex != p || view->fadeLevels[1] == 0.0f ||
                            !(view->flags & wsRenderView::flagScreenFades))
                            continue;
                        if (ops) ops->begin2D(false);
                        fx->drawScreenFade(*view, view->fadeLevels[1]);
                        break;
                    }
                }
            }
            // Ready for the next player once the manager holds this one's
            // picture; without a manager nothing captured it, so it stays.
            if (phase == 0 && fx) {
                // The turn's picture is stored, the effect targets may be swapped, and the whole
                // back buffer is cleared (with stencil when present) for the next player.
                fx->capturePlayerScene(turn);
                if (effectTargetIndex[0] != 0) swapEffectTargets();
                device->setViewport(viewportOf(0, 0, presentParams.backBufferWidth, presentParams.backBufferHeight));
                device->clear(0, nullptr, CLEAR_TARGET | CLEAR_ZBUFFER | (hasStencil ? CLEAR_STENCIL : 0),
                              frame.clearColour, 1.0f, 0);
            }
        }
    }
    // The main table is selected again so a flat view does not leave its table for the passes that
    // follow.
    if (ops) ops->selectShaderTable(kSceneMainTable);
    drawLetterbox();
}
