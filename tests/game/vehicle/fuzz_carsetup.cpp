// Vehicle ids, driver colours and paint values reach the car from save,
// ghost and event files: any id text, any colour, paint kind and choice, and
// node models with odd names, parents and bounds build a car that updates,
// resets and tears down without a bad read.

#include <cstdint>
#include <string>
#include <vector>

#include "../../support/fakegraphicsdevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/handling/vehiclegame.h"

namespace {

// Reads the fuzz bytes front to back. Once pos reaches size, every read gives 0, so any input
// length, including empty, still yields a full set of values. word joins four bytes low byte
// first, so bytes 01 00 00 80 give 0x80000001, a negative int32. number treats a byte as signed
// and scales it by 0.25 into -32..31.75, so 0xFC gives -1.0.
struct Input {
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    uint8_t byte() { return pos < size ? data[pos++] : 0; }
    int32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(byte()) << (8 * i);
        return static_cast<int32_t>(w);
    }
    float number() { return static_cast<float>(static_cast<int8_t>(byte())) * 0.25f; }
    // The length is a byte taken modulo most+1, so text(24) yields 0 to 24 characters, each of
    // which may be any byte value including zero.
    std::string text(size_t most) {
        const size_t n = byte() % (most + 1);
        std::string s;
        for (size_t i = 0; i < n; ++i) s.push_back(static_cast<char>(byte()));
        return s;
    }
};

// One fake model node: a name, a signed parent index, a transform and two corner vectors that the
// device hands back.
struct Node {
    std::string name;
    int32_t parent;
    elMatrix43 m;
    elVec3 a, b;
};

class Device : public FakeGraphicsDevice {
public:
    std::vector<Node> nodes;
    bool bounds = false;
    // Copies the transform and corners of the first node whose name equals the requested one. A
    // null name or no match reports failure.
    bool getModelNodeInfo(const elModelResource&, const char* name, elMatrix43& t, elVec3& a, elVec3& b,
                          bool) override {
        for (const Node& n : nodes)
            if (name && n.name == name) {
                t = n.m;
                a = n.a;
                b = n.b;
                return true;
            }
        return false;
    }
    // The entries point into the strings held in nodes, so nodes must stay unchanged while they
    // are in use. The test fills nodes before the car is built.
    void getModelNodes(const elModelResource&, vectorfast<elModelNodeEntry>& out) override {
        for (const Node& n : nodes) {
            elModelNodeEntry e;
            e.transform = n.m;
            e.name = n.name.c_str();
            e.parent = n.parent;
            out.push_back(e);
        }
    }
    // When enabled, the box has its first corner at (1,1,1) and its second at the origin, so every
    // axis runs backward. When disabled, the call fails.
    bool getModelBounds(const elModelResource&, elVec3& a, elVec3& b, bool) override {
        if (!bounds) return false;
        a = elVec3(1, 1, 1);
        b = elVec3();
        return true;
    }
};

class Host : public gaCarHost {
public:
    // These fuzzed values reach the car through the installed host. paintOfSlot reports success
    // for every slot with the same kind and choice.
    int32_t colour = 0, kind = 0, choice = 0, views = 1;
    int32_t activeViewCount() const override { return views; }
    int32_t driverColour() const override { return colour; }
    bool paintOfSlot(int32_t, int32_t& k, int32_t& c) const override {
        k = kind;
        c = choice;
        return true;
    }
};

// A local, never-frozen player 0 whose vehicle kind the car may overwrite through setVehicleKind.
class Owner : public gaCarOwner {
public:
    int32_t kind = 0;
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return 0; }
    void setVehicleKind(int32_t k) override { kind = k; }
};

