#pragma once
// elPhysFile: a ".bullet" physics file as a shared resource of the
// physics-file registry. Its world importer is made without a dynamics world,
// so nothing it creates enters the world; bodies borrow its shapes. Physics
// data is authored at 100 times world scale: lengths are scaled by 0.01 on load.

#include <cstdint>
#include <string>

#include "engine/core/files/resourceinstance.h"
#include "engine/core/files/resourceregistry.h"
#include "engine/core/names/token.h"

class btBulletWorldImporter;
class btCollisionShape;
class btCollisionObject;

class elPhysFile : public elResourceFileInstance<elPhysResource> {
public:
    elPhysFile() = default;
    ~elPhysFile() override;

    // The registry's create function: made and loaded at once (physics files
    // never load asynchronously).
    static elSSP<elPhysFile> create(const elPhysResource& token, bool async);

    // Loads "graphics/<name>.bullet" through the file manager.
    bool load(const char* name) override;
    // Parses and scales a ".bullet" file already in memory.
    bool decode(const uint8_t* data, size_t size);

    btCollisionShape* findShape(const char* name) const;
    int32_t bodyCount() const { return m_bodyCount; }
    int32_t shapeCount() const { return m_shapeCount; }
    btCollisionObject* body(int32_t i) const;
    btCollisionShape* shape(int32_t i) const;
    btBulletWorldImporter* importer() const { return m_importer; }

    // Whether the file manager finds "graphics/<name>.bullet".
    static bool exists(const elPhysResource& token);

private:
    btBulletWorldImporter* m_importer = nullptr;
    int32_t m_bodyCount = 0;
    int32_t m_shapeCount = 0;
};

// "graphics/<name>.bullet" (the name cut to 255 characters).
std::string formatBulletPath(const char* name);

using elPhysFileHandle = elResourceHandle<elPhysFile>;
// The physics file of that name from the physics-file registry.
elPhysFileHandle acquirePhysFile(const elPhysResource& token);
