/*
 * Builds texture sets either from a texture-set file or from a "fractal:" name drawn into an
 * in-memory DDS image. Each texture gets a texture slot and a request on the render device's
 * resource queue. create either loads at once (fractal first, then file) or, when a file manager
 * exists, registers the set as a load client. In that case startAsyncLoad queues a file read, and
 * repeated pollAsyncLoad calls parse the bytes and then wait for the queue's last ticket before
 * finishLoad(true). The destructor cancels outstanding tickets and reads and hands device textures
 * to the deferred-release queue. getTexture and findTexture count uses per texture.
 */
#include "platform/win/visual/resources/textureset.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/win/core/filemanager.h"
#include "platform/win/graphics/renderdevice/renderdevice.h"
#include "platform/win/visual/files/texturesetfile.h"
#include "platform/win/visual/files/visualfile.h"

namespace {

// Caps a fractal's side so the largest image is 4096*4096*4 + 128 = 67,108,992 bytes.
constexpr uint32_t kMaxFractalSide = 4096;

// Null when no render device exists. Callers then skip ticket recording and deferred release.
wsDeviceResourceQueue* queue() { return wsRenderDevice::instance ? &wsRenderDevice::instance->resourceQueue : nullptr; }

// The decimal number after `key` anywhere in the text; false when absent.
bool findNumber(const char* text, const char* key, double& out) {
    // Only the first occurrence of the key is used, and it may appear anywhere in the text.
    const char* at = std::strstr(text, key);
    if (!at) return false;
    char* end = nullptr;
    const double v = std::strtod(at + std::strlen(key), &end);
    // If strtod consumed nothing (no digits after the key), or the result is infinite or NaN, the
    // key counts as absent. For example, "width:256" gives 256 and "width:x" gives false.
    if (end == at + std::strlen(key) || !std::isfinite(v)) return false;
    out = v;
    return true;
}

void putU32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    // Writes the value little-endian into four bytes starting at `at`. For example, 2048 becomes
    // 00 08 00 00. The vector must already hold at+4 bytes.
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
}

}  // namespace

elSSP<wsTextureSet> wsTextureSet::create(const elTextureResource& token, bool async) {
    elSSP<wsTextureSet> set(new wsTextureSet());
    set->setInstanceToken(token);
    // The asynchronous path needs a file manager. Without one, the request falls through to a
    // synchronous load.
    if (async) {
        if (wsFileManager* fm = wsFileManager::instance()) {
            set->m_loadRequested = true;
            fm->addLoadClient(set.get());
            return set;
        }
    }
    // A fractal name never touches the file system. Only when makeFractal returns false is the
    // name loaded as a file.
    const bool ok = set->makeFractal(token.c_str()) || set->load(token.c_str());
    set->m_busy = false;
    set->finishLoad(ok);
    return set;
}

wsTextureSet::~wsTextureSet() {
    wsDeviceResourceQueue* q = queue();
    // Tickets are cancelled before the textures are released below, so the queue stops working on
    // records this destructor is about to free.
    if (q && m_firstTicket) q->cancelTickets(m_firstTicket, m_lastTicket);
    // Any load still in flight (requested, reading, or waiting for tickets) is detached from the
    // file manager, and a pending read is cancelled.
    if (m_loadRequested || m_readId >= 0 || m_waitingForTickets) {
        if (wsFileManager* fm = wsFileManager::instance()) {
            fm->removeLoadClient(this);
            if (m_readId >= 0) fm->cancelRead(m_readId, 1);
        }
    }
    if (m_asyncFile) m_asyncFile->close();
    for (auto& t : m_textures) {
        // Only a slot above zero was taken from the device's slot table and needs returning.
        if (wsRenderDevice::instance && t->slot > 0) releaseSlot(t.get(), wsRenderDevice::instance->textureSlots);
        if (q && t->texture) q->releaseLater(t->texture);
        t->texture = nullptr;
    }
}

