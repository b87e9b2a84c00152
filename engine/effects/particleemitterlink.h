// elParticleEmitterLink: the live link's "PARTICLE" object, owning one emitter
// the external editor creates, edits, moves, starts, stops and flushes.
// elParticleManager is the factory of such links; it keeps their list and
// updates their emitters once per frame.
#pragma once

#include <string>
#include <vector>

#include "engine/core/memory/ssp.h"
#include "engine/link/link.h"
#include "engine/link/linkfactory.h"

class elParticleEmitter;

class elParticleEmitterLink : public elLink {
public:
    explicit elParticleEmitterLink(const char* name);
    ~elParticleEmitterLink() override;

    // Refuses a Max_Particles that would take the links' particles past the
    // factory's budget.
    const char* refuseValue(const elLinkParam& param, int32_t value) override;
    void onParamChanged(const elLinkParam& param) override;
    void describeParam(std::string& out, const char* name) override;
    void setTransform(const elMatrix43& m) override;
    void getTransform(elMatrix43& m) override;
    void onHierarchyChanged() override;
    void getWorldTransform(elMatrix43& m) override;
    void groupNameOfFlags(std::string& out, uint32_t flags) override;
    // "peak: N", the most particles alive since the last edit.
    void getTypeName(std::string& out) override;
    void start() override;
    void stop() override;
    void flush() override;
    // Leaves the factory's list and releases the emitter's visual.
    void unregister() override;

    elSSP<elParticleEmitter> emitter;
};

class elParticleManager : public elLinkFactory {
public:
    static constexpr const char* kType = "PARTICLE";
    static constexpr const char* kGroup = "VFX";
    // The most particles the live link's emitters may hold together: each one
    // costs about 440 bytes (its record, its state, its local position and the
    // two frame copies the renderer takes), so the budget is about 115 MB of the
    // engine heap; an editor peer must not be able to spend the rest of it.
    static constexpr uint32_t kParticleBudget = 1u << 18;
    static constexpr const char* kBudgetRefusal = "Max_Particles past the particle budget.";
    static constexpr const char* kCreateRefusal = "CREATE past the particle budget.";

    // The one factory; it enters the link manager's factory list when made.
    static elParticleManager& instance();
    // instance(), listed in the current link manager's factory list.
    static elParticleManager& create();

    elParticleManager() { enterManager(); }

    const char* getType() const override { return kType; }
    const char* getGroup() const override { return kGroup; }
    // A new link of that name, kept in the list; null when its pool would take
    // the links past the particle budget.
    elParticleEmitterLink* create(const char* name) override;
    const char* refusal() const override { return kCreateRefusal; }
    // The particles the listed links' emitters hold, leaving one link out.
    uint32_t particlesHeld(const elParticleEmitterLink* except = nullptr) const;
    // Takes the link out of the list (first match).
    void remove(elParticleEmitterLink* link);
    // Every listed emitter one step of `dt` seconds.
    void update(float dt);
    void clear() { links.clear(); }

    // The factory's list, typed: the base's list stays empty.
    std::vector<elSSP<elParticleEmitterLink>> links;
};
