// Debug text, primitives, profile entries and tyre-track points: gathered on
// the game thread (list 0) and the proxy thread (list 1), handed to the
// frame record once a frame. Strings live in the fixed text buffers; lists
// stop growing at their room, so outside input cannot make them grow every
// frame.

#include <cstdio>
#include <cstring>

#include "engine/visual/viewports/viewport.h"
#include "platform/host/os/thread.h"
#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/geometry/drawprim.h"
#include "platform/win/graphics/frames/framerecord.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {
// Returned when a text buffer is full or no format is given, so callers always get a terminated
// string.
const char kEmpty[1] = {'\0'};
}  // namespace

// List 1 is used only when a proxy thread id has been published and the caller is that thread;
// while the id is 0, every caller uses list 0.
uint32_t wsGraphicsDevice::callingThreadList() const {
    const uint32_t proxy = wsThreadProxy::threadIdValue.load();
    return proxy != 0 && host::currentThreadId() == proxy ? 1u : 0u;
}

// The proxy list always uses buffer 3; the game thread uses whichever buffer textBufferIndex
// selects.
wsGraphicsDevice::TextBuffer& wsGraphicsDevice::currentTextBuffer(uint32_t list) {
    return list == 1 ? textBuffers[3] : textBuffers[textBufferIndex];
}

const char* wsGraphicsDevice::formatText(uint32_t list, const char* format, va_list args) {
    TextBuffer& buffer = currentTextBuffer(list);
    // Once used reaches the buffer size, every further text is the empty string.
    if (buffer.used >= kTextBufferSize || !format) return kEmpty;
    char* out = buffer.bytes + buffer.used;
    const uint32_t room = kTextBufferSize - buffer.used;
    // vsnprintf returns the length it would have written, so stored is cut to what fit. With 10
    // bytes of room, a 25-character text stores 9 characters and its terminator.
    const int n = std::vsnprintf(out, room, format, args);
    uint32_t stored = n < 0 ? 0u : uint32_t(n);
    if (stored > room - 1) stored = room - 1;
    out[stored] = '\0';
    // The next text starts just after this one's terminator.
    buffer.used += stored + 1;
    return out;
}

const char* wsGraphicsDevice::copyText(uint32_t list, const char* text) {
    // Copied as it stands, cut like formatted text: outside text is never a format.
    TextBuffer& buffer = currentTextBuffer(list);
    if (buffer.used >= kTextBufferSize) return kEmpty;
    if (!text) text = "";
    char* out = buffer.bytes + buffer.used;
    const uint32_t room = kTextBufferSize - buffer.used;
    // strnlen stops at room − 1, so the terminator always fits.
    const uint32_t length = uint32_t(strnlen(text, room - 1));
    std::memcpy(out, text, length);
    out[length] = '\0';
    buffer.used += length + 1;
    return out;
}

void wsGraphicsDevice::printLine(const char* format, ...) {
    // Nothing is gathered while the loading renderer runs.
    if (isLoadingRendererRunning()) return;
    const uint32_t list = callingThreadList();
    DebugLists& lists = debugLists[list];
    // A full list drops the new line before formatting, so it takes no room in the text buffer
    // either.
    if (lists.texts.size() >= kDebugListRoom) return;
    va_list args;
    va_start(args, format);
    const char* text = formatText(list, format, args);
    va_end(args);
    wsDebugTextRecord record;
    record.column = 1;
    // Each printLine call takes the next row, counting up from the lineCounter that the clear
    // functions reset to 5.
    record.row = lists.lineCounter;
    record.colourCode = 70;
    record.text = text;
    lists.texts.push_back(record);
    ++lists.lineCounter;
}

void wsGraphicsDevice::drawText(int32_t column, int32_t row, int32_t colourCode, const char* format, ...) {
    if (isLoadingRendererRunning()) return;
    const uint32_t list = callingThreadList();
    DebugLists& lists = debugLists[list];
    if (lists.texts.size() >= kDebugListRoom) return;
    va_list args;
    va_start(args, format);
    const char* text = formatText(list, format, args);
    va_end(args);
    wsDebugTextRecord record;
    record.column = column;
    record.row = row;
    record.colourCode = colourCode;
    record.text = text;
    lists.texts.push_back(record);
}

