// The offline passes over a joined capture: one worker per processor on a
// band of rows each, writing one output file per pass.
#include <cstdio>
#include <memory>

#include "platform/host/gpu/device.h"
#include "platform/host/gpu/memorytexture.h"
#include "platform/host/os/thread.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturebmp.h"
#include "platform/win/graphics/capture/captureworkers.h"
#include "platform/win/graphics/device/renderview.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/graphics/shaders/shadersources.h"

namespace {

// Copies level 0 of a texture into an in-memory image.
bool loadTextureImage(wsRenderDevice& rd, hostgpu::Texture* texture, BmpRowCache& image) {
    if (!texture || !rd.device) return false;
    uint32_t width = 0, height = 0;
    std::vector<uint32_t> pixels;
    if (!hostgpu::readLevel0Argb(*rd.device, texture, width, height, pixels)) return false;
    image.hold(width, height, std::move(pixels));
    return image.isOpen();
}

// The prepare step of "vel_blur": the post-effect renderer's motion-blur
// mask (or the default texture) as one image shared by every worker; the
// pass frees it.
bool loadMotionBlurMask(wsRenderDevice& rd, std::vector<CaptureWorker>& workers) {
    hostgpu::Texture* texture = rd.postEffectTargets ? rd.postEffectTargets->motionBlurMask() : nullptr;
    if (!texture) texture = rd.blankTexture;
    auto image = std::make_unique<BmpRowCache>();
    if (!loadTextureImage(rd, texture, *image)) return false;
    BmpRowCache* shared = image.release();
    for (CaptureWorker& w : workers) w.maskImage = shared;
    return true;
}

void freeMask(std::vector<CaptureWorker>& workers) {
    BmpRowCache* mask = workers.empty() ? nullptr : workers.front().maskImage;
    for (CaptureWorker& w : workers) w.maskImage = nullptr;
    delete mask;
}

void trace(const char* text, const std::string& name) {
    if (wsRenderDevice::traceCaptures) std::fprintf(stderr, "pelmar: capture %s %s\n", text, name.c_str());
}

}  // namespace

bool wsRenderDevice::runCapturePass(const char* passName, uint32_t (*worker)(void*), std::vector<CaptureWorker>& workers,
                                    const wsCaptureView& view, bool (*prepare)(wsRenderDevice&, std::vector<CaptureWorker>&),
                                    uint32_t width, uint32_t height) {
    // 1. The full image and its bands.
    const int32_t n = view.tiles > 0 ? view.tiles : 1;
    const uint32_t fullWidth = width * uint32_t(n), fullHeight = height * uint32_t(n);
    const uint32_t count = uint32_t(workers.size());
    if (count == 0 || fullWidth == 0 || fullHeight == 0) return false;
    const std::string outputName = view.name + "_" + passName + ".bmp";
    // An output the host file cannot size fails the pass before any worker starts.
    const uint64_t bytes = kCaptureBmpHeaderBytes + uint64_t(fullWidth) * fullHeight * 4u;
    if (bytes > kCaptureMaxFileBytes || outputName.size() > 255) {
        trace("pass output too large:", outputName);
        return false;
    }
    // 2. The prepare step.
    if (prepare && !prepare(*this, workers)) return false;
    // 3-4. The output with its headers and its whole length.
    elSSP<wsHostFile> output = createHostFile(outputName);
    bool ok = output.get() != nullptr;
    if (ok) {
        uint8_t header[kCaptureBmpHeaderBytes];
        writeCaptureBmpHeader(header, fullWidth, fullHeight);
        ok = output->write(header, sizeof header) == int32_t(sizeof header) && output->setSize(bytes);
    }
    if (!ok) {
        freeMask(workers);
        if (output.get()) {
            output->close();
            deleteCaptureFile(outputName);
        }
        return false;
    }
    // 5-6. One thread per worker on its band.
    host::CriticalSection lock;
    std::atomic<int32_t> rowsDone{0};
    std::vector<std::unique_ptr<host::Thread>> threads;
    for (uint32_t i = 0; i < count; ++i) {
        CaptureWorker& w = workers[i];
        w.output = output;
        w.lock = &lock;
        w.rowsDone = &rowsDone;
        w.width = fullWidth;
        w.height = fullHeight;
        captureBand(fullHeight, count, i, w.firstRow, w.endRow);
        host::Thread* thread = host::Thread::create(worker, &w, false);
        if (!thread) break;
        threads.emplace_back(thread);
    }
    // 7. Every thread is joined on its own: no limit on their number.
    for (auto& thread : threads) thread->wait(host::kWaitForever);
    // The pass is written only when every band is: a worker that found an
    // input missing or failed a read left its rows out, and a later pass must
    // not read that file as this pass's result.
    bool allWritten = threads.size() == count;
    for (auto& thread : threads) {
        uint32_t code = 0;
        if (!thread->exitCode(code) || code != 0) allWritten = false;
    }
    // 8-9. The mask and this pass's hold on the output go.
    freeMask(workers);
    for (CaptureWorker& w : workers) w.output.reset();
    output->close();
    trace(allWritten ? "pass written" : "pass not written (a band failed)", outputName);
    return allWritten;
}

