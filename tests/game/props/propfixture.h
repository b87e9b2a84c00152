// A small world for the props' tests: in-memory scripts, a graphics-device double
// that reports chosen model nodes and bounds, and a physics world.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/physworld.h"
#include "game/props/pickup.h"
#include "game/props/propmanager.h"
#include "game/props/propservices.h"
#include "support/fakegraphicsdevice.h"
#include "support/memoryfiles.h"

// Serves model nodes from the models map, keyed by the exact token string. Any model not in the
// map has no nodes.
class propGraphics : public FakeGraphicsDevice {
public:
    // a and b are the node's bounds. They default to a unit cube centred on the origin, from -0.5
    // to 0.5 on each axis.
    struct Node {
        std::string name;
        elMatrix43 matrix;
        elVec3 a{-0.5f, -0.5f, -0.5f};
        elVec3 b{0.5f, 0.5f, 0.5f};
    };
    // An unknown model leaves out untouched. Nodes are numbered from 0 in their stored order, and
    // the tests use these numbers as node indices.
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        auto it = models.find(token.c_str());
        if (it == models.end()) return;
        int32_t index = 0;
        for (const Node& n : it->second) {
            elModelNodeEntry e;
            e.name = n.name.c_str();
            e.transform = n.matrix;
            e.nodeIndex = index++;
            out.push_back(e);
        }
    }
    // The node name must match exactly, case included. An unknown model or node returns false and
    // leaves every output unchanged. The final bool is ignored.
    bool getModelNodeInfo(const elModelResource& token, const char* name, elMatrix43& transform, elVec3& a, elVec3& b,
                          bool) override {
        auto it = models.find(token.c_str());
        if (it == models.end()) return false;
        for (const Node& n : it->second)
            if (n.name == name) {
                transform = n.matrix;
                a = n.a;
                b = n.b;
                return true;
            }
        return false;
    }
    std::map<std::string, std::vector<Node>> models;  // lower-case model names
};

class PropWorld : public ::testing::Test {
protected:
    void SetUp() override {
        // Fixed physics step of 1/120 s.
        world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
        // The prop table's default gravity of 25 is checked against this world value.
        world->setGravity(25.0f);
        // The manager reads this script name. load writes the same path with the .luac suffix.
        gaPropManager::configScript = "config/props";
    }
    // Both singletons are destroyed and every service hook is cleared, so no lambda set by one
    // test reaches the next. The world is reset last.
    void TearDown() override {
        gaPropManager::destroy();
        gaPickupCounts::destroy();
        gaPropServices::scorePoints = nullptr;
        gaPropServices::eventType = nullptr;
        gaPropServices::frameSeconds = nullptr;
        gaPropServices::randomMT = nullptr;
        gaPickupServices::driverColour = nullptr;
        gaPickupServices::isCollected = nullptr;
        gaPickupServices::markCollected = nullptr;
        gaPickupServices::award = nullptr;
        gaPickupServices::profileTokenCount = nullptr;
        world.reset();
    }
    // Writes the prop table and makes the manager read it.
    gaPropManager* load(const std::string& table) {
        files.add("config/props.luac", table);
        gaPropManager::destroy();
        return gaPropManager::create();
    }

    memoryFileManager files;
    propGraphics graphics;
    std::unique_ptr<elPhysWorld> world;
};