void wsTextureSet::addTexture(std::unique_ptr<wsTexture> texture, const uint8_t* dds, uint32_t size, bool) {
    wsTexture* t = texture.get();
    m_textures.push_back(std::move(texture));
    // The slot is taken as soon as the texture is added, before the render thread has made the
    // device texture.
    if (wsRenderDevice::instance) insertIntoFreeSlot(t, wsRenderDevice::instance->textureSlots);
    if (wsDeviceResourceQueue* q = queue()) {
        // Every request is recorded, so a set destroyed before the render
        // thread made its textures cancels them instead of leaving the queue
        // writing into freed records.
        const uint32_t ticket = q->requestTexture(t, dds, size, 0);
        // A zero ticket is not recorded. Because only the first and last are kept, cancellation
        // and completion checks cover the whole range by its ends.
        if (ticket) {
            if (!m_firstTicket) m_firstTicket = ticket;
            m_lastTicket = ticket;
        }
    }
}

void wsTextureSet::buildTextures(const char* name, const std::vector<wsTextureSetEntry>& entries, bool recordTickets) {
    const std::string n = name ? name : "";
    const size_t slash = n.find_last_of('/');
    // Unlike the visibility set's directory, this one excludes the last '/'. For example,
    // "a/b/batchTextures.brres" gives "a/b", and a name without a slash gives an empty string.
    m_directory = slash == std::string::npos ? std::string() : n.substr(0, slash);
    m_textures.reserve(entries.size());
    // There is one use counter per entry, and all start at zero.
    m_useCounts.assign(entries.size(), 0);
    for (const wsTextureSetEntry& e : entries) {
        auto t = std::make_unique<wsTexture>();
        t->name = e.name.c_str();
        t->width = float(e.width);
        t->height = float(e.height);
        t->blend = e.kind == 2 ? 1 : 0;
        t->alphaTest = e.kind == 1 ? 1 : 0;
        // Each entry's bytes are read from m_data at its offset, so m_data must be filled before
        // this call. loadFromMemory does that first.
        addTexture(std::move(t), m_data.data() + e.dataOffset, e.dataSize, recordTickets);
    }
}

bool wsTextureSet::loadFromMemory(const char* name, const uint8_t* data, size_t size, bool recordTickets,
                                  std::string* error) {
    wsTextureSetFileData file;
    if (!wsReadTextureSetFile(data, size, file, error)) return false;
    // Loaded, but nothing drawn from it will show (a font's glyphs, a sprite).
    if (file.entries.empty()) std::fprintf(stderr, "\"%s\": the texture set holds no textures\n", name ? name : "");
    m_data = std::move(file.dataBlock);
    buildTextures(name, file.entries, recordTickets);
    return true;
}

bool wsTextureSet::load(const char* name) {
    const std::string path = name ? name : "";
    if (!wsIsSafeResourceName(name)) {
        wsReportVisualError(path, "unsafe name");
        return false;
    }
    std::vector<uint8_t> bytes;
    std::string error;
    // The file path is the name itself, with no prefix or extension added.
    if (!wsReadVisualFile(path, bytes, &error) || !loadFromMemory(name, bytes.data(), bytes.size(), false, &error)) {
        wsReportVisualError(path, error);
        return false;
    }
    return true;
}

void wsTextureSet::startAsyncLoad() {
    if (!m_loadRequested) return;
    // The flag is cleared first, so a second call does nothing.
    m_loadRequested = false;
    wsFileManager* fm = wsFileManager::instance();
    const char* name = m_instanceToken.c_str();
    // Every failure reports the error, stops being a load client, clears busy, and finishes the
    // load as failed.
    auto giveUp = [&](const char* what) {
        wsReportVisualError(name, what);
        if (fm) fm->removeLoadClient(this);
        m_busy = false;
        finishLoad(false);
    };
    if (!fm) return giveUp("no file manager");
    // A fractal needs no read, so it finishes successfully right away.
    if (makeFractal(name)) {
        fm->removeLoadClient(this);
        m_busy = false;
        finishLoad(true);
        return;
    }
    if (!wsIsSafeResourceName(name)) return giveUp("unsafe name");
    m_asyncFile = fm->open(name, 0);
    if (!m_asyncFile || !m_asyncFile->isOpen()) return giveUp("file not found");
    const uint32_t size = m_asyncFile->size();
    // An empty file, or one larger than kMaxVisualFileBytes, is rejected before any buffer is
    // allocated.
    if (size == 0 || size > kMaxVisualFileBytes) {
        m_asyncFile.reset();
        return giveUp("bad file size");
    }
    m_readBuffer.resize(size);
    // The read fills m_readBuffer in the background. The buffer stays allocated until
    // pollAsyncLoad sees the read end.
    m_readId = fm->queueRead(m_asyncFile.get(), m_readBuffer.data(), size, 1);
    if (m_readId < 0) {
        m_asyncFile.reset();
        giveUp("read not queued");
    }
}

