// Bytes drive the graphics device's outside-facing calls: debug text with
// outside strings, primitives, tyre-track points, screenshot and capture
// requests, mip-bias names, effect setters with any view and row, and frame
// ends. Every list must stay within its room and the text buffers within
// their size.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/support/graphicsdoubles.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

// Turns the fuzzer's bytes into a stream of calls on one long-lived graphics device and checks its
// bounds after each call. Reader hands out bytes, big-endian 32-bit words, floats made from those
// words' bit patterns, and length-prefixed strings, and returns zeros once the input runs out.
// Each loop step reads an opcode, a view value and twelve floats before the call's own arguments,
// so every call uses up input whether it needs those values or not. The device and the view are
// static, so lists and requests carry over from one input to the next, and check() must hold after
// every call and after the closing frame end.
struct Reader {
    const uint8_t* p;
    size_t n;
    uint8_t byte() {
        if (!n) return 0;
        --n;
        return *p++;
    }
    // Bytes are combined most significant first, so 01 02 03 04 gives 0x01020304. Past the end the
    // missing bytes read as zero, so a tail of 01 02 gives 0x01020000.
    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w = w << 8 | byte();
        return w;
    }
    // The word's bits are reinterpreted, not converted, so NaNs, infinities and denormals all
    // reach the device.
    float real() {
        const uint32_t w = word();
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
    std::string text() {
        // A length byte of 0 to 254 is taken as it is, and 255 asks for 4000 characters. The loop
        // stops when the input ends, so the string can be shorter than asked.
        size_t len = byte();
        if (len == 255) len = 4000;  // now and then a long one
        std::string s;
        for (size_t i = 0; i < len && n; ++i) s.push_back(char(byte()));
        return s;
    }
};

// Aborts when any bound is broken: each debug list within its room, the tyre-track points within
// theirs, every text buffer's used count within its size, a pending capture size in
// 1..kCaptureMaxCubeFace, a pending screenshot with 1 to 16 tiles, and a screenshot name holding
// no '/', ':' or "..".
void check(const wsGraphicsDevice& d) {
    for (const auto& lists : d.debugLists) {
        if (lists.texts.size() > wsGraphicsDevice::kDebugListRoom) std::abort();
        if (lists.primitives.size() > wsGraphicsDevice::kDebugListRoom) std::abort();
        if (lists.texts3d.size() > wsGraphicsDevice::kDebugListRoom) std::abort();
    }
    if (d.tyreTrackPoints.size() > wsGraphicsDevice::kTyreTrackRoom) std::abort();
    for (const auto& b : d.textBuffers)
        if (b.used > wsGraphicsDevice::kTextBufferSize) std::abort();
    if (d.captureRequested && (d.captureSize <= 0 || d.captureSize > kCaptureMaxCubeFace)) std::abort();
    if (d.screenshotRequested && (d.captureTiles < 1 || d.captureTiles > 16)) std::abort();
    // The name test runs whether or not a screenshot is pending, so the stored name must keep
    // these rules at all times.
    if (std::strchr(d.screenshotName, '/') || std::strchr(d.screenshotName, ':') || std::strstr(d.screenshotName, ".."))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Built once per process and never deleted, with no hand-over and a frame length of 0.5, so
    // every input starts from what the earlier inputs left.
    static wsGraphicsDevice* device = [] {
        wsGraphicsDevice* d = new wsGraphicsDevice();
        d->attachRenderer(nullptr, 0.5f);
        return d;
    }();
    static elSSP<elViewport> view = gfxtest::makeView(0, 0x200 | 0x4);
    Reader in{data, size};
    float values[12];
    while (in.n) {
        const uint8_t op = in.byte();
        // One byte picks how the view is read. Below 200, a second byte gives a view index from 0
        // to 13. Otherwise a whole word gives any 32-bit value, so out-of-range views reach the
        // setters too. At the end of input, byte() gives 0, so the index form is used.
        const uint32_t view32 = in.byte() < 200 ? in.byte() % 14 : in.word();
        // All twelve floats are read for every opcode, so each call's own arguments come from the
        // bytes after them.
        for (float& v : values) v = in.real();
        switch (op % 16) {
        // The text always goes through "%s", so fuzzed characters are never read as a format. C++
        // leaves the order in which one call's arguments are evaluated unspecified, so which bytes
        // feed which argument follows the compiler.
        case 0: device->drawText(int32_t(in.word()), int32_t(in.word()), int32_t(in.byte()), "%s", in.text().c_str()); break;
        case 1: device->printLine("%s", in.text().c_str()); break;
        case 2: device->drawText3d(view.get(), elVec3(values[0], values[1], values[2]), in.byte(), "%s", in.text().c_str()); break;
        case 3: device->drawDebugPrimitive(int32_t(in.word()), int32_t(in.word()), in.byte(), in.byte(), values[0], values[1], values[2], values[3]); break;
        case 4: device->addTyreTrackPoint(int32_t(in.word()), (in.word() & 1) != 0, elVec3(values[0], values[1], values[2]), elVec3(), float(in.word()), float(in.word()), values[3], values[4], elColour(values[5], values[6], values[7], values[8])); break;
        case 5: device->resetTyreTracks(); break;
        case 6: device->requestScreenshot(in.text().c_str(), int32_t(in.word()), in.word()); break;
        case 7: {
            elMatrix43 m;
            m.row[3] = elVec3(values[0], values[1], values[2]);
            // The capture position comes from the first three floats, and the last argument is
            // kept to 0..2.
            device->requestCapture(in.text().c_str(), m, int32_t(in.word()), in.word(), in.byte() % 3);
            break;
        }
        case 8: device->setMaterialMipBias(in.text().c_str(), values[0]); break;
        case 9: device->setFadeLevel(values[0], in.word() % 4, view32, int32_t(in.byte() % 4)); break;
        case 10: device->setEffectGroupH(in.byte() & 1, values[0], values[1], values[2], view32, int32_t(in.word())); break;
        case 11: device->setEffectGroupJ(in.byte() & 1, values, view32); break;
        case 12: device->setViewSetting(int32_t(in.word()), view32); (void)device->getViewSetting(view32); break;
        case 13: {
            elVec3 seven[7];
            device->setEffectTransforms(values[0], seven, view32);
            device->setViewScale(view32, values[1]);
            break;
        }
        case 14: device->mergeProxyDebugLists(in.byte() & 1); if (in.byte() & 1) device->clearDebugText(); break;
        // Opcode values whose low four bits are 15 end a frame, so the bounds are also checked
        // right after a frame turns over.
        default: device->endFrame(); break;
        }
        // The bounds are checked after every single call, not only at the end of the input.
        check(*device);
    }
    // A last frame end runs on whatever this input left queued, and the bounds are checked once
    // more.
    device->endFrame();
    check(*device);
    return 0;
}
