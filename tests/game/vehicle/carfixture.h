/*
 * Backs the car tests with a device that answers model loads, node lookups and bounds from maps
 * keyed by model name, and a host that logs what enters each view. The host installs itself when
 * built and uninstalls when destroyed, so a car finds it only while it lives. carNodes supplies a
 * default four-wheeled list for the device's map, and BoundModel hands name records to a
 * gaCarNode's bind calls.
 */
#pragma once
// Doubles for the visible-car tests: a graphics device that answers node
// queries from node lists the test writes, a player, and a host that records
// what goes into the views.

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "engine/graphics/graphicsdevice.h"
#include "engine/visual/visual.h"
#include "game/vehicle/car.h"
#include "game/vehicle/carnode.h"
#include "game/vehicle/carowner.h"
#include "support/fakegraphicsdevice.h"

// Root nodes use parent -1. a and b are the box corners handed out with the node, ±0.3 unless set.
struct FakeNode {
    std::string name;
    elVec3 position;
    int32_t parent = -1;
    elVec3 a{-0.3f, -0.3f, -0.3f}, b{0.3f, 0.3f, 0.3f};
    elMatrix43 rotation;  // axis rows; the translation comes from position
};

class CarModelDevice : public FakeGraphicsDevice {
public:
    // Node lists by model name; a model absent here has no nodes.
    std::map<std::string, std::vector<FakeNode>> models;
    // Bounds are answered only for model names listed here.
    std::map<std::string, std::pair<elVec3, elVec3>> bounds;
    // Records every loadModel call in order, with an invalid token logged as an empty string.
    std::vector<std::string> loaded;
    // Each visual a context was created for, duplicates kept.
    std::vector<elVisual*> contexts;

    // Builds the node's local matrix from its rotation rows, with the position as the translation
    // row.
    static elMatrix43 local(const FakeNode& n) {
        elMatrix43 m = n.rotation;
        m.row[3] = n.position;
        return m;
    }
    // Returns nullptr for an invalid token or an unknown model.
    const std::vector<FakeNode>* find(const elModelResource& t) const {
        if (!t.isValid()) return nullptr;
        auto it = models.find(t.c_str());
        return it == models.end() ? nullptr : &it->second;
    }
    void loadModel(const elModelResource& token, bool) override { loaded.push_back(token.isValid() ? token.c_str() : ""); }
    // Returns the first node with the given name. A null name, an unknown model or an absent name
    // gives false and leaves the outputs untouched.
    bool getModelNodeInfo(const elModelResource& token, const char* name, elMatrix43& transform, elVec3& a,
                          elVec3& b, bool) override {
        const auto* nodes = find(token);
        if (!nodes || !name) return false;
        for (const FakeNode& n : *nodes)
            if (n.name == name) {
                transform = local(n);
                a = n.a;
                b = n.b;
                return true;
            }
        return false;
    }
    // Appends one entry per node, with nodeIndex equal to its list position; an unknown model
    // appends nothing. Entry names point into the stored strings.
    void getModelNodes(const elModelResource& token, vectorfast<elModelNodeEntry>& out) override {
        const auto* nodes = find(token);
        if (!nodes) return;
        for (size_t i = 0; i < nodes->size(); ++i) {
            elModelNodeEntry e;
            e.transform = local((*nodes)[i]);
            e.nodeIndex = static_cast<int32_t>(i);
            e.name = (*nodes)[i].name.c_str();
            e.parent = (*nodes)[i].parent;
            out.push_back(e);
        }
    }
    bool getModelBounds(const elModelResource& token, elVec3& first, elVec3& second, bool) override {
        if (!token.isValid()) return false;
        auto it = bounds.find(token.c_str());
        if (it == bounds.end()) return false;
        first = it->second.first;
        second = it->second.second;
        return true;
    }
    void createVisualContext(elVisual* visual, int32_t) override { contexts.push_back(visual); }
    // Seconds of every model's animation (the pooled flame models of the part slots).
    float animationLength = 0.0f;
    // Every model reports the same length.
    float getModelAnimationLength(const elModelResource&) override { return animationLength; }
    bool wasLoaded(const std::string& name) const {
        return std::find(loaded.begin(), loaded.end(), name) != loaded.end();
    }
};

class TestCarOwner : public gaCarOwner {
public:
    // index serves as both the player index and the view index.
    explicit TestCarOwner(int32_t index = 0) : index(index) {}
    int32_t vehicleKind() const override { return kind; }
    bool isLocal() const override { return local; }
    bool isInputFrozen() const override { return false; }
    int32_t playerIndex() const override { return index; }
    int32_t viewIndex() const override { return index; }
    bool isGhost() const override { return ghost; }
    // Stores the kind the car sets, which tests read back as owner.kind.
    void setVehicleKind(int32_t k) override { kind = k; }
    gaVehiclePhys* vehicle() const override { return phys; }

    int32_t index = 0;
    int32_t kind = 0;
    bool local = true;
    bool ghost = false;
    gaVehiclePhys* phys = nullptr;
};

class TestCarHost : public gaCarHost {
public:
    // Installed as the game's host for this object's lifetime.
    TestCarHost() { install(this); }
    ~TestCarHost() override { install(nullptr); }

