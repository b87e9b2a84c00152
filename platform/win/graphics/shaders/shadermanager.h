// wsShaderManager: the one owner of every shader. It creates the 198
// vertex/pixel pairs once the device exists, builds the shader objects and
// files them in five tables indexed by shader kind (0 main, 2 depth and
// normal, 3 normal and diffuse, 4 depth, 5 flat), and forwards level, model
// and device-loss events to them. Also turns a model material into a kind.
#pragma once

#include <cstdint>

#include "platform/host/gpu/device.h"
#include "platform/win/graphics/renderdevice/lostdevicecallback.h"
#include "platform/win/graphics/shaders/shadermanifest.h"
#include "platform/win/graphics/shaders/shadermaterial.h"

class wsRenderDevice;
class wsShader;

struct wsShaderPair {
    hostgpu::Shader* vertexShader = nullptr;
    hostgpu::ConstantTable* vertexTable = nullptr;
    hostgpu::Shader* pixelShader = nullptr;
    hostgpu::ConstantTable* pixelTable = nullptr;
};

class wsShaderManager : public wsLostDeviceCallback {
public:
    static constexpr uint32_t kKindCount = 264;
    static constexpr int32_t tableMain = 0;
    static constexpr int32_t tableDepthNormal = 2;
    static constexpr int32_t tableNormalDiffuse = 3;
    static constexpr int32_t tableDepth = 4;
    static constexpr int32_t tableFlat = 5;
    // Bit 31 of a chosen kind: the shader wants to see the model.
    static constexpr uint32_t kindNeedsModel = 0x80000000u;

    // Registers with the device's lost-device list.
    explicit wsShaderManager(wsRenderDevice& device);
    ~wsShaderManager() override;

    // Creates all 198 pairs (every one, even after a failure); on any failure
    // releases everything and answers false, else builds the tables.
    bool createShaders();
    // Creates one pair; on failure releases what it made.
    bool createShaderPair(const char* vertexSource, const char* pixelSource, wsShaderPair& pair);
    void buildTables();
    // The entry of the current table (null outside 0..263).
    wsShader* getShader(int32_t kind) const;
    // The entry of a given table, whichever is current.
    wsShader* tableShader(int32_t table, int32_t kind) const;
    void selectTable(int32_t number);
    // Puts a shader in one entry of a table (objects of the main table are
    // owned by the manager from then on).
    void fileShader(int32_t table, int32_t kind, wsShader* shader);
    int32_t currentTableNumber() const { return currentNumber; }
    void beginLevel();
    void endLevel();
    void prepareForModel(int32_t kind, const void* model);
    void releaseAll();

    // Lost-device list.
    void onLost() override;
    bool onReset() override;

    const wsShaderPair& pair(uint32_t index) const { return pairs[index < kShaderPairCount ? index : 0]; }

    wsRenderDevice& device;

private:
    template <class F>
    void walk(uint32_t firstKind, F&& f) const;
    wsShader** tableOf(int32_t number);
    const wsShader* const* tableOf(int32_t number) const;

    wsShaderPair pairs[kShaderPairCount];
    wsShader** current = nullptr;
    int32_t currentNumber = 0;
    wsShader* tables[5][kKindCount] = {};  // rows: tables 0, 2, 3, 4, 5
};

// The shader kind for a mesh's material: vertex flags 0x2000 first and
// 0x4000 second texture coordinates, 0x80000 vertex colours, 0x200000
// tangents, 0x2000000 skinned. Bit 31 marks shaders that want the model.
uint32_t chooseMaterialShader(uint32_t vertexFlags, wsShaderManager& manager, wsShaderMaterial& material);