void wsGraphicsDevice::drawText3d(elViewport* view, const elVec3& position, int32_t colourCode, const char* format,
                                  ...) {
    if (isLoadingRendererRunning()) return;
    const uint32_t list = callingThreadList();
    DebugLists& lists = debugLists[list];
    // 3D texts have their own room limit, separate from the 2D text list.
    if (lists.texts3d.size() >= kDebugListRoom) return;
    va_list args;
    va_start(args, format);
    const char* text = formatText(list, format, args);
    va_end(args);
    Text3d record;
    record.view = view;
    record.position = position;
    record.colourCode = colourCode;
    record.text = text;
    lists.texts3d.push_back(record);
}

void wsGraphicsDevice::drawDebugPrimitive(int32_t column, int32_t row, int32_t width, int32_t height, float red,
                                          float green, float blue, float alpha) {
    if (isLoadingRendererRunning()) return;
    DebugLists& lists = debugLists[callingThreadList()];
    if (lists.primitives.size() >= kDebugListRoom) return;
    wsDebugPrimitiveRecord record;
    record.column = column;
    record.row = row;
    record.width = width;
    record.height = height;
    record.red = red;
    record.green = green;
    record.blue = blue;
    record.alpha = alpha;
    lists.primitives.push_back(record);
}

void wsGraphicsDevice::clearDebugText() {
    const uint32_t list = callingThreadList();
    DebugLists& lists = debugLists[list];
    // The 3D text list is not cleared here.
    lists.texts.clear();
    lists.primitives.clear();
    lists.lineCounter = 5;
    // Resetting used reuses the buffer from its start, so later texts overwrite the strings handed
    // out before; the records pointing at them were cleared just above.
    currentTextBuffer(list).used = 0;
}

void wsGraphicsDevice::mergeProxyDebugLists(bool skip) {
    // The primitive drawer merges its own proxy block even when skip is set.
    if (wsDrawPrim* drawer = wsDrawPrim::instance()) drawer->mergeProxyBlock(skip);
    if (skip) return;
    DebugLists& proxy = debugLists[1];
    DebugLists& game = debugLists[0];
    // Each proxy string is copied into a game-thread buffer, because buffer 3 is emptied below. If
    // that buffer is full, the copy becomes the empty string.
    for (const wsDebugTextRecord& t : proxy.texts) {
        wsDebugTextRecord copy = t;
        copy.text = copyText(0, t.text);
        game.texts.push_back(copy);
    }
    for (const wsDebugPrimitiveRecord& p : proxy.primitives) game.primitives.push_back(p);
    for (const Text3d& t : proxy.texts3d) {
        Text3d copy = t;
        copy.text = copyText(0, t.text);
        game.texts3d.push_back(copy);
    }
    proxy.texts.clear();
    proxy.primitives.clear();
    proxy.texts3d.clear();
    // Reset only after every proxy string has been copied out above.
    textBuffers[3].used = 0;
    proxy.lineCounter = 5;
}

void wsGraphicsDevice::addProfileEntry(int32_t thread, uint32_t value, const char* name, uint32_t value2) {
    // Only threads 0 and 1 have profile lists; any other value is dropped.
    if (thread < 0 || thread > 1) return;
    wsProfileRecord record;
    record.value = value;
    record.value2 = value2;
    // The name is copied into the game-thread buffer (list 0), whichever thread calls.
    record.name = copyText(0, name);
    profileEntries[thread].push_back(record);
}