void wsTextureSet::pollAsyncLoad() {
    wsFileManager* fm = wsFileManager::instance();
    // Polls before startAsyncLoad has run (the request is still pending) do nothing.
    if (!fm || m_loadRequested) return;
    if (m_waitingForTickets) {
        wsDeviceResourceQueue* q = queue();
        // The load finishes only once the last recorded ticket is done. With no queue or no
        // ticket, it finishes on this poll.
        if (q && m_lastTicket && !q->isTicketDone(m_lastTicket)) return;
        m_waitingForTickets = false;
        m_firstTicket = m_lastTicket = 0;
        fm->removeLoadClient(this);
        m_busy = false;
        finishLoad(true);
        return;
    }
    if (m_readId < 0) return;
    const int32_t state = fm->readStatus(m_readId);
    // Done, short and cancelled all end the read. Any other state means it is still in progress.
    if (state != kReadDone && state != kReadShort && state != kReadCancelled) return;
    m_readId = -1;
    if (m_asyncFile) m_asyncFile->close();
    m_asyncFile.reset();
    // The default message is kept for short and cancelled reads. A parse failure in loadFromMemory
    // replaces it with its own error.
    std::string error = "short read";
    const bool ok = state == kReadDone &&
                    loadFromMemory(m_instanceToken.c_str(), m_readBuffer.data(), m_readBuffer.size(), true, &error);
    m_readBuffer.clear();
    // The raw file bytes are no longer needed after parsing, so their memory is returned.
    m_readBuffer.shrink_to_fit();
    if (!ok) {
        wsReportVisualError(m_instanceToken.c_str(), error);
        fm->removeLoadClient(this);
        m_busy = false;
        finishLoad(false);
        return;
    }
    // Success is not reported yet. A later poll finishes once the last ticket is done.
    m_waitingForTickets = true;  // loaded once the render queue made the last texture
}

wsTexture* wsTextureSet::getTexture(uint32_t n) {
    if (n >= m_textures.size()) return nullptr;
    // Each successful fetch, including those through findTexture, adds one to that texture's use
    // count.
    ++m_useCounts[n];
    return m_textures[n].get();
}

int32_t wsTextureSet::findTextureIndex(const char* name) const {
    for (size_t i = 0; i < m_textures.size(); ++i)
        if (wsNameEquals(m_textures[i]->name.c_str(), name)) return int32_t(i);
    return -1;
}

wsTexture* wsTextureSet::findTexture(const char* name) {
    const int32_t i = findTextureIndex(name);
    return i < 0 ? nullptr : getTexture(uint32_t(i));
}

wsTextureSet::fractalSettings wsTextureSet::parseFractal(const char* text) {
    fractalSettings s;
    double v;
    // Sizes outside 1..4096 and non-finite or unbounded settings keep their defaults.
    if (findNumber(text, "width:", v) && v >= 1 && v <= kMaxFractalSide) s.width = uint32_t(v);
    if (findNumber(text, "height:", v) && v >= 1 && v <= kMaxFractalSide) s.height = uint32_t(v);
    if (findNumber(text, "scale:", v) && v >= -100 && v <= 100) s.scale = float(v);
    if (findNumber(text, "locx:", v) && std::fabs(v) <= 1e6) s.locx = float(v);
    if (findNumber(text, "locy:", v) && std::fabs(v) <= 1e6) s.locy = float(v);
    // The kind comes only from the text right after "fractal:". For example, "fractal:julia:
    // juliax:0.3" is a Julia image, while the number keys may appear anywhere.
    if (std::strncmp(text, "mandelbrot:", 11) == 0) {
        s.kind = 1;
    } else if (std::strncmp(text, "julia:", 6) == 0) {
        s.kind = 2;
        if (findNumber(text, "juliax:", v) && std::fabs(v) <= 1e6) s.juliaX = float(v);
        if (findNumber(text, "juliay:", v) && std::fabs(v) <= 1e6) s.juliaY = float(v);
    }
    return s;
}

