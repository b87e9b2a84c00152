/*
 * Holds the gate visual helpers. gaGateLook owns one 3D visual and copies its record into it. The
 * slalom node record stretches a slalom model to the gate's width. Free helpers choose slalom
 * models, put a transform on the ground and play sounds. createVisual must run before sync has
 * anything to update. releaseVisual detaches the node callback and hides the visual before
 * dropping it, and the destructor runs it again.
 */
#include "game/trigger/gates/gatelook.h"

#include <strings.h>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualshadow.h"
#include "game/level/factories/levelviews.h"
#include "game/level/levelenvironment.h"
#include "game/level/levelservices.h"
#include "game/trigger/triggerrace.h"

namespace {

constexpr float kGateRadiusFactor = 3.3f;

}  // namespace

gaGateLook::~gaGateLook() { releaseVisual(); }

void gaGateLook::createVisual(elVisual3dNodeCallback* nodes, bool gateLook) {
    // Any earlier visual is released first, so a second call replaces the visual instead of
    // leaving the old one in the views.
    releaseVisual();
    visual = elSSP<elVisual3d>(new elVisual3d());
    // Without a visual, sync and releaseVisual do nothing.
    if (!visual) return;
    visual->model = elModelResource(model.c_str());
    visual->transform = matrix;
    visual->alpha = alpha;
    visual->nodeCb = nodes;
    visual->markDirty();
    gaLevelViews::setShown(visual.get(), shown);
    gaLevelViews::showInViews(visual.get());
    if (gateLook) {
        gaLevelEnvironment* env = gaLevelEnvironment::instance();
        elSSP<elVisualShadow> shadow(new elVisualShadow());
        if (shadow) {
            // The shadow uses the same model. The level's shadow colours are applied only when a
            // level environment exists.
            shadow->shadowModel = visual->model;
            if (env) {
                shadow->setColour(env->shadowColour);
                shadow->colours[1] = env->shadowAmbientColour;
            }
            visual->setShadow(shadow.get());
        }
        visual->radiusFactor = kGateRadiusFactor;
        if (env) env->classifyVisual(visual.get());
    }
    if (elGraphicsDevice* device = gaLevelServices::graphics()) device->createVisualContext(visual.get(), 0);
}

void gaGateLook::sync() {
    elVisual3d* v = visual.get();
    if (!v) return;
    // Each field is copied only when it differs, and markDirty runs once if any field changed, so
    // an unchanged record leaves the visual clean.
    bool changed = false;
    const elModelResource token(model.c_str());
    if (!(v->model == token)) {
        // The device replaces the context of a visual whose model changed.
        v->model = token;
        changed = true;
    }
    if (!(v->transform == matrix)) {
        v->transform = matrix;
        changed = true;
    }
    if (v->alpha != alpha) {
        v->alpha = alpha;
        changed = true;
    }
    // Visibility goes through the level views rather than the dirty flag, and only when it
    // changes.
    if ((v->shown != 0) != shown) gaLevelViews::setShown(v, shown);
    if (changed) v->markDirty();
}

void gaGateLook::releaseVisual() {
    if (!visual) return;
    // The callback pointer is cleared so the released visual keeps no pointer to the node record.
    visual->nodeCb = nullptr;
    gaLevelViews::hideFromViews(visual.get());
    visual = elSSP<elVisual3d>();
}

const char* const gaSlalomNodes::kNodeNames[kSlotCount] = {"gate_body", "gate_edge_right", "gate_edge_left",
                                                          "gate_arrows_right", "gate_arrows_left"};

void gaSlalomNodes::fitToModel(const elMatrix43& t, const std::string& model) {
    gaTriggerRace* race = gaTriggerRace::instance();
    // Without a race object both widths are 0, and fitToWidth then leaves the model unstretched.
    const float body = race ? race->modelNodeWidth(model.c_str(), "gate_body") : 0.0f;
    const float edge = race ? race->modelNodeWidth(model.c_str(), "gate_edge_left") : 0.0f;
    fitToWidth(t, body, edge);
}