void wsGraphicsDevice::addTyreTrackPoint(int32_t slot, bool onGround, const elVec3& position, const elVec3& normal,
                                         float uRight, float uLeft, float halfWidth, float vPerUnit,
                                         const elColour& colour) {
    // Points beyond the room are dropped without notice.
    if (tyreTrackPoints.size() >= kTyreTrackRoom) return;
    wsTyreTrackRecord record;
    record.slot = slot;
    record.onGround = onGround ? 1 : 0;
    record.position[0] = position.x;
    record.position[1] = position.y;
    record.position[2] = position.z;
    record.normal[0] = normal.x;
    record.normal[1] = normal.y;
    record.normal[2] = normal.z;
    record.uRight = uRight;
    record.uLeft = uLeft;
    record.halfWidth = halfWidth;
    record.vPerUnit = vPerUnit;
    record.colour = colour.packArgb();
    tyreTrackPoints.push_back(record);
}

void wsGraphicsDevice::resetTyreTracks() {
    tyreTrackPoints.clear();
    wsTyreTrackRecord reset;
    // The list restarts with a single record whose slot is −1 and whose other fields keep their
    // defaults.
    reset.slot = -1;
    tyreTrackPoints.push_back(reset);
}

namespace {

// A plain file name: letters, digits, "_", "-" and "."; no "..". It becomes
// part of a host path, so nothing that could leave the screenshot folder or
// name another file root passes.
bool isPlainFileName(const char* name) {
    // Null and empty names are refused.
    if (!name || !name[0]) return false;
    size_t n = 0;
    for (const char* c = name; *c; ++c, ++n) {
        const char ch = *c;
        const bool ok = (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
                        ch == '_' || ch == '-' || ch == '.';
        if (!ok) return false;
        // Two dots in a row are refused, so ".." cannot appear; single dots, even a leading one,
        // pass.
        if (ch == '.' && c[1] == '.') return false;
    }
    // Names of 256 or more characters are refused.
    return n < 256;
}

}  // namespace

void wsGraphicsDevice::requestScreenshot(const char* name, int32_t tiles, uint32_t flags) {
    // Each tile is a whole pass of the scene.
    if (tiles < 1 || tiles > 16 || !isPlainFileName(name)) return;
    // The request fields are written under m_requestLock, so a reader holding the same lock sees
    // the name, tiles and flags together.
    std::lock_guard<std::mutex> lock(m_requestLock);
    screenshotRequested = 1;
    // strncpy leaves the copy unterminated when the name fills the field, so the last byte is set
    // to '\0'; longer names are cut.
    std::strncpy(screenshotName, name, sizeof screenshotName - 1);
    screenshotName[sizeof screenshotName - 1] = '\0';
    captureTiles = uint32_t(tiles);
    captureFlags = flags;
}

void wsGraphicsDevice::requestWindowPicture(const char* name) {
    if (!isPlainFileName(name)) return;
    std::lock_guard<std::mutex> lock(m_requestLock);
    // A window picture uses the same request flag, with the kWindowPicture value, and the same
    // name field, so it replaces a pending screenshot request; captureFlags keeps its previous
    // value.
    screenshotRequested = kWindowPicture;
    std::strncpy(screenshotName, name, sizeof screenshotName - 1);
    screenshotName[sizeof screenshotName - 1] = '\0';
    captureTiles = 1;
}

void wsGraphicsDevice::requestCapture(const char* name, const elMatrix43& transform, int32_t size, uint32_t flags,
                                      uint32_t viewTag) {
    // Sizes must be 1 to 16384 and names must pass the check. A size above kCaptureMaxCubeFace is
    // refused with a message on stderr rather than silently.
    if (size <= 0 || size > 16384 || !isPlainFileName(name)) return;
    if (size > kCaptureMaxCubeFace) {
        std::fprintf(stderr, "pelmar: cube capture %s refused: faces of %d are too large to assemble (at most %d)\n",
                     name, int(size), int(kCaptureMaxCubeFace));
        return;
    }
    std::lock_guard<std::mutex> lock(m_requestLock);
    // A cube capture writes the same screenshotName field as the screenshot requests.
    captureRequested = 1;
    std::strncpy(screenshotName, name, sizeof screenshotName - 1);
    screenshotName[sizeof screenshotName - 1] = '\0';
    captureTransform = transform;
    captureSize = size;
    captureFlags = flags;
    captureViewTag = viewTag;
}
