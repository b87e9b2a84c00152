// The recording side of the frame hand-over: once a frame the game thread
// (or, while it runs, the loading-screen renderer) waits for a free frame
// record, recycles what it held, records every view with its visuals and
// the debug lists into it, and hands it to the render thread.
//
// Nothing here allocates in a steady frame: views come from the pool, every
// list keeps its room when emptied, and strings live in the text buffers.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>

#include "engine/camera/camera.h"
#include "engine/core/clock.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcustom.h"
#include "engine/visual/visualgroup.h"
#include "platform/host/os/fixedstep.h"
#include "platform/host/os/thread.h"
#include "platform/win/graphics/frames/framehandover.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/graphics/graphicsdevice.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"

namespace {

std::atomic<uint64_t> s_recordPasses{0};

// A 3D visual whose context was made for it (its model) in this recording
// pass, its extra meshes already looked for: making its contexts would change
// nothing, so the call is left out.
inline bool contextsCurrent3d(const elVisual& visual, const wsVisualContext* context, uint64_t pass) {
    return visual.kind == kVisualKind3d && context && context->extrasCheckedInPass == pass &&
           context->checkedVisual == &visual;
}

void copyColour(float out[4], const elVec4& c) {
    out[0] = c.x;
    out[1] = c.y;
    out[2] = c.z;
    out[3] = c.w;
}

}  // namespace

uint32_t wsGraphicsDevice::endFrame() {
    // A thin draw asked for a frame the loading renderer draws is not carried over.
    if (m_async.isRunning() || m_shutDown) {
        m_thinNextDraw = false;
        if (!m_shutDown) waitForLoadingPicture();
        return 1;
    }
    const uint32_t t0 = nowMicroseconds();
    stepCount = waitForBuffer();
    if (stepCount == 0) stepCount = 1;
    const uint32_t waited = nowMicroseconds() - t0;
    recordFrame(false);
    const uint32_t t2 = nowMicroseconds();
    cpuFrameMs = float(uint32_t(t2 - waited - uint32_t(lastFrameStamp))) / 1000.0f;
    lastFrameStamp = t2;
    if (m_thinNextDraw && currentRecord && !currentRecord->screenshotRequested && !currentRecord->captureRequested)
        currentRecord->thinDraw = 1;
    m_thinNextDraw = false;
    submit(false);
    debugLists[0].lineCounter = 5;
    m_profilingSwitch.store((debugFlags & 0x8) != 0);
    return stepCount;
}

void wsGraphicsDevice::waitForLoadingPicture() {
    // The game goes on only once the renderer's next frame has taken the
    // picture: otherwise the picture shows the page at whatever point the
    // game's next update has reached by then (a level load runs within one
    // update, ahead of a slow renderer), a different page from run to run.
    // A renderer that stops records no more frames: the wait ends with it.
    std::unique_lock<std::mutex> lock(m_requestLock);
    while ((screenshotRequested || captureRequested) && m_async.isRunning() &&
           !(m_handOver && m_handOver->isStopRequested()))
        m_requestTaken.wait_for(lock, std::chrono::milliseconds(10));
}

uint32_t wsGraphicsDevice::waitForBuffer() {
    const uint32_t i = bufferIndex;
    uint32_t steps = 1;
    if (m_handOver) {
        steps = m_handOver->waitForBuffer(i);
    } else {
        // No render side attached: hold each frame one display interval
        // (not with the fixed-step switch, which runs unpaced).
        if (!host::fixedStep().on) host::sleepMilliseconds(static_cast<uint32_t>(m_displayIntervalMs.load()));
    }
    currentRecord = &frameRecords[i];
    for (wsRenderView* view : currentRecord->views) {
        view->reset();
        freeViews.push_back(view);
    }
    currentRecord->reset();
    return steps;
}