void gaSlalomNodes::bindNodes(const std::vector<std::string>& names) {
    for (size_t i = 0; i < names.size(); ++i) {
        for (int s = 0; s < kSlotCount; ++s) {
            if (node[s] == -1 && strcasecmp(names[i].c_str(), kNodeNames[s]) == 0) {
                node[s] = static_cast<int32_t>(i);
                break;
            }
        }
    }
}

void gaSlalomNodes::updateNodes(elMatrix43* m, uint8_t*, int32_t count) const {
    // Nodes outside this draw's count are skipped, and the visibility bytes are never written.
    auto valid = [&](int s) { return node[s] >= 0 && node[s] < count; };
    if (valid(kBody)) m[node[kBody]].row[0] *= bodyScale;
    if (valid(kEdgeRight)) m[node[kEdgeRight]].row[3] += offset;
    if (valid(kArrowsRight)) m[node[kArrowsRight]].row[3] += offset;
    if (valid(kEdgeLeft)) m[node[kEdgeLeft]].row[3] -= offset;
    if (valid(kArrowsLeft)) m[node[kArrowsLeft]].row[3] -= offset;
}

void gaSlalomNodes::fitToWidth(const elMatrix43& t, float bodyWidth, float edgeWidth) {
    present = true;
    bodyScale = 1.0f;
    offset = elVec3();
    const float gateWidth = t.row[0].length();
    // The negated tests also reject NaN widths. A gate no wider than the body keeps scale 1 and
    // zero offset, while present is still set.
    if (!(bodyWidth > 0.0f) || !(gateWidth > bodyWidth)) return;
    // For a gate 10 wide, body 6 and edge 2, bodyScale is (10 - 3.09) / 6 ≈ 1.152 and the offset
    // is 2 along the side axis.
    bodyScale = (gateWidth - edgeWidth * 1.545f) / bodyWidth;
    offset = t.row[0].normalised() * ((gateWidth - bodyWidth) * 0.5f);
}

void slalomModels(int32_t colour, std::string& active, std::string& inactive) {
    // Colour 0 uses one model for both looks, colour 1 has its own pair, and every other value
    // takes the default pair.
    if (colour == 0) {
        active = inactive = "Misc/slalom_green/slalom_green";
    } else if (colour == 1) {
        active = "Misc/slalom_blue/slalom_active";
        inactive = "Misc/slalom_blue/slalom_inactive";
    } else {
        active = "Misc/slalom/slalom_active";
        inactive = "Misc/slalom/slalom_inactive";
    }
}

elMatrix43 placeOnGround(const elMatrix43& transform) {
    elMatrix43 m = transform;
    gaTriggerRace* race = gaTriggerRace::instance();
    if (!race) return m;
    const elVec3 p = m.row[3];
    elVec3 hit, normal;
    // Align: a ray from 1 above to 5 below.
    if (race->groundRay(p + elVec3(0, 1, 0), p - elVec3(0, 5, 0), hit, normal)) {
        const elVec3 lengths = m.getAxisLengths();
        elVec3 up = normal;
        // Side is rebuilt as up × forward and forward as side × up, so the rows are orthogonal,
        // with up along the ground normal. Each row keeps its original length.
        elVec3 forward = m.row[2].normalised();
        elVec3 side = elVec3::cross(up, forward).normalised();
        forward = elVec3::cross(side, up).normalised();
        m.row[0] = side * lengths.x;
        m.row[1] = up * lengths.y;
        m.row[2] = forward * lengths.z;
    }
    // Snap: a ray from 2 above to 5 below.
    if (race->groundRay(p + elVec3(0, 2, 0), p - elVec3(0, 5, 0), hit, normal)) m.row[3] = hit;
    return m;
}

void playChallengeSound(const char* name) {
    if (gaTriggerRace* race = gaTriggerRace::instance()) race->playSound(name, 1.0f, 0.0f, race->profileVolume());
}
