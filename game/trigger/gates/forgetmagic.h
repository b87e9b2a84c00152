// Two trigger kinds without per-frame work: the plate that makes a local car
// let go of a magic surface, and the model placed in the level that is made
// and shown once the manager first makes the trigger live.
#pragma once

#include <string>

#include "engine/core/memory/blockpool.h"
#include "engine/core/memory/pooltable.h"
#include "game/trigger/gates/gatelook.h"
#include "game/trigger/triggerbase.h"

class gaTriggerForgetMagic : public gaTriggerBase {
    EL_BLOCK_POOLED(gaTriggerForgetMagic, elPoolId::gaTriggerForgetMagic)
public:
    gaTriggerForgetMagic(const char* name, const elMatrix43& transform);
    void onEnter(int32_t car, const elVec3& point) override;
};
EL_BLOCK_POOL_BIND(gaTriggerForgetMagic)

class gaTriggerModelLoader : public gaTriggerBase {
public:
    gaTriggerModelLoader(const char* name, const elMatrix43& transform, const char* model);
    ~gaTriggerModelLoader() override { look.releaseVisual(); }
    // The model is made on the first link change and shown on every one; the
    // live value is not consulted, so once made it stays shown.
    void onLinkChanged(int32_t view, bool live) override;

    elMatrix43 placement;
    std::string model;
    bool created = false;
    bool shown = false;
    // Where the model stands: the placement orthonormalised.
    elMatrix43 visualMatrix;
    gaGateLook look;
};