void wsGraphicsDevice::submit(bool skip) {
    const uint32_t i = bufferIndex;
    wsFrameRecord& record = frameRecords[i];
    record.skip = skip ? 1 : 0;
    record.letterbox = letterbox;
    record.contexts2dFlag = contexts2dFlag;
    // Once the render side has stopped, nobody draws the record.
    if (m_handOver && !m_handOver->isStopRequested()) m_handOver->submit(i, &record);
    bufferIndex = 1 - i;
    currentRecord = nullptr;
    if (wsDrawPrim* drawer = wsDrawPrim::instance()) {
        drawer->advanceFrame();
        drawPrimBlock = uint32_t(drawer->frameBlock);
    } else {
        drawPrimBlock = (drawPrimBlock + 1) % 3;
    }
    textBufferIndex = (textBufferIndex + 1) % 3;
    textBuffers[textBufferIndex].used = 0;
    ++frameCounter;
}

void wsGraphicsDevice::recordFrame(bool loading) {
    if (!currentRecord) return;
    wsFrameRecord& record = *currentRecord;
    // Pass numbers are unique across devices: contexts keep the pass that
    // last saw them, and a context may outlive one device and meet the next.
    m_recordPass = s_recordPasses.fetch_add(1, std::memory_order_relaxed) + 1;
    // The loading renderer records while the game thread may be making a request.
    std::unique_lock<std::mutex> requests(m_requestLock);
    for (elViewport* view : elViewportManager::instance().views()) {
        if (!view->viewFlags[0]) continue;
        if (((view->flags & 0x1000) != 0) != loading) continue;
        if (view->flags & 0x60000000u) continue;
        if (view->parentView) continue;
        recordView(*view);
    }
    if (!loading) appendDebugLists();

    record.cpuFrameMs = cpuFrameMs;
    record.clearColour = clearColour;
    record.drawPrimBlock = drawPrimBlock;
    record.debugFlags = debugFlags;
    record.stepCount = stepCount;
    record.textBuffer = textBuffers[textBufferIndex].bytes;
    record.frameNumber = frameCounter;
    record.loadingFrame = loading ? 1 : 0;
    std::memcpy(record.colourMultiplier, colourMultiplier, sizeof colourMultiplier);

    if (captureRequested) {
        wsRenderView* target = nullptr;
        for (wsRenderView* view : record.views) {
            if (view->kind == 0 && uint32_t(view->playerIndex) == captureViewTag) {
                target = view;
                break;
            }
        }
        if (target) {
            uint32_t limit = 0;
            if (m_renderDevice) {
                const uint32_t w = m_renderDevice->presentParams.backBufferWidth;
                const uint32_t h = m_renderDevice->presentParams.backBufferHeight;
                limit = w < h ? w : h;
            }
            uint32_t tiles = 1;
            uint32_t size = uint32_t(captureSize);
            while (limit != 0 && size > limit) {
                size /= 2;
                tiles *= 2;
            }
            target->left = target->top = 0.0f;
            target->right = target->bottom = float(size) - 1.0f;
            target->width = target->height = float(size);
            target->camera = captureTransform;
            target->previousCamera = captureTransform;
            target->fieldOfView = target->previousFieldOfView = 90.0f;
            target->aspect = 1.0f;
            captureTiles = tiles;
        } else {
            captureRequested = 0;
        }
        captureFlags &= ~0x4Cu;
    }

    record.screenshotRequested = screenshotRequested;
    std::memcpy(record.screenshotName, screenshotName, sizeof screenshotName);
    record.captureTiles = captureTiles;
    record.captureFlags = captureFlags;
    record.captureRequested = captureRequested;
    record.captureViewTag = captureViewTag;
    // Counted as the request is taken (under the lock), not at the submit that
    // follows: a wait that saw the request gone must also see it counted.
    if (record.screenshotRequested || record.captureRequested) m_picturesRecorded.fetch_add(1);
    screenshotRequested = 0;
    screenshotName[0] = '\0';
    captureTiles = captureFlags = 0;
    captureRequested = 0;
    captureTransform.setIdentity();
    captureSize = 0;
    captureViewTag = 0;
    requests.unlock();
    m_requestTaken.notify_all();
}

