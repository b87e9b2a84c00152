// elSceneEntityFactory: the builder of one kind of level object. The scene
// manager hands every entity of a scene file to the factory registered under
// the entity's type name; the factory makes the object.
//
// Everything handed to create() (type name, name, property keys and values)
// points into the scene file's data block, which is freed once the file has
// been read: a factory copies whatever it keeps.
#pragma once

#include <cstdint>

#include "engine/core/math/matrix43.h"

class elScenePropertyList;

class elSceneEntityFactory {
public:
    elSceneEntityFactory() = default;
    elSceneEntityFactory(const elSceneEntityFactory&) = delete;
    elSceneEntityFactory& operator=(const elSceneEntityFactory&) = delete;
    virtual ~elSceneEntityFactory() = default;

    // Sets the block count of the factory's object pool and makes its chunk
    // while the pool is untouched and count is not 0. The base does nothing;
    // the first argument is read by no factory.
    virtual void reservePool(int32_t ignored, uint32_t count) {}
    // Reserves whatever pools the factory uses with counts it knows itself.
    virtual void reservePools() {}
    // Builds the level object of one entity. The result is not looked at by
    // the scene manager.
    virtual int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                           const elScenePropertyList& properties) = 0;
    // The scene manager deletes, at its teardown, each factory answering true.
    virtual bool isOwnedByManager() const { return true; }
    virtual uint8_t getFlag() const { return flag; }

    // An entity reaches create() only while this is not 0.
    uint8_t enabled = 1;
    uint8_t flag = 0;
};