    int32_t activeViewCount() const override { return views; }
    void addVisualToViews(elVisual* v) override { inViews.push_back(v); }
    // Removes every copy of the visual and counts the call.
    void removeVisualFromViews(elVisual* v) override {
        inViews.erase(std::remove(inViews.begin(), inViews.end(), v), inViews.end());
        ++removals;
    }
    // perView creates a view's list on first use, so a view stays listed with an empty list after
    // its visuals are removed.
    void addVisualToView(int32_t view, elVisual* v) override { perView[view].push_back(v); }
    void removeVisualFromView(int32_t view, elVisual* v) override {
        auto& list = perView[view];
        list.erase(std::remove(list.begin(), list.end(), v), list.end());
    }
    int32_t driverColour() const override { return colour; }
    const char* eventVehicleId() const override { return eventVehicle.c_str(); }
    // Counts every call, with or without a profile; the slot argument is not looked at.
    bool paintOfSlot(int32_t slot, int32_t& kind, int32_t& choice) const override {
        ++paintReads;
        if (!hasProfile) return false;
        kind = paintKind;
        choice = paintChoice;
        return true;
    }
    // Counts draws and always returns mtValue.
    uint32_t nextMT() override {
        ++mtDraws;
        return mtValue;
    }
    // Copies the camera only when bumper is set.
    bool bumperCamera(BumperCamera& out) const override {
        if (!bumper) return false;
        out = camera;
        return true;
    }
    // Returns the same distance for any pair of players.
    float playerDistance(int32_t, int32_t) const override { return distance; }
    // The level colours, the shadow map model and the dirt default all depend on level.
    bool levelShadowColours(elVec4& first, elVec4& second) const override {
        if (!level) return false;
        first = shadowColour;
        second = shadowColour2;
        return true;
    }
    elModelResource levelShadowMapModel() const override {
        return level ? elModelResource(shadowMap.c_str()) : elModelResource();
    }
    float levelDirtDefault() const override { return level ? dirtDefault : 0.0f; }
    bool showroom() const override { return showroomOn; }

    int32_t views = 1;
    std::vector<elVisual*> inViews;
    std::map<int32_t, std::vector<elVisual*>> perView;
    int removals = 0;
    int32_t colour = 0;
    std::string eventVehicle = "quontel";
    bool hasProfile = false;
    int32_t paintKind = 0, paintChoice = 0;
    // Mutable because the const paintOfSlot counts into it.
    mutable int paintReads = 0;
    uint32_t mtValue = 1;
    int mtDraws = 0;
    bool bumper = false;
    BumperCamera camera;
    float distance = 0.0f;
    bool level = false;
    elVec4 shadowColour{0.2f, 0.3f, 0.4f, 0.8f};
    elVec4 shadowColour2{0.01f, 0.02f, 0.03f, 0.5f};
    std::string shadowMap = "tracks/tst/tst_d1_shadowmap";
    float dirtDefault = 0.0f;
    bool showroomOn = false;

    bool holds(const elVisual* v) const { return std::find(inViews.begin(), inViews.end(), v) != inViews.end(); }
};

// A node model of a four-wheeled car: wheels, a box, two exhausts.
inline std::vector<FakeNode> carNodes(int exhausts = 2) {
    // Left wheels sit at +x, and the BoundingBox corners span (2, 1.4, 4.2).
    std::vector<FakeNode> n = {
        {"wheel_front_l", {0.8f, 0.3f, 1.5f}, -1, {-0.2f, -0.3f, -0.3f}, {0.2f, 0.3f, 0.3f}, {}},
        {"wheel_front_r", {-0.8f, 0.3f, 1.5f}, -1, {-0.2f, -0.3f, -0.3f}, {0.2f, 0.3f, 0.3f}, {}},
        {"wheel_rear_l", {0.8f, 0.35f, -1.4f}, -1, {-0.2f, -0.35f, -0.35f}, {0.2f, 0.35f, 0.35f}, {}},
        {"wheel_rear_r", {-0.8f, 0.35f, -1.4f}, -1, {-0.2f, -0.35f, -0.35f}, {0.2f, 0.35f, 0.35f}, {}},
        {"BoundingBox", {0.0f, 0.7f, 0.0f}, -1, {-1.0f, 0.0f, -2.1f}, {1.0f, 1.4f, 2.1f}, {}},
    };
    // Exhausts are named exhaust1, exhaust2 and so on, spaced 0.4 apart in x at the rear.
    for (int i = 0; i < exhausts; ++i) {
        FakeNode e{"exhaust" + std::to_string(i + 1), {0.4f * static_cast<float>(i), 0.3f, -2.1f}, -1, {}, {}, {}};
        e.rotation.row[0] = elVec3(2, 0, 0);  // scaled axes come out unit length
        e.rotation.row[2] = elVec3(0, 0, 3);
        n.push_back(e);
    }
    return n;
}

// Node records as a drawn model's context binds them.
struct BoundModel {
    // Owns the strings whose c_str pointers the records hold, so the object must stay where it was
    // built and must not be copied.
    std::vector<std::string> names;
    std::vector<elModelNodeRecord> records;
    std::vector<int32_t> indices;
    std::vector<elMatrix43> binds;
    // Gives each name a record, its own position as index and an identity bind matrix.
    explicit BoundModel(std::vector<std::string> list) : names(std::move(list)) {
        for (size_t i = 0; i < names.size(); ++i) {
            elModelNodeRecord r;
            r.name = names[i].c_str();
            records.push_back(r);
            indices.push_back(static_cast<int32_t>(i));
            binds.emplace_back();
        }
    }
    // Binds all records through the node's main path; bindAlt uses the alternate one.
    void bind(gaCarNode& node) {
        node.bindNodes(records.data(), indices.data(), binds.data(), static_cast<uint32_t>(names.size()), nullptr);
    }
    void bindAlt(gaCarNode& node) {
        node.bindAltNodes(records.data(), indices.data(), binds.data(), static_cast<uint32_t>(names.size()), nullptr);
    }
    // Returns -1 when the name is absent.
    int32_t index(const std::string& n) const {
        for (size_t i = 0; i < names.size(); ++i)
            if (names[i] == n) return static_cast<int32_t>(i);
        return -1;
    }
};