void wsGraphicsDevice::recordView(elViewport& view) {
    wsRenderView* rv;
    if (freeViews.empty()) {
        rv = new wsRenderView();
        rv->reserveLists();
    } else {
        rv = freeViews.back();
        freeViews.pop_back();
    }
    currentRecord->views.push_back(rv);

    std::strncpy(rv->name, view.name.c_str(), sizeof rv->name - 1);
    rv->name[sizeof rv->name - 1] = '\0';
    if (elCamera* camera = view.camera.get()) {
        rv->orthographic = camera->orthographic ? 1 : 0;
        rv->orthoHalfHeight = camera->orthographicScale;
        rv->camera = camera->transform;
        rv->previousCamera = camera->previousTransform;
        rv->fieldOfView = camera->fov;
        rv->previousFieldOfView = camera->previousFov;
        rv->aspect = camera->aspect;
        rv->nearPlane = camera->nearDistance;
        rv->farPlane = camera->farDistance;
    }
    rv->left = float(view.rect[0]);
    rv->top = float(view.rect[1]);
    rv->right = float(view.rect[2]);
    rv->bottom = float(view.rect[3]);
    rv->width = view.width;
    rv->height = view.height;
    rv->flags = view.flags;
    rv->kind = view.kind;

    if (view.flags & 0x100) {
        for (int i = 0; i < 2; ++i) {
            const elViewport::fog& fog = view.fogs[i];
            rv->fog.start[i] = fog.nearDistance;
            rv->fog.end[i] = fog.farDistance;
            rv->fog.limit[i] = fog.limits[0];
            rv->fog.height[i] = fog.limits[1];
            copyColour(rv->fog.colour[i], fog.colour);
            rv->fog.enabled[i] = fog.enabled;
        }
    }
    for (int i = 0; i < 4; ++i) {
        const elViewport::light& light = view.lights[i];
        rv->lightDirections[i][0] = light.direction.x;
        rv->lightDirections[i][1] = light.direction.y;
        rv->lightDirections[i][2] = light.direction.z;
        copyColour(rv->ambientColours[i], light.colours[0]);
        copyColour(rv->diffuseColours[i], light.colours[1]);
        copyColour(rv->specularColours[i], light.colours[2]);
    }

    const uint32_t player = uint32_t(view.playerIndex);
    if ((view.flags & 0x200) && player < kViews) {
        rv->postEffectSettings = viewEffects[player];
        float* r = rv->postEffectSettings.rectangle;
        r[0] = rv->left;
        r[1] = rv->right;
        r[2] = rv->top;
        r[3] = rv->bottom;
        r[4] = rv->width;
        r[5] = rv->height;
        rv->postEffectSettings.enabled[wsViewEffects::reset] = (effectsChanged >> player) & 1u;
        effectsChanged &= ~(1u << player);
    }
    rv->playerIndex = view.playerIndex;
    rv->viewTag = view.word2;
    if (player < kViews) {
        rv->fadeLevels[0] = fadeLevels[0][player];
        rv->fadeLevels[1] = fadeLevels[1][player];
        rv->viewScale = viewScales[player];
    }
    rv->fadeEnabled = view.fadeEnabled;
    rv->fadeValue = view.fadeValue;
    rv->alphaReference = alphaReference;
    for (int32_t& s : rv->statistics) s = 0;

    // The camera's side planes, eye and forward for the contexts' culling.
    if (elCamera* camera = view.camera.get()) camera->computeFrustumPlanes();
    GroupPath path;
    path.recordPass = m_recordPass;
    recordVisuals(view.visuals, view, *rv, path);
}

