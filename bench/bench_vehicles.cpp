// Four sample cars stepped by the vehicle manager at 120 steps per second
// with the throttle held on a flat track mesh, against the same world with
// four of the physics library's own ray-cast vehicles of the same mass and
// wheel layout, and against the world step alone. Each iteration builds the
// three worlds in turn, times the same number of ticks in each and reports
// the ratios cars / ray-cast vehicles and cars / world alone.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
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
#include "tests/support/memoryfiles.h"
#include "tools/hzcwriter.h"

namespace {

constexpr int kCars = 4;
// 240 ticks of 1/120 s each step two simulated seconds in each of the three worlds per iteration.
constexpr int kTicks = 240;
constexpr float kStep = 1.0f / 120.0f;

// The sample "config/vehicles" source: from PELMAR_SOURCE_DIR, beside this
// file, or in a folder above the working folder.
std::string sampleScript() {
    std::vector<std::filesystem::path> places;
    if (const char* root = std::getenv("PELMAR_SOURCE_DIR")) places.emplace_back(root);
    // The folder above the one holding this source file.
    places.push_back(std::filesystem::path(__FILE__).parent_path().parent_path());
    std::filesystem::path up = std::filesystem::current_path();
    // The working folder and its four nearest parents, five places in all, tried after the two
    // above.
    for (int i = 0; i < 5; ++i, up = up.parent_path()) places.push_back(up);
    for (const auto& place : places) {
        std::ifstream in(place / "data/scripts/config/vehicles.lua");
        if (!in) continue;
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // An empty string is returned when no place holds the file; it is still added to the memory
    // files.
    return std::string();
}

// An owner that is local and never has frozen input, shared by all four sample vehicles.
class BenchOwner : public gaVehicleOwner {
public:
    int32_t vehicleKind() const override { return 0; }
    bool isLocal() const override { return true; }
    bool isInputFrozen() const override { return false; }
};

// The flat 800 m track as a triangle-mesh body, and the world around it.
struct Track {
    memoryFileManager files;
    wsCollisionDevice3d device;
    std::unique_ptr<elPhysWorld> world;
    elSSP<elCollisionPrimitive3d> mesh;
    std::unique_ptr<gaPhys> ground;

    Track() {
        // The half size: the quad's corners at ±400 give a flat square 800 across at height 0,
        // made of the triangles 0-1-2 and 0-2-3.
        const float h = 400.0f;
        files.add("graphics/benchtrack.hzc",
                  writeHzc(makeHzcModel({-h, 0, -h, -h, 0, h, h, 0, h, h, 0, -h}, {0, 1, 2, 0, 2, 3}, {0, 0}, 8, 1, 8)));
        files.add("scripts/config/vehicles.luac", sampleScript());
        world = std::make_unique<elPhysWorld>(kStep);
        world->setGravity(25.0f);
        // The global step time is set to the fixed step here, and again before every tick.
        stepTimeScaled = kStep;
        mesh = device.createTrimesh(elModelResource("benchtrack"), 1);
        ground = std::make_unique<gaPhys>(2, "Landscape");
        ground->createTriMeshBody(static_cast<elTrimeshPrimitive*>(mesh.get()), "benchtrack");
        world->addBody(ground.get(), 2, 0x7FFF);
    }
    // The body and mesh are released and the device's primitives removed before the world goes;
    // default member destruction would destroy the world before the device.
    ~Track() {
        ground.reset();
        mesh.reset();
        device.removeAll();
        world.reset();
    }
};

// Each call builds a fresh track and world, so every timed run starts from the same state.
double timeSampleCars() {
    Track track;
    // The global vehicle game state is reset so earlier iterations do not carry over.
    gaVehicleGame = gaVehicleGameState();
    gaVehicleManager manager;
    BenchOwner owner;
    std::vector<std::unique_ptr<gaCar>> cars;
    gaVehicleControls throttle;
    throttle.accelerate = 1.0f;
    // A zero return is what the benchmark takes as missing sample data.
    if (!manager.findCarParams(elName("quontel"), false)) return 0.0;  // no sample data found
    for (int i = 0; i < kCars; ++i) {
        cars.push_back(std::make_unique<gaCar>());
        cars.back()->vehicleId = "quontel";
        gaVehiclePhys* v = manager.createVehiclePhys(&owner);
        v->carParams = *manager.findCarParams(elName("quontel"), true);
        v->setVehicleModel(elName("quontel"), cars.back().get());
        v->resetTransform(v->modelToBodyTransform([&] {
            elMatrix43 m;
            // The four cars start at x = -12, -4, 4 and 12 with z = -300, the same places used in
            // the other two worlds.
            m.row[3] = elVec3(float(i) * 8.0f - 12.0f, 0.0f, -300.0f);
            return m;
        }()), true);
        v->resetContactState();
        v->setControlInput(throttle);
    }
    // Only the ticks are timed; building the track and vehicles is left out.
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        // Each vehicle's postStep runs before every manager step.
        for (gaVehiclePhys* v : manager.vehicles) v->postStep();
        stepTimeScaled = kStep;
        manager.stepSimulation();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

double timeRaycastVehicles() {
    Track track;
    // The physics library's own world inside elPhysWorld, which the raycaster and the vehicle
    // actions need.
    btDynamicsWorld* dw = reinterpret_cast<btDynamicsWorld*>(track.world->dynamicsWorld());
    btDefaultVehicleRaycaster raycaster(dw);
    btRaycastVehicle::btVehicleTuning tuning;
    std::vector<std::unique_ptr<gaPhys>> chassis;
    std::vector<std::unique_ptr<btRaycastVehicle>> vehicles;
    for (int i = 0; i < kCars; ++i) {
        chassis.push_back(std::make_unique<gaPhys>(0, "chassis"));
        elMatrix43 m;
        m.row[3] = elVec3(float(i) * 8.0f - 12.0f, 0.6f, -300.0f);
        chassis.back()->createBoxBody(elVec3(0.95f, 0.45f, 2.1f), m, 1200.0f, elVec3(1, 1, 1), elVec3());
        // Keeps each chassis awake, so the library never puts it to sleep during the run.
        chassis.back()->rigidBody()->setActivationState(DISABLE_DEACTIVATION);
        track.world->addBody(chassis.back().get(), 1, 103);
        auto v = std::make_unique<btRaycastVehicle>(tuning, chassis.back()->rigidBody(), &raycaster);
        v->setCoordinateSystem(0, 1, 2);
        const btVector3 down(0, -1, 0), axle(-1, 0, 0);
        for (int w = 0; w < 4; ++w) {
            // Wheels 0 and 1 sit at z = 2 and are flagged as front wheels; wheels 2 and 3 sit at z
            // = -2, with even indices at x = 1.3 and odd at -1.3.
            const btVector3 at(w % 2 == 0 ? 1.3f : -1.3f, -0.2f, w < 2 ? 2.0f : -2.0f);
            btWheelInfo& info = v->addWheel(at, down, axle, 0.4f, 0.4f, tuning, w < 2);
            info.m_suspensionStiffness = 40.0f;
            info.m_wheelsDampingRelaxation = 2.3f;
            info.m_wheelsDampingCompression = 4.4f;
            info.m_frictionSlip = 1.2f;
        }
        // Engine force goes to wheels 2 and 3, the pair at z = -2.
        v->applyEngineForce(6000.0f, 2);
        v->applyEngineForce(6000.0f, 3);
        // Registered as a world action so each world step updates the vehicle; the actions are
        // removed again before the vehicles are destroyed.
        dw->addAction(v.get());
        vehicles.push_back(std::move(v));
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        ++gaPhysicsStepCounter;
        stepTimeScaled = kStep;
        track.world->step(true);
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    for (auto& v : vehicles) dw->removeAction(v.get());
    return seconds;
}

// The same four boxes with no vehicles, giving the cost of the world step alone.
double timeWorldAlone() {
    Track track;
    std::vector<std::unique_ptr<gaPhys>> bodies;
    for (int i = 0; i < kCars; ++i) {
        bodies.push_back(std::make_unique<gaPhys>(0, "body"));
        elMatrix43 m;
        m.row[3] = elVec3(float(i) * 8.0f - 12.0f, 0.5f, -300.0f);
        bodies.back()->createBoxBody(elVec3(0.95f, 0.45f, 2.1f), m, 1200.0f, elVec3(1, 1, 1), elVec3());
        track.world->addBody(bodies.back().get(), 1, 103);
    }
    const auto t0 = std::chrono::steady_clock::now();
    for (int t = 0; t < kTicks; ++t) {
        ++gaPhysicsStepCounter;
        stepTimeScaled = kStep;
        track.world->step(true);
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_FourSampleCarsVsRaycastVehicles(benchmark::State& state) {
    double cars = 0, raycast = 0, alone = 0;
    for (auto _ : state) {
        const double c = timeSampleCars();
        if (c == 0.0) {
            state.SkipWithError("the sample vehicles' parameters were not found");
            // Without sample data the loop ends at once; the counters below then still divide by
            // the iteration count.
            break;
        }
        raycast += timeRaycastVehicles();
        alone += timeWorldAlone();
        cars += c;
        // Only the sample cars' time is reported; the other two worlds feed the counters.
        state.SetIterationTime(c);
    }
    const double n = static_cast<double>(state.iterations()) * kTicks;
    // For example, 0.048 s of car ticks over 100 iterations × 240 ticks gives 2 µs per tick.
    state.counters["cars_us_per_tick"] = cars * 1e6 / n;
    state.counters["raycast_us_per_tick"] = raycast * 1e6 / n;
    state.counters["world_us_per_tick"] = alone * 1e6 / n;
    state.counters["ratio_cars_vs_raycast"] = raycast > 0 ? cars / raycast : 0.0;
    state.counters["ratio_cars_vs_world"] = alone > 0 ? cars / alone : 0.0;
}

}  // namespace

BENCHMARK(BM_FourSampleCarsVsRaycastVehicles)->UseManualTime()->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
