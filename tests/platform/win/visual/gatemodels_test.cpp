// The sample gate models the build packs: the nodes the gate kinds bind by
// name (in the case the models spell them), the node file beside the speed
// gate, the door's physics file and a measurable body of each gate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/physics/files/physfile.h"
#include "platform/win/support/samplepacks.h"
#include "platform/win/visual/resources/model.h"

namespace {

class GateModels : public SamplePacksTest {};

TEST_F(GateModels, EachGateModelCarriesTheNodesItsGateBinds) {
    struct Case {
        const char* model;
        std::vector<const char*> nodes;
    } cases[] = {
        {"misc/eliminationgate/gate",
         {"scanlinemain", "greenmain", "REDMAIN", "noentry", "main_right", "main_left", "redlight_left",
          "redlight_right", "greenlight_left", "greenlight_right"}},
        {"misc/speedgate/speedgate", {"door_node"}},
        {"misc/speedgate/nodes", {"font_node", "door_node_collision"}},
        {"Misc/slalom_green/slalom_green",
         {"gate_body", "gate_edge_left", "gate_edge_right", "gate_arrows_left", "gate_arrows_right"}},
        {"Misc/slalom/slalom_active", {"gate_body"}},
        {"Misc/slalom_blue/slalom_inactive", {"gate_body"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource(c.model), false);
        ASSERT_TRUE(m.isLoaded());
        for (const char* node : c.nodes) EXPECT_GE(m->findNode(node), 0) << node;
    }
}

TEST_F(GateModels, GateBodiesHaveAWidthAndTheDoorItsPhysicsFile) {
    for (const auto& [model, node] : {std::pair{"misc/eliminationgate/gate", "GreenMain"},
                                      std::pair{"Misc/slalom_green/slalom_green", "gate_body"}}) {
        SCOPED_TRACE(model);
        wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource(model), false);
        ASSERT_TRUE(m.isLoaded());
        elVec3 at, a, b;
        ASSERT_TRUE(m->findNodeBounds(node, at, a, b));
        EXPECT_GT(std::fabs(b.x - a.x), 0.0f);
    }
    EXPECT_TRUE(elPhysFile::exists(elPhysResource("misc/speedgate/speedgatedoor")));
}

}  // namespace