[[gnu::always_inline]] inline bool wsGraphicsDevice::recordContext(wsVisualContext& context, elViewport& view,
                                                                   wsRenderView& renderView,
                                                                   vectorfast<wsDrawItem>& items) {
    const uint32_t first = items.size();
    const uint32_t index = renderView.contextList.size();
    const bool recorded = context.syncFrame(bufferIndex, view, renderView, items);
    wsDrawItem* added = items.data() + first;
    wsDrawItem* const end = items.end();
    if (!recorded && added == end) return false;
    // The items name their context by its place in the view's list (most
    // contexts add one or two).
    for (; added != end; ++added) added->word[3] = index;
    // The record takes one use for all its views, not one a view.
    if (context.heldInPass != m_recordPass) {
        context.heldInPass = m_recordPass;
        currentRecord->heldContexts.emplace_back(&context);
    }
    renderView.contextList.push_back(wsContextRef::borrowed(&context));
    return recorded;
}

void wsGraphicsDevice::recordShadowSubContext(wsVisualContext* sub, elViewport& view, wsRenderView& renderView,
                                              int32_t a, int32_t b) {
    if (!sub) return;
    if (sub->frameStamp != frameCounter) {
        sub->frameStamp = frameCounter;
        currentRecord->shadowCasters.push_back(sub);
    }
    if (sub->castsShadowInto(bufferIndex, view, a, b)) renderView.shadowCasters.push_back(sub);
    recordContext(*sub, view, renderView, renderView.drawItems3d);
}

void wsGraphicsDevice::recordVisuals(const vectorfast<elSSP<elVisual>>& list, elViewport& view,
                                     wsRenderView& renderView, GroupPath& path) {
    // What stays the same for the whole view.
    const uint32_t player = uint32_t(view.playerIndex);
    const uint32_t playerBit = player < 32 ? 1u << player : 0u;
    const bool ownShadowCasters = (view.flags & 0x40) != 0;
    const uint64_t pass = path.recordPass;
    const elSSP<elVisual>* entries = list.data();
    const uint32_t count = list.size();
    int32_t shown3d = 0;
    for (uint32_t n = 0; n < count; ++n) {
        elVisual* visual = entries[n].get();
        if (!visual) continue;
        wsVisualContext* context = static_cast<wsVisualContext*>(visual->context.get());
        // The view mask as the pass's first view saw it, or read now.
        uint32_t viewMask;
        if (contextsCurrent3d(*visual, context, pass)) {
            viewMask = context->checkedViewMask;
        } else {
            createVisualContextAt(visual, view.playerIndex, path);
            context = static_cast<wsVisualContext*>(visual->context.get());
            viewMask = visual->kind == kVisualKind3d ? static_cast<elVisual3d*>(visual)->viewMask : 0u;
        }
        if (!visual->shown) continue;
        // 3D visuals first: nearly every visual is one.
        if (visual->kind == kVisualKind3d) {
            ++shown3d;
            if (!(viewMask & playerBit)) continue;
            if (!context) continue;
            if (!captureRequested && context->isCulled(bufferIndex, view)) continue;
            if (ownShadowCasters) {
                for (uint32_t i = 0; i < 2; ++i) {
                    elModelResource mesh;
                    bool on = false;
                    if (context->subContexts[i] && context->extraMesh(i, mesh, on) && on)
                        recordShadowSubContext(context->subContexts[i].get(), view, renderView, -1, -1);
                }
            }
            recordContext(*context, view, renderView, renderView.drawItems3d);
            continue;
        }
        if (visual->kind == kVisualKindGroup) {
            if (!path.enter(visual)) continue;
            recordVisuals(static_cast<elVisualGroup*>(visual)->children, view, renderView, path);
            path.leave();
            continue;
        }
        switch (visual->kind) {
        case kVisualKind2d:
            if (context && (renderView.flags & 0x4)) recordContext(*context, view, renderView, renderView.drawItems2d);
            break;
        case kVisualKindGlow:
            if (context && !captureRequested) {
                recordContext(*context, view, renderView, renderView.drawItems3d);
                renderView.glowList.push_back(context);
            }
            break;
        case kVisualKindDecal:
            if (context) {
                recordContext(*context, view, renderView, renderView.drawItems3d);
                currentRecord->decals.push_back(context);
            }
            break;
        case kVisualKindLight:
            if (context) {
                recordContext(*context, view, renderView, renderView.drawItems3d);
                renderView.lightList.push_back(context);
            }
            break;
        case kVisualKindParticle:
        case kVisualKindCustom:
            if (context && (renderView.flags & 0x18)) {
                recordContext(*context, view, renderView, renderView.drawItems3d);
                const elVisualCustomBase* custom = static_cast<elVisualCustomBase*>(visual);
                if (custom->model.isValid() && ownShadowCasters && context->subContexts[0])
                    recordShadowSubContext(context->subContexts[0].get(), view, renderView, -1, custom->word);
            }
            break;
        default:
            break;
        }
    }
    // The 3D visuals shown in the view, drawn or not (nothing reads it while recording).
    renderView.statistics[0] += shown3d;
}