std::vector<uint8_t> wsTextureSet::drawFractalDds(const fractalSettings& s) {
    // Computing in 64 bits keeps width*height*4 from overflowing. A 512×512 image needs 1,048,576
    // pixel bytes plus the 128-byte header.
    const uint64_t pixels = uint64_t(s.width) * s.height;
    std::vector<uint8_t> dds(size_t(pixels * 4 + 128), 0);
    std::memcpy(dds.data(), "DDS ", 4);
    putU32(dds, 4, 124);
    putU32(dds, 8, 0x100F);
    // Offset 12 holds the height, 16 the width, and 20 the row pitch of width*4 bytes (2048 for
    // 512).
    putU32(dds, 12, s.height);
    putU32(dds, 16, s.width);
    putU32(dds, 20, s.width * 4);
    putU32(dds, 76, 32);
    putU32(dds, 80, 0x40);
    putU32(dds, 88, 32);
    putU32(dds, 92, 0xFF);
    putU32(dds, 96, 0xFF00);
    putU32(dds, 100, 0xFF0000);
    putU32(dds, 104, 0xFF000000u);
    putU32(dds, 108, 0x1000);
    uint8_t* px = dds.data() + 128;
    // Every pixel byte is set to 255, so a plain kind-0 image is opaque white.
    std::memset(px, 255, size_t(pixels * 4));
    if (s.kind == 0) return dds;

    static const int keys[9][3] = {{0, 0, 255},    {255, 0, 0},   {255, 255, 0},  {255, 128, 0}, {255, 0, 255},
                                   {0, 255, 0},    {128, 255, 64}, {64, 192, 128}, {0, 0, 0}};
    uint32_t palette[256];
    // Eight segments of 32 steps each blend one key colour into the next, filling all 256 palette
    // entries. For example, segment 2, step 5 is entry 69.
    for (int seg = 0; seg < 8; ++seg)
        for (int i = 0; i < 32; ++i) {
            int c[3];
            for (int k = 0; k < 3; ++k) c[k] = keys[seg][k] + (keys[seg + 1][k] - keys[seg][k]) * i / 32;
            palette[seg * 32 + i] = 0xFF000000u | uint32_t(c[2]) << 16 | uint32_t(c[1]) << 8 | uint32_t(c[0]);
        }
    // The zoom is 1.2 raised to the scale. The default scale of 28 gives about 164.8, so a
    // 512-pixel row spans roughly -1.55 to +1.55 around locx.
    const double zoom = std::pow(1.2, double(s.scale));
    const int32_t hw = int32_t(s.width / 2), hh = int32_t(s.height / 2);
    for (uint32_t r = 0; r < s.height; ++r)
        for (uint32_t c = 0; c < s.width; ++c) {
            const double x = (int32_t(c) - hw) / zoom + s.locx;
            const double y = (int32_t(r) - hh) / zoom + s.locy;
            // A Julia image uses the fixed juliaX/juliaY constant, while a Mandelbrot image uses
            // the pixel's own point as the constant.
            const double kx = s.kind == 2 ? s.juliaX : x, ky = s.kind == 2 ? s.juliaY : y;
            double zx = x, zy = y;
            int j = 0;
            // j counts iterations until |z|² exceeds 4, stopping at 255. Points that never escape
            // take palette entry 255.
            while (j < 255 && zx * zx + zy * zy <= 4) {
                const double nx = zx * zx - zy * zy + kx;
                zy = 2 * zx * zy + ky;
                zx = nx;
                ++j;
            }
            // Pixel (c, r) starts at byte 128 + (c + r*width)*4.
            putU32(dds, 128 + (size_t(c) + size_t(r) * s.width) * 4, palette[j]);
        }
    (void)px;
    return dds;
}

bool wsTextureSet::makeFractal(const char* name) {
    // "fractal:" may appear anywhere in the name, and settings are parsed from the text after its
    // 8 characters.
    const char* at = name ? std::strstr(name, "fractal:") : nullptr;
    if (!at) return false;
    const fractalSettings s = parseFractal(at + 8);
    // The whole DDS file is kept in m_data, and the single texture's bytes are taken from it.
    m_data = drawFractalDds(s);
    m_useCounts.assign(1, 0);
    auto t = std::make_unique<wsTexture>();
    t->name = name;
    t->width = float(s.width);
    t->height = float(s.height);
    addTexture(std::move(t), m_data.data(), uint32_t(m_data.size()), false);
    return true;
}
