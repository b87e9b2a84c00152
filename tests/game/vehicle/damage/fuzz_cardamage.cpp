// A car body's node list, its damage animation's channels and poses, and the
// hits and damage levels of a run come from model, animation and ghost files:
// any names, parents (out of range, looping), poses and strengths build a
// damage skeleton and pieces that take damage, bind again and reset without a
// bad read or an endless walk.

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "../../../support/fakegraphicsdevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/damage/cardamageservices.h"
#include "game/vehicle/damage/carskeletal.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// Builds a fake car body from fuzz bytes and drives a car's damage code over it. Input hands out
// bytes and quarter-step numbers, including NaN and infinity. Device returns the chosen nodes and
// animation channels when the car loads its model and animation, and the pose callback reads the
// same stream through g_in. The body nodes are bound twice per run. After each bind come four
// byte-chosen operations, a local and world adjustment of every bone, one node update and a car
// reset.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    // Returns 0 once the data runs out, so a short input still finishes with name index 0, parent
    // 0 and zero numbers.
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    // Byte 255 gives NaN and 254 gives infinity. Any other byte is read as signed and multiplied
    // by 0.25, so 0x80 gives -32.0, 0x7F gives 31.75 and 253 (signed -3) gives -0.75.
    float number() {
        const uint8_t b = byte();
        if (b == 255) return NAN;
        if (b == 254) return INFINITY;
        return static_cast<float>(static_cast<int8_t>(b)) * 0.25f;
    }
};

// Node names are picked by byte modulo these twelve entries, so names can repeat within one body.
const char* const kNames[] = {"body", "bonnet", "bonnet_damage", "door_l_damage", "roof_damageBone",
                              "wing_damageBone", "bumper_rear_damage", "window_glass_damage", "licensePlate_damage",
                              "wheel_front_l", "nose_damage", "x_damage"};

struct Node {
    std::string name;
    int32_t parent;
    elMatrix43 m;
};

class Device : public FakeGraphicsDevice {
public:
    std::vector<Node> nodes;
    std::vector<std::string> channels;
    // Every animation is reported as present, with 30 frames over one second and one channel per
    // node whose channel bit was set.
    bool animationFileExists(const elAnimationResource&) override { return true; }
    bool getAnimationInfo(const elAnimationResource&, int32_t& frames, float& seconds, vectorfast<elName>* names,
                          bool) override {
        frames = 30;
        seconds = 1.0f;
        if (names)
            for (const std::string& c : channels) names->push_back(elName(c.c_str()));
        return true;
    }
    void getModelNodes(const elModelResource&, vectorfast<elModelNodeEntry>& out) override {
        for (const Node& n : nodes) {
            elModelNodeEntry e;
            e.transform = n.m;
            // The entry holds a pointer into the node's string, so nodes must not change while the
            // returned entries are in use.
            e.name = n.name.c_str();
            e.parent = n.parent;
            out.push_back(e);
        }
    }
};

class Owner : public gaCarOwner {
public:
    float h = 400.0f, maxH = 400.0f;
    bool crashed = false, local = true;
    int32_t vehicleKind() const override { return 0; }
    bool isLocal() const override { return local; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return 0; }
    void setVehicleKind(int32_t) override {}
    float health() const override { return h; }
    float maxHealth() const override { return maxH; }
    void setHealth(float v) override { h = v; }
    bool isCrashed() const override { return crashed; }
};

// Lets the capture-free pose callback read the current run's input. It is cleared at the end of
// each run.
Input* g_in = nullptr;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    g_in = &in;
    Device device;
    gaCarDamageServices::sampleBonePose = [](const char*, const char*, float, elMatrix43& out) {
        // Each sampled pose takes three more numbers, and only its translation row is set.
        out.row[3] = elVec3(g_in->number(), g_in->number(), g_in->number());
        return true;
    };
    // Gives between 0 and 13 nodes.
    const size_t count = in.byte() % 14;
    for (size_t i = 0; i < count; ++i) {
        Node n;
        n.name = kNames[in.byte() % (sizeof kNames / sizeof kNames[0])];
        // A signed byte gives parents from -128 to 127, so a parent can be out of range, point to
        // the node itself or form a loop.
        n.parent = static_cast<int8_t>(in.byte());
        n.m.row[3] = elVec3(in.number(), in.number(), in.number());
        device.nodes.push_back(n);
        // The low bit decides whether this node also becomes an animation channel.
        if (in.byte() & 1) device.channels.push_back(n.name);
    }
    Owner owner;
    // Maximum health can come out zero, negative, NaN or infinite.
    owner.maxH = in.number() * 100.0f;
    owner.crashed = in.byte() & 1;
    owner.local = in.byte() & 1;
    {
        gaCar car(gaVehicleInfo{elName("quontel")}, &owner);
        // There is one slot past the model's nodes, and it holds an extra root named "body" with
        // parent -1.
        std::vector<elMatrix43> m(count + 1);
        std::vector<uint8_t> alpha(count + 1);
        std::vector<elModelNodeRecord> records(count + 1);
        std::vector<int32_t> indices(count + 1);
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].name = i < count ? device.nodes[i].name.c_str() : "body";
            records[i].parent = i < count ? device.nodes[i].parent : -1;
            // Bind indices fall in 0..count and can repeat, so several records can map to one
            // node.
            indices[i] = static_cast<int32_t>(in.byte() % (count + 1));
        }
        if (car.bodyNodes)
            for (int bind = 0; bind < 2; ++bind) {
                car.bodyNodes->bindNodes(records.data(), indices.data(), m.data(),
                                         static_cast<uint32_t>(records.size()), nullptr);
                for (int step = 0; step < 4; ++step) {
                    switch (in.byte() % 4) {
                    case 0:
                        car.applyCollisionDamage(in.number(), elVec3(in.number(), in.number(), in.number()));
                        break;
                    case 1:
                        car.applyDamageLevel(in.number(), in.byte() & 1);
                        break;
                    case 2:
                        car.gear = in.byte() % 7;
                        owner.h = in.number() * 50.0f;
                        car.update();
                        break;
                    default:
                        // The piece index is a signed byte, so it can be negative or past the last
                        // piece.
                        car.bodyNodes->loosenPiece(static_cast<int8_t>(in.byte()));
                        break;
                    }
                }
                if (car.bodyNodes->skeleton)
                    for (size_t i = 0; i < m.size(); ++i) {
                        // Indices run up to count, which takes in the extra root slot as well as
                        // every model node.
                        car.bodyNodes->skeleton->adjustLocalBone(nullptr, static_cast<int32_t>(i), m[i]);
                        car.bodyNodes->skeleton->adjustWorldBone(nullptr, static_cast<int32_t>(i), m[i]);
                    }
                car.bodyNodes->updateNodes(0, m.data(), alpha.data(), static_cast<uint32_t>(m.size()));
                car.reset();
            }
    }
    // Clearing the callback and the shared random state keeps each run independent of the one
    // before it.
    gaCarDamageServices::sampleBonePose = nullptr;
    gaVehicleGame.randomState = 1;
    g_in = nullptr;
    return 0;
}
