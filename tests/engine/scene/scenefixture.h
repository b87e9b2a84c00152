// Shared helpers of the scene tests: a factory that records what reaches it,
// and a small scene built with the writer.
#pragma once

#include <string>
#include <vector>

#include "engine/scene/sceneentityfactory.h"
#include "engine/scene/scenepropertylist.h"
#include "tools/kvscwriter.h"

struct recordedEntity {
    std::string factory;
    std::string type;
    std::string name;
    elMatrix43 transform;
    std::vector<std::string> keys;
};

// Appends every entity it gets to a shared log; counts its own deletion.
class recordingFactory : public elSceneEntityFactory {
public:
    recordingFactory(std::string label, std::vector<recordedEntity>* log, int* deletions = nullptr)
        : label(std::move(label)), log(log), deletions(deletions) {}
    ~recordingFactory() override {
        if (deletions) ++*deletions;
    }
    int32_t create(const char* typeName, const char* name, const elMatrix43& transform,
                   const elScenePropertyList& properties) override {
        recordedEntity e{label, typeName, name, transform, {}};
        for (int32_t i = 0; i < properties.size(); ++i) e.keys.push_back(properties[i].key);
        if (log) log->push_back(e);
        return 1;
    }
    std::string label;
    std::vector<recordedEntity>* log;
    int* deletions;
};

inline kvscEntity sceneEntity(const std::string& type, const std::string& name,
                              std::vector<kvscProperty> properties = {}) {
    kvscEntity e;
    e.type = type;
    e.name = name;
    e.properties = std::move(properties);
    return e;
}
