// elParticleEmitterLink: the live link's "PARTICLE" object, owning one emitter
// the external editor creates, edits, moves, starts, stops and flushes.
// elParticleManager is the factory of such links; it keeps their list and
// updates their emitters once per frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/link/link.h"

class elParticleEmitter;

class elParticleEmitterLink : public elLink {
public:
    explicit elParticleEmitterLink(const char* name);
    ~elParticleEmitterLink() override;

    void onParamChanged(const elLinkParam& param) override;
    void describeParam(std::string& out, const char* name) override;
    void setTransform(const elMatrix43& m) override;
    void getTransform(elMatrix43& m) override;
    void refresh() override;
    void getWorldTransform(elMatrix43& m) override;
    void groupNameOfFlags(std::string& out, uint32_t flags) override;
    // "peak: N", the most particles alive since the last edit.
    void getStatusText(std::string& out) override;
    void start() override;
    void stop() override;
    void flush() override;
    // Leaves the factory's list and releases the emitter's visual.
    void unregister() override;

    elSSP<elParticleEmitter> emitter;
};

class elParticleManager {
public:
    static constexpr const char* kType = "PARTICLE";
    static constexpr const char* kGroup = "VFX";

    static elParticleManager& instance();

    // A new link of that name, kept in the list.
    elParticleEmitterLink* create(const char* name);
    // Takes the link out of the list (first match).
    void remove(elParticleEmitterLink* link);
    // Every listed emitter one step of `dt` seconds.
    void update(float dt);
    void clear() { links.clear(); }

    std::vector<elSSP<elParticleEmitterLink>> links;
};
