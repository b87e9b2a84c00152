/*
 * Turns the capture switch text into requests, decides which frames a thinned run draws in full,
 * and hands the requests due at a frame to the graphics device. parseCaptureRequests splits the
 * text at commas and gives each entry to parseOne. parseOne strips one "cube:" or "window:"
 * prefix, splits name from frame at the last '@', and reads the size or tile suffix. One bad entry
 * empties the whole list.
 */
#include "platform/win/graphics/capture/capturerequests.h"

#include <cstdlib>
#include <cstring>

#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "engine/visual/viewports/viewportmanager.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

// Example: "a.b" passes, while "a..b" or a name with '/' fails.
bool plainName(const std::string& name) {
    if (name.empty() || name.size() > 200) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' || c == '.';
        if (!ok || (c == '.' && i + 1 < name.size() && name[i + 1] == '.')) return false;
    }
    return true;
}

// A whole decimal number in [low, high].
bool number(const std::string& text, int64_t low, int64_t high, int64_t& out) {
    // At most nine digits and no sign, so strtoll cannot overflow.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    out = std::strtoll(text.c_str(), nullptr, 10);
    return out >= low && out <= high;
}

bool parseOne(const std::string& entry, wsCaptureRequest& r, std::string& why) {
    std::string rest = entry;
    // Only one prefix is taken: "cube:window:x@1" leaves the name "window:x", which fails
    // plainName.
    if (rest.rfind("cube:", 0) == 0) {
        r.cube = true;
        rest = rest.substr(5);
    } else if (rest.rfind("window:", 0) == 0) {
        r.window = true;
        rest = rest.substr(7);
    }
    // Example: "cube:sky@120/512" gives name "sky", size 512 and frame 120.
    const size_t at = rest.rfind('@');
    if (at == std::string::npos) return false;
    r.name = rest.substr(0, at);
    std::string when = rest.substr(at + 1);
    int64_t value = 0;
    if (r.cube) {
        const size_t slash = when.find('/');
        if (slash == std::string::npos || !number(when.substr(slash + 1), 1, 16384, value)) return false;
        // Sizes 4097..16384 parse but fail with a reason in `why`, which the caller quotes in the
        // error.
        if (value > kCaptureMaxCubeFace) {
            why = "cube faces of " + std::to_string(value) + " are too large to assemble; the largest is " +
                  std::to_string(kCaptureMaxCubeFace);
            return false;
        }
        r.size = int32_t(value);
        when = when.substr(0, slash);
    } else if (!r.window) {
        // Example: "shot@300x4" gives 4 tiles at frame 300. Window entries take no suffix, so
        // "window:w@5x2" fails.
        const size_t x = when.find('x');
        if (x != std::string::npos) {
            if (!number(when.substr(x + 1), 1, 16, value)) return false;
            r.tiles = int32_t(value);
            when = when.substr(0, x);
        }
    }
    if (!number(when, 1, 100000000, value)) return false;
    r.frame = uint32_t(value);
    return plainName(r.name);
}

}  // namespace

bool parseCaptureRequests(const char* text, std::vector<wsCaptureRequest>& out, std::string& error) {
    out.clear();
    if (!text || !*text) return true;
    std::string all(text);
    size_t start = 0;
    // `<=` makes a trailing comma yield an empty last entry, which fails; empty text already
    // returned true.
    while (start <= all.size()) {
        size_t comma = all.find(',', start);
        if (comma == std::string::npos) comma = all.size();
        const std::string entry = all.substr(start, comma - start);
        wsCaptureRequest r;
        std::string why;
        if (!parseOne(entry, r, why)) {
            error = "PELMAR_CAPTURE: cannot read \"" + entry + "\" (" +
                    (why.empty() ? std::string("expected name@frame[xtiles], window:name@frame or cube:name@frame/size")
                                 : why) +
                    ")";
            out.clear();
            return false;
        }
        out.push_back(r);
        start = comma + 1;
    }
    return true;
}

bool captureRunDraws(const std::vector<wsCaptureRequest>& requests, uint32_t frame, uint32_t every) {
    // Example with every 10 and a picture at frame 95: frame 37 is drawn (95 - 37 = 58 <= 60),
    // frame 34 is not (61). Frames after a picture get no extra draws.
    if (every <= 1 || requests.empty() || frame % every == 0) return true;
    for (const wsCaptureRequest& r : requests)
        if (r.frame >= frame && r.frame - frame <= kCaptureDrawAhead) return true;
    return false;
}

bool fixedStepRunDraws(const std::vector<wsCaptureRequest>& requests, uint32_t frame, uint32_t every) {
    // With no requests, only multiples of `every` are drawn.
    if (requests.empty()) return every <= 1 || frame % every == 0;
    return captureRunDraws(requests, frame, every);
}

uint32_t issueCaptureRequests(const std::vector<wsCaptureRequest>& requests, uint32_t frame) {
    wsGraphicsDevice* graphics = wsGraphicsDevice::instance();
    if (!graphics) return 0;
    uint32_t due = 0;
    for (const wsCaptureRequest& r : requests) {
        // The frame must match exactly, so a request whose frame is never passed here is never
        // issued.
        if (r.frame != frame) continue;
        ++due;
        if (r.window) {
            graphics->requestWindowPicture(r.name.c_str());
            continue;
        }
        if (!r.cube) {
            graphics->requestScreenshot(r.name.c_str(), r.tiles, kCaptureSwitchFlags);
            continue;
        }
        elMatrix43 transform;
        elViewport* view = elViewportManager::instance().getDefaultViewport();
        // Without a default viewport camera, the transform stays as default-constructed.
        if (view && view->camera.get()) transform = view->camera->transform;
        graphics->requestCapture(r.name.c_str(), transform, r.size, kCaptureSwitchFlags, 0);
    }
    return due;
}
