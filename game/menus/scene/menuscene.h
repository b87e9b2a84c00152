// The menu scene: while the front end is loaded, "scenes/menu.kvsc" is read with
// factories for its "FixedCamera" and "Menu" entities, which build nothing.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/scene/sceneentityfactory.h"

class gaFECamFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
    int32_t reference = 0;
};

class gaMenuObjectFactory : public elSceneEntityFactory {
public:
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override;
};

// The record of the loaded menu scene: the menu objects it made (none).
struct gaMenuScene {
    std::vector<void*> objects;
    // Entities the factories were offered.
    static inline int32_t entitiesOffered = 0;
};

// Made while the front end is loaded, else null.
inline gaMenuScene* g_menuScene = nullptr;

// Makes the record, registers the two factories and loads the scene file; nothing
// when the record exists.
void createMenuScene();
// Deletes the scene manager (and its factories) and the record.
void destroyMenuScene();
