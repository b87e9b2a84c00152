// Ghost files feed the driver layers (layer numbers, times, weights as stored
// bits), and driver models bring their own bone names and parent lists: any of
// them is ignored or given a default, never an out-of-range index or an
// endless walk.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "../../../support/fakegraphicsdevice.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carowner.h"
#include "game/vehicle/driver/drivercallbacks.h"

namespace {

// Reads the fuzz bytes in order and yields 0 past the end, so short inputs still give every value.
// word joins four bytes, low byte first. bits reinterprets those 32 bits as a float, so NaN,
// infinities and denormals reach the layer calls.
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
    float bits() {
        const uint32_t w = static_cast<uint32_t>(word());
        float f;
        std::memcpy(&f, &w, sizeof f);
        return f;
    }
};

class Owner : public gaCarOwner {
public:
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return 0; }
    void setVehicleKind(int32_t) override {}
    bool showsDriver() const override { return true; }
    int32_t kind = 1;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // A static local, built on the first input and kept for all later ones.
    static FakeGraphicsDevice device;
    Input in{data, size};
    Owner owner;
    // The first byte sets a vehicle kind from 0 to 13.
    owner.kind = in.byte() % 14;
    gaCar car(gaVehicleInfo{elName("fuzzcar"), 0, in.word()}, &owner);
    const int ops = in.byte() % 32;
    for (int i = 0; i < ops; ++i) {
        // Read through int8_t, layer numbers run from −128 to 127, so negative and large indices
        // reach both calls.
        const int32_t n = static_cast<int8_t>(in.byte());
        const float t = in.bits(), w = in.bits();
        car.setAnimLayer(n, t, w);
        float ot, ow;
        car.getAnimLayer(n, ot, ow);
    }
    // A bone list with any names and parents.
    const uint32_t count = in.byte() % 24;
    std::vector<std::string> names(count);
    std::vector<elModelNodeRecord> records(count);
    std::vector<int32_t> parents(count);
    std::vector<elMatrix43> world(count);
    const char* const known[4] = {"LeftHand", "RightHand", "lefthand", "Arm"};
    for (uint32_t b = 0; b < count; ++b) {
        names[b] = known[in.byte() % 4];
        // The records point into names, which is not resized after this, so the pointers stay
        // valid.
        records[b].name = names[b].c_str();
        // The remainder keeps the sign, so parents run from −25 to 25 while at most 23 bones
        // exist. Negative, self, forward and out-of-range parents, as well as cycles, can all
        // occur.
        parents[b] = static_cast<int8_t>(in.byte()) % 26;
    }
    gaCar::DriverIKCallback ik(nullptr);
    ik.bindBoneNames(records.data(), nullptr, parents.data(), count);
    ik.target[0] = elVec3(1, 2, 3);
    ik.target[1] = elVec3(-1, 2, 3);
    ik.finalPass(world.data(), parents.data(), count);
    gaCar::DriverNodeCallback node;
    node.bindNodes(records.data(), nullptr, world.data(), count, nullptr);
    node.headLookAngle = in.bits();
    node.updateNodes(in.byte() % 4, world.data(), nullptr, count);
    car.reset();
    return 0;
}
