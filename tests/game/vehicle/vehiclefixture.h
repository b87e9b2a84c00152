#pragma once
// A physics world at 120 steps per second with gravity 25, in-memory files,
// the collision device, track meshes made with the .hzc writer, a player
// double and the sample vehicles' parameters, for the vehicle tests.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/physics/collision/collisiondevice.h"
#include "engine/physics/gaphys.h"
#include "engine/physics/physworld.h"
#include "game/vehicle/car.h"
#include "game/vehicle/handling/vehiclegame.h"
#include "game/vehicle/handling/vehiclemanager.h"
#include "game/vehicle/handling/vehiclephys.h"
#include "game/vehicle/handling/vehiclewheel.h"
#include "support/memoryfiles.h"
#include "tools/hzcwriter.h"

// The player that owns a vehicle, as the tests want it.
class TestOwner : public gaVehicleOwner {
public:
    explicit TestOwner(int32_t k = 0) : kind(k) {}
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return local; }
    bool isInputFrozen() const override { return frozen; }
    void requestRespawn() override { ++respawns; }
    void rightCar() override {
        ++rightings;
        requestRespawn();
    }
    float pushStrength() const override { return push; }
    void onBoostReleased() override { ++boostReleases; }
    void onWrecked() override { ++wrecks; }
    void crash() override { ++crashes; }
    float health() const override { return healthValue; }
    float maxHealth() const override { return 100.0f; }
    void setHealth(float value) override { healthValue = value; }
    void endStuntChain() override { ++chainEnds; }
    void playVoiceEvent(int32_t event) override { voiceEvents.push_back(event); }
    void addAirTime(float seconds) override {
        totalAir += seconds;
        longestAir = std::max(longestAir, seconds);
    }
    void addGroundDistance(float metres) override { ground += metres; }
    void offerDriftTime(float seconds) override { longestDrift = std::max(longestDrift, seconds); }
    void countTokenPickup() override { ++pickups; }

    int32_t kind = 0;
    bool local = true;
    bool frozen = false;
    float push = 0.0f;
    int respawns = 0, rightings = 0, boostReleases = 0, wrecks = 0, crashes = 0, chainEnds = 0, pickups = 0;
    float healthValue = 100.0f;
    std::vector<int32_t> voiceEvents;
    float totalAir = 0.0f, longestAir = 0.0f, ground = 0.0f, longestDrift = 0.0f;
};

inline elMatrix43 placeAt(float x, float y, float z) {
    elMatrix43 m;
    m.row[3] = elVec3(x, y, z);
    return m;
}

// The sample "config/vehicles" source.
inline std::string sampleVehiclesScript() {
    const char* source = std::getenv("PELMAR_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/data/scripts/config/vehicles.lua");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

inline elVec3 linearVelocity(const elPhysBody& b) {
    const btVector3& v = b.rigidBody()->getLinearVelocity();
    return elVec3(float(v.x()), float(v.y()), float(v.z()));
}

inline elVec3 angularVelocity(const elPhysBody& b) {
    const btVector3& v = b.rigidBody()->getAngularVelocity();
    return elVec3(float(v.x()), float(v.y()), float(v.z()));
}

class VehicleWorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<elPhysWorld>(1.0f / 120.0f);
        world->setGravity(25.0f);
        stepTimeScaled = 1.0f / 120.0f;
        simulationRate = 120.0f;
        gaVehicleGame = gaVehicleGameState();
    }
    void TearDown() override {
        vehicles.clear();
        manager.reset();
        tracks.clear();
        meshes.clear();
        device.removeAll();
        world.reset();
        gaVehicleGame = gaVehicleGameState();
    }

    // A static triangle-mesh track in group 2, with one surface value per triangle.
    gaPhys* trackMesh(const std::vector<float>& vertices, const std::vector<uint16_t>& triangles,
                      const std::vector<uint16_t>& surfaces, int nx = 4, int ny = 1, int nz = 4) {
        const std::string name = "track" + std::to_string(meshCount++);
        files.add("graphics/" + name + ".hzc", writeHzc(makeHzcModel(vertices, triangles, surfaces, nx, ny, nz)));
        meshes.push_back(device.createTrimesh(elModelResource(name.c_str()), 1));
        auto body = std::make_unique<gaPhys>(2, "Landscape");
        body->createTriMeshBody(static_cast<elTrimeshPrimitive*>(meshes.back().get()), name.c_str());
        world->addBody(body.get(), 2, 0x7FFF);
        tracks.push_back(std::move(body));
        return tracks.back().get();
    }

    // The track's triangles also as a collision-device primitive (for the
    // device's line queries).
    void addToDevice() { device.addPrimitive(meshes.back().get()); }

    TestOwner& ownerOf(size_t i) { return *owners[i]; }

    // A flat square of half size h at height y, split in two triangles.
    gaPhys* flatGround(float y = 0.0f, uint16_t surface = 0, float h = 200.0f) {
        return trackMesh({-h, y, -h, -h, y, h, h, y, h, h, y, -h}, {0, 1, 2, 0, 2, 3}, {surface, surface});
    }

    // The sample parameters through a manager reading the sample script.
    gaVehicleManager& sampleManager() {
        if (!manager) {
            files.add("scripts/config/vehicles.luac", sampleVehiclesScript());
            manager = std::make_unique<gaVehicleManager>();
        }
        return *manager;
    }

    // A vehicle of the given parameters set up with the car, its body placed
    // so the model stands at the transform.
    // A shape given changes the car record (its wheel offsets, say) before
    // the vehicle reads it.
    gaVehiclePhys* vehicle(const gaCarParams& params, int32_t kind = 0, const elMatrix43& modelAt = placeAt(0, 0, 0),
                           const char* model = "quontel", void (*shape)(gaCar&) = nullptr) {
        owners.push_back(std::make_unique<TestOwner>(kind));
        cars.push_back(std::make_unique<gaCar>());
        cars.back()->vehicleId = model;
        if (shape) shape(*cars.back());
        auto v = std::make_unique<gaVehiclePhys>(owners.back().get());
        v->carParams = params;
        v->setVehicleModel(elName(model), cars.back().get());
        v->resetTransform(v->modelToBodyTransform(modelAt), true);
        v->resetContactState();
        vehicles.push_back(std::move(v));
        return vehicles.back().get();
    }

    gaVehiclePhys* sampleVehicle(const char* id = "quontel", int32_t kind = 0,
                                 const elMatrix43& modelAt = placeAt(0, 0, 0), void (*shape)(gaCar&) = nullptr) {
        gaCarParams* p = sampleManager().findCarParams(elName(id), false);
        EXPECT_NE(p, nullptr);
        return vehicle(*p, kind, modelAt, id, shape);
    }

    // One physics step of the vehicles and the world, as the manager runs it.
    void physicsStep(bool first = true, bool last = true) {
        for (auto& v : vehicles) v->stepUpdate(first, last);
        ++gaPhysicsStepCounter;
        world->step(last);
    }

    memoryFileManager files;
    wsCollisionDevice3d device;
    std::unique_ptr<elPhysWorld> world;
    std::vector<elSSP<elCollisionPrimitive3d>> meshes;
    std::vector<std::unique_ptr<gaPhys>> tracks;
    int meshCount = 0;
    std::unique_ptr<gaVehicleManager> manager;
    std::vector<std::unique_ptr<TestOwner>> owners;
    std::vector<std::unique_ptr<gaCar>> cars;
    std::vector<std::unique_ptr<gaVehiclePhys>> vehicles;
};
