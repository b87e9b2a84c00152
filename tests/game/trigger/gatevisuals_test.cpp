// The gates' models as the renderer receives them: each gate kind makes a 3D
// visual of its model with a rendering context, shows it as its culling link
// says, and hands its node edits, fades, model swaps and animation clocks to
// it; the speed gate reads its node file and stands its frame and door in the
// physics world.
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/memory/vectorfast.h"
#include "engine/physics/physfixture.h"
#include "engine/visual/visual3d.h"
#include "game/base/steptime.h"
#include "game/trigger/gates/forgetmagic.h"
#include "game/trigger/gates/gateelimination.h"
#include "game/trigger/gates/gatespeedcheck.h"
#include "game/trigger/gates/slalom.h"
#include "game/trigger/gates/slalomgates.h"
#include "support/fakegraphicsdevice.h"
#include "support/triggerracedouble.h"
#include "tools/bulletwriter.h"

namespace {

// Records the contexts and model loads; answers node files, bounds and node
// boxes from its tables.
class GateDevice : public FakeGraphicsDevice {
public:
    void createVisualContext(elVisual*, int32_t) override { ++contexts; }
    void loadModel(const elModelResource& token, bool) override { loads.insert(token.c_str()); }
    bool modelFileExists(const elModelResource& token) override { return nodeFiles.count(token.c_str()) != 0; }
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        auto it = nodeFiles.find(token.c_str());
        if (it == nodeFiles.end()) return;
        for (const auto& [name, visualAt] : it->second) {
            elModelNodeEntry e;
            e.name = name.c_str();
            e.transform = visualAt;
            out.push_back(e);
        }
    }
    bool getModelBounds(const elModelResource&, elVec3& a, elVec3& b, bool) override {
        a = elVec3(-3, 0, -0.5f);
        b = elVec3(3, 5, 0.5f);
        return true;
    }

    int contexts = 0;
    std::set<std::string> loads;
    std::map<std::string, std::vector<std::pair<std::string, elMatrix43>>> nodeFiles;
};

elMatrix43 visualAt(const elVec3& p) {
    elMatrix43 m;
    m.row[3] = p;
    return m;
}

std::vector<elModelNodeRecord> records(const std::vector<const char*>& names) {
    std::vector<elModelNodeRecord> out;
    for (const char* n : names) out.push_back({n, -1});
    return out;
}

TEST(GateVisuals, EliminationGateShowsItsModelWhileLiveAndDrivesItsNodes) {
    GateDevice device;
    TriggerRaceDouble race;
    stepTimeScaled = 1.0f / 60.0f;
    for (int i = 0; i < 3; ++i) race.addCar(elVec3(), i == 2);
    race.ranking = {0, 1, 2};
    elMatrix43 t = visualAt(elVec3(5, 0, 10));
    t.row[0] *= 8.0f;
    auto* gate = new gaTriggerGateElimination("e", t, "", kFinishImmediate, 4.0f);
    elVisual3d* v = gate->look.visual.get();
    ASSERT_NE(nullptr, v);
    EXPECT_STREQ("misc/eliminationgate/gate", v->model.c_str());
    EXPECT_EQ(1, device.contexts);
    EXPECT_FLOAT_EQ(3.3f, v->radiusFactor);
    EXPECT_TRUE(v->getShadow());
    EXPECT_EQ(elVec3(5, 0, 10), v->transform.row[3]);
    EXPECT_EQ(0, v->shown) << "hidden until a culling link makes it live";
    gate->onLinkChanged(1, true);
    EXPECT_EQ(1, v->shown);
    gate->onLinkChanged(1, false);
    EXPECT_EQ(0, v->shown);

    // The model's nodes, in mixed case, reach the gate through the visual.
    ASSERT_NE(nullptr, v->nodeCb);
    const auto nodes = records({"base", "GREENMAIN", "RedMain", "NoEntry", "main_left", "main_right"});
    v->nodeCb->bindNodes(nodes.data(), nullptr, nullptr, uint32_t(nodes.size()), nullptr);
    EXPECT_EQ(1, gate->nodes.node[gaGateEliminationNodes::kGreenMain]);
    std::vector<elMatrix43> m(nodes.size());
    std::vector<uint8_t> shown(nodes.size(), 255);
    v->nodeCb->updateNodes(0, m.data(), shown.data(), uint32_t(m.size()));
    EXPECT_EQ(255, shown[1]);
    EXPECT_EQ(0, shown[2]);
    // Wider than its model: the halves part by half the difference along
    // the model's own X axis.
    EXPECT_NEAR(2.0f, gate->nodes.openOffset.length(), 1e-5f);
    EXPECT_EQ(elVec3() - gate->nodes.openOffset, m[4].row[3]);
    EXPECT_EQ(gate->nodes.openOffset, m[5].row[3]);
    // The local player is last: after the blinks the red parts show.
    for (int i = 0; i < 30; ++i) gate->update();
    v->nodeCb->updateNodes(0, m.data(), shown.data(), uint32_t(m.size()));
    EXPECT_EQ(0, shown[1]);
    EXPECT_EQ(255, shown[2]);
    EXPECT_EQ(255, shown[3]);
    delete gate;
}

