// "config/vehicles" is outside data: random "carParams" tables (values of
// every Lua kind, NaN, infinities, huge numbers, odd keys, tables that are
// not tables) go through the config load and one set-up per record; the
// bodies must stay finite and nothing may crash.

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "../../../support/memoryfiles.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"

namespace {

// Serves the fuzz input as a byte stream. Past the end, byte() returns 0, so short inputs still
// give set values. word() puts the first byte lowest: bytes 01 02 03 04 become 0x04030201.
class Reader {
public:
    Reader(const uint8_t* d, size_t n) : m_data(d), m_size(n) {}
    uint8_t byte() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    uint32_t word() {
        uint32_t w = 0;
        for (int i = 0; i < 4; ++i) w |= uint32_t(byte()) << (8 * i);
        return w;
    }
    bool done() const { return m_pos >= m_size; }

private:
    const uint8_t* m_data;
    size_t m_size;
    size_t m_pos = 0;
};

// Always local and never frozen, with a kind the fuzzer sets for each record.
class FuzzOwner : public gaVehicleOwner {
public:
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
    int32_t kind = 0;
};

// Returns Lua source text for one value. Case 0 reinterprets four bytes as a float, and %.9g keeps
// enough digits to round-trip it. NaN and infinities are written as 0/0 and ±1/0 because the text
// printf gives them is not a Lua number. byte() % 13 yields 0 to 12, and 12 falls to the default
// nil.
std::string value(Reader& r) {
    char text[64];
    switch (r.byte() % 13) {
        case 0: {
            const uint32_t bits = r.word();
            float f;
            std::memcpy(&f, &bits, sizeof f);
            if (std::isnan(f)) return "0/0";
            if (std::isinf(f)) return f > 0 ? "1/0" : "-1/0";
            std::snprintf(text, sizeof text, "%.9g", double(f));
            return text;
        }
        case 1: return "0/0";
        case 2: return "1/0";
        case 3: return "-1/0";
        case 4: return "1e30";
        case 5: return "-1e30";
        case 6: return "1e300";
        case 7: return "'text'";
        case 8: return "true";
        case 9: return "{ 1, 2 }";
        // Gives a small integer from -128 to 127.
        case 10: std::snprintf(text, sizeof text, "%d", int(r.byte()) - 128); return text;
        case 11: return "'12.5'";
        default: return "nil";
    }
}

// Aborting makes the fuzzer record any broken property as a crash.
void check(bool ok) {
    if (!ok) std::abort();
}

bool finite(const elVec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

}  // namespace

// Turns the input into a vehicles config script and serves it from memory. It then sets up one
// vehicle for each loaded carParams entry, checking that the transform, velocities, inverse mass
// and inverse inertia are finite. It checks the transforms again after settleVehicles.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Reader r(data, size);
    gaCarParams names;
    // names is used only for its key table, so real key names can be chosen.
    names.buildKeyTable();

    std::string script = "SaveTime = " + value(r) + "\ncarParams = {\n";
    const int entries = r.byte() % 6;
    std::vector<std::string> ids;
    for (int e = 0; e < entries && !r.done(); ++e) {
        const uint8_t n = r.byte();
        // Only six ids are possible, so entries repeat and duplicate keys are exercised.
        std::string id = (n % 7 == 0) ? "Quontel" : "v" + std::to_string(n % 5);
        // This test comes before the one below, so n = 34 (34 % 11 = 1, 34 % 8 = 2) takes the
        // numeric-key path.
        if (n % 11 == 1) {
            script += "  [" + std::to_string(n) + "] = { Mass = 10 },\n";  // a key without text
            continue;
        }
        if (n % 8 == 2) {
            script += "  " + id + " = " + value(r) + ",\n";  // not a table
            continue;
        }
        ids.push_back(id);
        script += "  " + id + " = {\n";
        // Up to 31 keys. A byte below the key table size picks a real name; any other byte becomes
        // a numeric key.
        const int keys = r.byte() % 32;
        for (int k = 0; k < keys && !r.done(); ++k) {
            const uint8_t which = r.byte();
            if (which < names.keyTable.size())
                script += std::string("    [\"") + names.keyTable[which].name + "\"] = " + value(r) + ",\n";
            else
                script += "    [" + std::to_string(which) + "] = " + value(r) + ",\n";
        }
        script += "  },\n";
    }
    script += "}\n";

    memoryFileManager files;
    files.add("scripts/config/vehicles.luac", script);
    // The global game state is reset before and after each input, so one run cannot influence the
    // next.
    gaVehicleGame = gaVehicleGameState();
    gaVehicleGame.eventType = r.byte() % 32;
    {
        elPhysWorld world(1.0f / 120.0f);
        world.setGravity(25.0f);
        stepTimeScaled = 1.0f / 120.0f;
        gaVehicleManager manager;
        std::vector<std::unique_ptr<FuzzOwner>> owners;
        std::vector<std::unique_ptr<gaCar>> cars;
        for (const auto& entry : manager.carParams) {
            owners.push_back(std::make_unique<FuzzOwner>());
            owners.back()->kind = r.byte() % 13;
            cars.push_back(std::make_unique<gaCar>());
            // The id points into the map key's storage. cars is declared after manager and so
            // destroyed first, which keeps the pointer valid while a car exists.
            cars.back()->vehicleId = entry.first.c_str();
            gaVehiclePhys* v = manager.createVehiclePhys(owners.back().get());
            v->carParams = entry.second;
            v->setVehicleModel(elName(entry.first.c_str()), cars.back().get());
            v->resetContactState();
            check(v->rigidBody() != nullptr);
            for (int row = 0; row < 4; ++row) check(finite(v->m_transform.row[row]));
            const btVector3& lv = v->rigidBody()->getLinearVelocity();
            const btVector3& av = v->rigidBody()->getAngularVelocity();
            check(std::isfinite(lv.x()) && std::isfinite(lv.y()) && std::isfinite(lv.z()));
            check(std::isfinite(av.x()) && std::isfinite(av.y()) && std::isfinite(av.z()));
            check(std::isfinite(v->rigidBody()->getInvMass()));
            const btVector3 inertia = v->rigidBody()->getInvInertiaDiagLocal();
            check(std::isfinite(inertia.x()) && std::isfinite(inertia.y()) && std::isfinite(inertia.z()));
        }
        // Settling can move the bodies, so the transforms are checked again.
        manager.settleVehicles();
        for (gaVehiclePhys* v : manager.vehicles)
            for (int row = 0; row < 4; ++row) check(finite(v->m_transform.row[row]));
    }
    gaVehicleGame = gaVehicleGameState();
    return 0;
}