void wsGraphicsDevice::appendDebugLists() {
    if (!currentRecord) return;
    wsFrameRecord& record = *currentRecord;
    DebugLists& game = debugLists[0];
    for (const Text3d& t : game.texts3d) {
        if (!t.view || !t.view->camera) continue;
        float x = 0.0f, y = 0.0f;
        if (!worldToScreen(*t.view->camera, t.position, x, y, *t.view)) continue;
        // 8 pixels per character of the longest line.
        uint32_t longest = 0, line = 0;
        for (const char* c = t.text; c && *c; ++c) {
            if (*c == '\n') {
                line = 0;
                continue;
            }
            if (++line > longest) longest = line;
        }
        const float width = float(longest * 8);
        wsDebugTextRecord text;
        text.colourCode = t.colourCode;
        text.x = x - width * 0.5f;
        text.y = y;
        text.positioned = 1;
        text.text = t.text;
        game.texts.push_back(text);
    }
    game.texts3d.clear();
    record.texts.swap(game.texts);
    record.primitives.swap(game.primitives);
    record.profileEntries[0].swap(profileEntries[0]);
    record.profileEntries[1].swap(profileEntries[1]);
    record.tyreTrackPoints.swap(tyreTrackPoints);
}

bool wsGraphicsDevice::waitForPicturesDrawn(uint32_t boundMs) {
    // Wall time, not the performance counter: tests may hold that one still.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        bool pending;
        {
            std::lock_guard<std::mutex> lock(m_requestLock);
            pending = screenshotRequested != 0 || captureRequested != 0;
        }
        // A request nobody records yet goes into the game thread's next frame.
        if (pending && !m_async.isRunning()) return true;
        if (!pending && (!m_handOver || m_handOver->isStopRequested() ||
                         m_handOver->picturesFinished() >= m_picturesRecorded.load()))
            return true;
        if (std::chrono::steady_clock::now() - start >= std::chrono::milliseconds(boundMs)) return false;
        host::sleepMilliseconds(1);
    }
}

// --- the loading-screen renderer ---

void wsGraphicsDevice::startLoadingRenderer(asyncRenderCallback* callback) {
    if (!m_async.handle || m_shutDown || m_async.isRunning()) return;
    m_loadingScreen.screen = callback;
    // Loading frames carry no game-thread timings.
    wsThreadProfile& game = getThreadProfiles()[0];
    game.enabled = 0;
    game.clear();
    m_profilingSwitch.store(false);
    // An empty frame, then the first loading frame, before the thread takes over.
    waitForBuffer();
    submit(true);
    stepCount = waitForBuffer();
    if (stepCount == 0) stepCount = 1;
    recordFrame(true);
    appendDebugLists();
    submit(false);
    m_async.startRendering(&m_loadingScreen);
}

void wsGraphicsDevice::stopLoadingRenderer() {
    if (m_async.isRunning()) {
        m_async.stopRendering();
        m_loadingScreen.screen = nullptr;
    }
    elViewportManager::instance().mergePending();
}

uint32_t wsGraphicsDevice::beginLoadingFrame() {
    stepCount = waitForBuffer();
    if (stepCount == 0) stepCount = 1;
    return stepCount;
}