TEST(GateVisuals, SlalomCourseSwapsModelsAndFadesThroughTheVisual) {
    GateDevice device;
    TriggerRaceDouble race;
    race.colour = 2;
    race.addCar(elVec3(), true);
    stepTimeUnscaled = 1.0f / 60.0f;
    gaSlalomManager::create();
    std::vector<gaTriggerSlalom*> gates;
    for (int i = 0; i < 3; ++i) gates.push_back(new gaTriggerSlalom("s", visualAt(elVec3(0, 0, 10.0f * i)), 2, i));
    gaSlalomManager* m = gaSlalomManager::instance();
    EXPECT_EQ(3, device.contexts);
    // Model names are held in lower case.
    EXPECT_EQ(1u, device.loads.count("misc/slalom/slalom_active"));
    EXPECT_EQ(1u, device.loads.count("misc/slalom/slalom_inactive"));
    for (gaTriggerSlalom* g : gates) g->reset();
    m->setCurrentGate(0, false);
    m->update();
    EXPECT_STREQ("misc/slalom/slalom_active", gates[0]->look.visual->model.c_str());
    EXPECT_STREQ("misc/slalom/slalom_inactive", gates[1]->look.visual->model.c_str());
    EXPECT_EQ(1, gates[0]->look.visual->shown);
    EXPECT_EQ(255, gates[0]->look.visual->alpha);
    // Passing the first gate fades it out and makes the second the current one.
    m->onGatePassed(0, true);
    m->update();
    EXPECT_LT(gates[0]->look.visual->alpha, 255);
    EXPECT_STREQ("misc/slalom/slalom_active", gates[1]->look.visual->model.c_str());
    for (int i = 0; i < 30; ++i) m->update();
    EXPECT_EQ(0, gates[0]->look.visual->shown);
    for (gaTriggerSlalom* g : gates) delete g;
    gaSlalomManager::destroy();
}

TEST(GateVisuals, GreenSlalomLookStretchesToTheGateWidth) {
    GateDevice device;
    TriggerRaceDouble race;
    race.colour = 0;
    race.nodeWidth = 2.0f;  // "gate_body" and "gate_edge_left"
    elMatrix43 t = visualAt(elVec3());
    t.row[0] *= 6.0f;
    gaTriggerSlalomSpeed gate("g", t);
    EXPECT_NEAR((6.0f - 2.0f * 1.545f) / 2.0f, gate.nodes.bodyScale, 1e-5f);
    elVisual3d* v = gate.look.visual.get();
    ASSERT_TRUE(v && v->nodeCb);
    EXPECT_EQ(0, v->flags & elVisual3d::kFlagCull);
    const auto nodes = records({"Gate_Body", "gate_edge_left", "gate_edge_right", "gate_arrows_left", "gate_arrows_right"});
    v->nodeCb->bindNodes(nodes.data(), nullptr, nullptr, uint32_t(nodes.size()), nullptr);
    std::vector<elMatrix43> m(nodes.size());
    std::vector<uint8_t> shown(nodes.size(), 255);
    v->nodeCb->updateNodes(0, m.data(), shown.data(), uint32_t(m.size()));
    EXPECT_NEAR(gate.nodes.bodyScale, m[0].row[0].x, 1e-5f);
    for (int i : {1, 3}) EXPECT_NEAR(-2.0f, m[i].row[3].x, 1e-5f) << i;
    for (int i : {2, 4}) EXPECT_NEAR(2.0f, m[i].row[3].x, 1e-5f) << i;
}