void wsRenderDevice::postProcessCapture(wsHostFile* depth, wsHostFile* velocity, const wsCaptureView& view, wsHostFile* colour,
                                        uint32_t width, uint32_t height) {
    if (!colour || !view.renderViews) return;
    // 1. The capture render view over the full image.
    const int32_t n = view.tiles > 0 ? view.tiles : 1;
    const uint32_t fullWidth = width * uint32_t(n), fullHeight = height * uint32_t(n);
    auto captureView = std::make_unique<wsRenderView>();
    captureView->fieldOfView = captureView->previousFieldOfView = 60.0f;
    captureView->nearPlane = 0.1f;
    captureView->farPlane = 1000.0f;
    for (wsRenderView* rv : *view.renderViews) {
        if (!rv || rv->kind != wsRenderView::kindGameArea) continue;
        captureView->camera = rv->camera;
        captureView->previousCamera = rv->previousCamera;
        captureView->fieldOfView = rv->fieldOfView;
        captureView->previousFieldOfView = rv->previousFieldOfView;
        captureView->nearPlane = rv->nearPlane;
        captureView->farPlane = rv->farPlane;
        captureView->postEffectSettings = rv->postEffectSettings;
        break;
    }
    captureView->left = captureView->top = 0.0f;
    captureView->right = float(fullWidth) - 1.0f;
    captureView->bottom = float(fullHeight) - 1.0f;
    captureView->width = float(fullWidth);
    captureView->height = float(fullHeight);
    captureView->aspect = float(fullWidth) / float(fullHeight);
    buildViewMatrices(*captureView, false);
    const wsCaptureMatrices matrices = captureMatrices(*captureView);
    const wsCaptureEffectSettings settings = captureEffectSettings(captureView->postEffectSettings);

    // 2-3. The passes that apply.
    const uint32_t effectMask = view.postMask & (postEffectTargets ? postEffectTargets->effectMask() : 0xFFFFFFFFu);
    const bool ssao = depth && (effectMask & 0x200u);
    // Without a depth image the blur has no input: the pass is skipped.
    const bool velocityBlur =
        depth && (velocity || (settings.velocityBlurOn && settings.velocityAlpha > 0.001f && (effectMask & 0x40u)));
    const bool radial = settings.radialBlurOn && settings.radialKind == 0 && (effectMask & 0x4u);
    if (!ssao && !velocityBlur && !radial) return;

    // 4. The workers, each with its own read handles.
    const uint32_t wanted = captureWorkerCount ? captureWorkerCount : std::max(1u, host::processorCount());
    std::vector<CaptureWorker> workers;
    workers.reserve(wanted);
    for (uint32_t i = 0; i < wanted; ++i) {
        CaptureWorker w;
        w.matrices = &matrices;
        w.settings = &settings;
        w.colourIn = colour->reopen();
        if (depth) w.depthIn = depth->reopen();
        if (velocity) w.velocityIn = velocity->reopen();
        if (!w.colourIn.get() || (depth && !w.depthIn.get()) || (velocity && !w.velocityIn.get())) continue;
        workers.push_back(std::move(w));
    }
    if (workers.empty()) return;

    // 5-8. The passes in order, each reading the one before.
    struct Pass {
        bool applies;
        const char* name;
        uint32_t (*worker)(void*);
        bool (*prepare)(wsRenderDevice&, std::vector<CaptureWorker>&);
    };
    const Pass passes[3] = {
        {ssao, "ssao", ssaoWorker, nullptr},
        {velocityBlur, "vel_blur", velocity ? velocityBlurWorker : cameraBlurWorker, loadMotionBlurMask},
        {radial, "motion_blur", radialBlurWorker, nullptr},
    };
    for (int p = 0; p < 3; ++p) {
        if (!passes[p].applies) continue;
        if (!runCapturePass(passes[p].name, passes[p].worker, workers, view, passes[p].prepare, width, height)) break;
        bool later = false;
        for (int q = p + 1; q < 3; ++q) later = later || passes[q].applies;
        if (!later) break;
        // The next pass reads this one's output; a reopen that fails fails the pass.
        const std::string outputName = view.name + "_" + passes[p].name + ".bmp";
        wsHostFile written(outputName.c_str(), wsHostFile::Mode::read);
        bool reopened = written.isOpen();
        for (CaptureWorker& w : workers) {
            w.colourIn = reopened ? written.reopen() : elSSP<wsHostFile>();
            reopened = reopened && w.colourIn.get();
        }
        if (!reopened) {
            trace("pass output cannot be reopened:", outputName);
            break;
        }
    }
}