// A pick below 200 takes one of these 17 names; higher picks use random text instead.
const char* const kNames[] = {"wheel_front_l", "wheel_front", "wheel_rear_l", "wheel_rear", "BoundingBox",
                              "exhaust", "smoke", "wing_l_pivot_node", "upperForks", "lowerForks", "swingarm",
                              "hand_l_node", "hand_r_node", "door_damage", "fan1", "fan2_glow", "body"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Input in{data, size};
    Device device;
    Host host;
    // The host is a local, so it is installed before the car is built and removed only after the
    // car's block has closed.
    gaCarHost::install(&host);
    host.colour = in.word();
    // kind falls in 0..4, views in 1..3 and count in 0..11.
    host.kind = in.byte() % 5;
    host.choice = in.word();
    host.views = 1 + in.byte() % 3;
    device.bounds = in.byte() & 1;
    const size_t count = in.byte() % 12;
    for (size_t i = 0; i < count; ++i) {
        Node n;
        const uint8_t pick = in.byte();
        n.name = pick < 200 ? kNames[pick % (sizeof kNames / sizeof kNames[0])] : in.text(24);
        // A signed byte, so a parent runs from -128 to 127 and may match no node at all.
        n.parent = static_cast<int8_t>(in.byte());
        // Only the fourth row is fuzzed; the other rows are left as constructed.
        n.m.row[3] = elVec3(in.number(), in.number(), in.number());
        n.a = elVec3(in.number(), in.number(), in.number());
        n.b = elVec3(in.number(), in.number(), in.number());
        device.nodes.push_back(n);
    }
    // The vehicle id is up to 220 bytes of any value.
    const std::string id = in.text(220);
    Owner owner;
    {
        // The car lives in this block so that it is destroyed before the host is uninstalled.
        gaCar car(gaVehicleInfo{elName(id.c_str())}, &owner);
        car.setGhosted(true);
        car.lateralSpeed = in.number();
        // byte % 7 is 0..6, so gear runs from -1 to 5; a zero byte gives -1.
        car.gear = in.byte() % 7 - 1;
        car.update();
        car.reset();
        // Both index arguments are whole fuzzed words, so they may be negative or far beyond any
        // real count.
        car.setRiderPoseMatrix(in.word(), elMatrix43(), 1.0f);
        car.setWheelContact(in.word(), nullptr, nullptr, true, 0, nullptr, nullptr, 0.0f, 0.0f);
        car.computeFallbackPose();
        car.update();
        // There are two records beyond the nodes, named wheel_front_l with no parent, so the
        // binders see at least two records even when count is 0. indices maps each record to
        // itself.
        std::vector<elMatrix43> m(count + 2);
        std::vector<uint8_t> alpha(count + 2);
        std::vector<elModelNodeRecord> records(count + 2);
        std::vector<int32_t> indices(count + 2);
        for (size_t i = 0; i < records.size(); ++i) {
            records[i].name = i < count ? device.nodes[i].name.c_str() : "wheel_front_l";
            records[i].parent = i < count ? device.nodes[i].parent : -1;
            indices[i] = static_cast<int32_t>(i);
        }
        // bodyNodes may be null, so binding and the update passes run only when the car created
        // it.
        if (car.bodyNodes) {
            car.bodyNodes->bindNodes(records.data(), indices.data(), m.data(), static_cast<uint32_t>(records.size()),
                                     nullptr);
            car.bodyNodes->bindAltNodes(records.data(), indices.data(), m.data(),
                                        static_cast<uint32_t>(records.size()), nullptr);
            // Each of passes 0 to 3 drives both the main and the alternate node set over the same
            // matrices and alpha bytes.
            for (int32_t pass = 0; pass < 4; ++pass) {
                car.bodyNodes->updateNodes(pass, m.data(), alpha.data(), static_cast<uint32_t>(m.size()));
                car.bodyNodes->updateAltNodes(pass, m.data(), alpha.data(), static_cast<uint32_t>(m.size()));
            }
        }
    }
    gaCarHost::install(nullptr);
    // Puts the shared random state back to 1 so that every input starts from the same value.
    gaVehicleGame.randomState = 1;
    return 0;
}