void wsGraphicsDevice::submitLoadingFrame() {
    if (m_handOver && m_handOver->isStopRequested()) return;
    recordFrame(true);
    // A loading page held on a fixed-step run draws hundreds of frames nobody
    // looks at while its timers count down: thin them as the game's are.
    const uint32_t every = m_loadingDrawEvery.load(std::memory_order_relaxed);
    if (every > 1 && currentRecord && !currentRecord->screenshotRequested && !currentRecord->captureRequested &&
        ++m_loadingFrames % every != 0)
        currentRecord->thinDraw = 1;
    submit(false);
}

void wsGraphicsDevice::restartLoadingRenderer(wsAsyncRenderCallback* callback) {
    if (callback) m_async.startRendering(callback);
}

void wsGraphicsDevice::drainFrames() {
    wsAsyncRenderCallback* callback = nullptr;
    if (m_async.isRunning()) {
        callback = m_async.currentCallback();
        m_async.stopRendering();
    }
    frameRecords[0].skip = 1;
    frameRecords[1].skip = 1;
    for (int i = 0; i < 2; ++i) {
        waitForBuffer();
        submit(true);
    }
    if (DecalRegistry* decals = decalRegistry())
        for (wsVisualContext* decal : decals->lists[0]) decal->rebuild = 1;
    debugLists[0].texts.clear();
    profileEntries[0].clear();
    profileEntries[1].clear();
    restartLoadingRenderer(callback);
}

bool wsGraphicsDevice::sendCommandAroundLoading(wsRenderCommand& command) {
    wsAsyncRenderCallback* callback = nullptr;
    if (m_async.isRunning()) {
        callback = m_async.currentCallback();
        m_async.stopRendering();
    }
    const bool ok = m_handOver && m_handOver->sendCommand(command);
    restartLoadingRenderer(callback);
    return ok;
}

void wsGraphicsDevice::loadPackTextures() {
    wsPackTexturesCommand command;
    sendCommandAroundLoading(command);
}

// --- levels ---

void wsGraphicsDevice::setUpLevelRendering(const elLevelRenderSettings& settings) {
    // The debug drawer's per-frame lists get their room for the level. The render
    // thread reads those lists while it flushes a frame: let it finish first.
    if (wsDrawPrim* drawer = wsDrawPrim::instance()) {
        drainFrames();
        drawer->reserveLists();
    }
    wsLevelSetUpCommand command;
    command.unused0 = settings.words[0];
    command.halfSpeedAllowed = settings.halfSpeedAllowed;
    command.shadowLevelValue = int32_t(settings.words[1]);
    command.tyreTrackLevelValue = int32_t(settings.words[2]);
    command.unused1[0] = settings.bytes[0];
    command.unused1[1] = settings.bytes[1];
    command.postEffectLevelBytes[0] = settings.bytes[2];
    command.postEffectLevelBytes[1] = settings.bytes[3];
    command.depthPassTarget1Wanted = settings.bytes[4];
    command.depthPassTarget2Wanted = settings.bytes[5];
    command.viewTargetCount = std::clamp(settings.viewTargetCount, 0, elLevelRenderSettings::kMaxViewTargets);
    for (int32_t i = 0; i < command.viewTargetCount; ++i) command.viewTargets[i] = settings.viewTargets[i];
    sendCommandAroundLoading(command);
}

void wsGraphicsDevice::unloadLevelRendering(bool shaders, bool shadows, bool tyreTracks, bool) {
    emptyDecalRegistry();
    drainFrames();
    // Given back only once no frame in flight can read the lists any more.
    if (wsDrawPrim* drawer = wsDrawPrim::instance()) drawer->releaseLists();
    wsLevelUnloadCommand command;
    command.releaseShaderLevel = shaders ? 1 : 0;
    command.releaseShadowLevel = shadows ? 1 : 0;
    command.releaseTyreTrackLevel = tyreTracks ? 1 : 0;
    sendCommandAroundLoading(command);
    for (DebugLists& lists : debugLists) {
        lists.texts.clear();
        lists.primitives.clear();
        lists.texts3d.clear();
    }
    resetViewEffectsForUnload();
}
