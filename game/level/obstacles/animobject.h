// Animated level objects: models that play one animation (flags, machinery, aircraft
// flying a path), found by name by triggers and special events.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/memory/pooltable.h"
#include "engine/core/memory/ssp.h"
#include "engine/core/names/token.h"
#include "engine/visual/visual3d.h"
#include "game/level/gatlsingleton.h"

struct gaAnimObjectDesc {
    elMatrix43 transform;
    std::string name;
    std::string soundName;
    // Valid only while the factory's create runs.
    const char* modelName = "";
    const char* animationName = nullptr;
    uint8_t loop = 0;
    uint8_t visibleWhenNotAnimating = 1;
    uint8_t startOnLoad = 0;
    uint8_t noShadows = 0;
    float frameOffset = 0.0f;
    float speed = 1.0f;
};

class gaAnimObject {
    EL_BLOCK_POOLED(gaAnimObject, elPoolId::gaEntityAnimObj)
public:
    // The object's sound, moved with its visual.
    class Sound {
    public:
        virtual ~Sound() = default;
        virtual void moveTo(const elVec3& position) = 0;
        virtual void start() = 0;
        virtual void stop() = 0;
    };
    // Looks a name up in the game's sound table; null when it is not there.
    static inline std::unique_ptr<Sound> (*makeSound)(const char* name) = nullptr;
    // Whether a race snapshot is being shown (animated objects then hold still).
    static inline bool (*snapshotShown)() = nullptr;
    // The scaled frame time of the game.
    static inline float (*frameSecondsHook)() = nullptr;

    // Models of this kind never cast a shadow.
    static bool modelCastsNoShadow(const char* modelName);

    explicit gaAnimObject(const gaAnimObjectDesc& desc);
    ~gaAnimObject();
    gaAnimObject(const gaAnimObject&) = delete;
    gaAnimObject& operator=(const gaAnimObject&) = delete;

    void play();
    void setFrame(float frame);
    void stop();
    void update(float seconds);

    elMatrix43 transform;
    elSSP<elVisual3d> visual;
    std::string soundName;
    std::unique_ptr<Sound> sound;
    std::string name;
    elModelResource model;
    elAnimationResource animation;
    float frameOffset = 0.0f;
    float speed = 1.0f;
    uint8_t startOnLoad = 0;
    uint8_t noShadows = 0;
    uint8_t stopped = 1;
    uint8_t loop = 0;
    uint8_t visibleWhenNotAnimating = 1;
    float length = 0.0f;
    float stopMarker = 0.0f;
    float currentFrame = 0.0f;
};

EL_BLOCK_POOL_BIND(gaAnimObject)

class gaEntityAnimObjManager : public gatl::gaSingleton<gaEntityAnimObjManager> {
public:
    gaEntityAnimObjManager() = default;
    ~gaEntityAnimObjManager() override;

    void update() override;
    void update(float seconds);
    void add(gaAnimObject* object) { objects.push_back(object); }
    // The first object, in creation order, whose name equals the text exactly.
    gaAnimObject* find(const char* name) const;
    // Its position in the list, -1 when none.
    int32_t findEntry(const char* name) const;

    std::vector<gaAnimObject*> objects;
};
