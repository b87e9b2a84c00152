// Texture sets: the textures of one "batchTextures.brres" file (or one
// procedurally drawn "fractal:" image), handed to the render device's queue
// and found by name or index.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/files/file.h"
#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"
#include "platform/win/graphics/deviceresourcequeue.h"

// One texture of a set. The render thread stores the device texture in the
// entry part once it has made it.
struct wsTexture : wsTextureEntry {
    elTextureResource name;
    float width = 0;
    float height = 0;
    uint8_t blend = 0;      // entry kind 2: drawn in the blended pass
    uint8_t alphaTest = 0;  // entry kind 1: drawn in the alpha-tested pass
};

class wsTextureSet : public elResourceFileInstance<elTextureResource> {
public:
    static elSSP<wsTextureSet> create(const elTextureResource& token, bool async);

    wsTextureSet() = default;
    ~wsTextureSet() override;

    bool load(const char* name) override;
    // Builds the set from a file image; false leaves it empty.
    bool loadFromMemory(const char* name, const uint8_t* data, size_t size, bool recordTickets, std::string* error);
    // A "fractal:" name: one drawn image; false for other names.
    bool makeFractal(const char* name);

    void startAsyncLoad() override;
    void pollAsyncLoad() override;
    bool isBusy() const { return m_busy; }

    // Counting one more use; null past the end or when absent.
    wsTexture* getTexture(uint32_t n);
    wsTexture* findTexture(const char* name);
    int32_t findTextureIndex(const char* name) const;
    uint32_t textureCount() const { return static_cast<uint32_t>(m_textures.size()); }
    uint32_t useCount(uint32_t n) const { return n < m_useCounts.size() ? m_useCounts[n] : 0; }
    const std::string& directory() const { return m_directory; }
    // The DDS bytes a texture was made from (the fractal's whole file).
    const std::vector<uint8_t>& dataBlock() const { return m_data; }
    uint8_t usedByModel = 0;

    // The fractal's settings, parsed from its name with every value bounded.
    struct fractalSettings {
        uint32_t width = 512, height = 512;
        float scale = 28, locx = 0, locy = -0.5f;
        float juliaX = 0, juliaY = 0;
        int kind = 0;  // 0 plain, 1 Mandelbrot, 2 Julia
    };
    static fractalSettings parseFractal(const char* text);
    // The DDS file of a fractal: a 128-byte header and the pixels.
    static std::vector<uint8_t> drawFractalDds(const fractalSettings& settings);

private:
    void buildTextures(const char* name, const std::vector<struct wsTextureSetEntry>& entries, bool recordTickets);
    void addTexture(std::unique_ptr<wsTexture> texture, const uint8_t* dds, uint32_t size, bool recordTicket);

    std::string m_directory;
    std::vector<std::unique_ptr<wsTexture>> m_textures;
    std::vector<uint32_t> m_useCounts;
    std::vector<uint8_t> m_data;
    bool m_busy = true;
    bool m_loadRequested = false;
    bool m_waitingForTickets = false;
    uint32_t m_firstTicket = 0, m_lastTicket = 0;
    elSSP<elFile> m_asyncFile;
    int32_t m_readId = -1;
    std::vector<uint8_t> m_readBuffer;
};

using wsTextureSetHandle = elResourceHandle<wsTextureSet>;
