#pragma once
// A factory for a trigger kind made straight from its entity. `build` reads the
// entity's keys and makes the trigger; it answers false when a key is refused (the
// reader has already said why). What it made goes to the manager; a block that could
// not be had makes nothing and the entity still counts as read.
#include <memory>
#include <utility>

#include "engine/core/memory/pooltable.h"
#include "game/trigger/triggerfactories.h"
#include "game/trigger/triggerhelpers.h"
#include "game/trigger/triggerproperties.h"

template <class Build>
class gaSimpleTriggerFactory final : public gaTriggerEntityFactory {
public:
    gaSimpleTriggerFactory(elPoolId pool, Build build) : m_pool(pool), m_build(std::move(build)) {}

    void prepare(int32_t count) override { prepareTriggerPool(m_pool, count); }

    int32_t create(const char* type, const char* name, const elMatrix43* t, const gaTriggerProperties* p) override {
        if (!t) return 1;
        gaTriggerPropertyReader r(p, type, name);
        gaTriggerBase* made = nullptr;
        if (!m_build(r, name, *t, made)) return 1;
        adoptTrigger(made);
        return 0;
    }

private:
    elPoolId m_pool;
    Build m_build;
};

template <class Build>
std::unique_ptr<gaTriggerEntityFactory> makeSimpleTriggerFactory(elPoolId pool, Build build) {
    return std::make_unique<gaSimpleTriggerFactory<Build>>(pool, std::move(build));
}