TEST(GateVisuals, RandomGateFadesEveryNodeOfItsModel) {
    GateDevice device;
    TriggerRaceDouble race;
    stepTimeScaled = 0.25f;
    gaTriggerSlalomRand gate("r", visualAt(elVec3()), 2, 2, 2, 2);
    elVisual3d* v = gate.look.visual.get();
    ASSERT_TRUE(v && v->nodeCb);
    uint8_t bytes[4] = {7, 7, 7, 7};
    gate.fader = 0.5f;
    v->nodeCb->updateNodes(0, nullptr, bytes, 4);
    for (uint8_t b : bytes) EXPECT_EQ(127, b);
    gate.onLinkChanged(0, true);
    EXPECT_EQ(1, v->shown);
}

class SpeedGateVisuals : public PhysWorldTest {};

TEST_F(SpeedGateVisuals, NodeFileBodiesAndClocksFollowTheGate) {
    GateDevice device;
    TriggerRaceDouble race;
    race.addCar(elVec3(), true);
    stepTimeScaled = 1.0f / 60.0f;
    elMatrix43 font, door;
    font.row[3] = elVec3(0, 6, 0);
    door.row[3] = elVec3(0, 2, 0);
    device.nodeFiles["misc/speedgate/nodes"] = {{"FONT_NODE", font}, {"door_node_collision", door}};
    elBulletFileDesc file;
    elBulletFileDesc::Shape slab;
    slab.size[0] = 300;
    slab.size[1] = 200;
    slab.size[2] = 20;
    file.shapes = {slab};
    file.bodies = {elBulletFileDesc::Body{}};
    files.add("graphics/misc/speedgate/speedgatedoor.bullet", writeBulletFile(file));

    const int before = world->dynamicsWorld()->getNumCollisionObjects();
    gaTriggerGateSpeedCheck gate("s", visualAt(elVec3(10, 0, 50)), "", 60.0f);
    // The node file's places, carried to the gate.
    EXPECT_EQ(elVec3(10, 6, 50), gate.fontNodeMatrix.row[3]);
    EXPECT_EQ(elVec3(10, 2, 50), gate.doorNodeMatrix.row[3]);
    // The model's size from its bounds makes the trigger box.
    EXPECT_EQ(elVec3(6, 5, 1), gate.modelSize);
    elVisual3d* v = gate.look.visual.get();
    ASSERT_NE(nullptr, v);
    EXPECT_STREQ("misc/speedgate/speedgate", v->model.c_str());
    EXPECT_EQ(1, v->shown);
    ASSERT_TRUE(gate.doorBody && gate.doorBody->rigidBody());
    EXPECT_FALSE(gate.doorBody->isInWorld());

    // Too slow: the door shuts and stands in the world; the clocks follow.
    gate.reset();
    race.cars[0].speed = 10.0f;
    gate.update();
    EXPECT_TRUE(gate.doorShut);
    EXPECT_TRUE(gate.doorBody->isInWorld());
    EXPECT_EQ(before + 1, world->dynamicsWorld()->getNumCollisionObjects());
    for (int i = 0; i < 20; ++i) gate.update();
    EXPECT_FLOAT_EQ(gate.doorClock, v->clocks[3]);
    EXPECT_FLOAT_EQ(gate.lightClock, v->clocks[1]);
    EXPECT_FLOAT_EQ(10.0f, v->clocks[3]);
    // Fast enough: the door opens and leaves the world once fully open.
    race.cars[0].speed = 30.0f;
    gate.update();
    EXPECT_TRUE(gate.doorBody->isInWorld()) << "still swinging open";
    for (int i = 0; i < 30; ++i) gate.update();
    EXPECT_FALSE(gate.doorBody->isInWorld());
    EXPECT_FLOAT_EQ(0.0f, v->clocks[3]);
}

TEST(GateVisuals, ModelLoaderMakesItsModelOnceAndKeepsItShown) {
    GateDevice device;
    gaTriggerModelLoader loader("m", visualAt(elVec3(1, 2, 3)), "misc/props/crate");
    EXPECT_FALSE(loader.look.visual);
    loader.onLinkChanged(0, true);
    ASSERT_TRUE(loader.look.visual);
    loader.onLinkChanged(0, false);
    EXPECT_EQ(1, loader.look.visual->shown);
    EXPECT_STREQ("misc/props/crate", loader.look.visual->model.c_str());
    EXPECT_EQ(1, device.contexts);
}

}  // namespace
