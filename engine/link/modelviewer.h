// The model viewer: replaces the game in the frame loop when the command line
// holds "-modelviewer" or ".bdae". It shows one model (named on the command
// line, or the default runway) in the view "mainview", plays one animation on
// it, flies a free camera, and lists the model's name, bounds, frame, bones and
// bone names as debug text. It reads only the model, animation and sky
// resources and writes nothing.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/camera/flycam.h"
#include "engine/core/math/matrix43.h"
#include "engine/core/memory/ssp.h"
#include "engine/visual/visual3d.h"
#include "engine/visual/visualcallbacks.h"

class elViewport;

class elModelViewer {
public:
    static constexpr const char* kDefaultModel = "tracks/hub/dc_runway";
    static constexpr const char* kDefaultAnimation = "test/soldier/run";
    static constexpr const char* kSkyModel = "sky/cma/sky";
    static constexpr int32_t kSlots = 20;
    // Bone names listed per column of the bone list, and the columns' spacing.
    static constexpr int32_t kNamesPerColumn = 69;
    static constexpr int32_t kColumnCells = 30;
    // Controls of player 0 (newly pressed bits).
    enum Control : unsigned { controlAction = 1, controlBack = 2, controlAux1 = 4, controlAux2 = 8, controlStart = 16 };

    // Collects the world matrix of every bone the blender reports.
    class SkeletalCallback : public elSkeletalCallback {
    public:
        struct Bone {
            int32_t boneIndex = 0;
            char name[32] = {};
            elMatrix43 worldMatrix;
        };
        bool adjustWorldBone(const elModelNodeRecord* bone, int32_t boneIndex, elMatrix43& matrix) override;
        bool wantsWorld() override { return true; }
        std::vector<Bone> bones;
    };

    // Makes the one viewer from the lower-cased command line.
    static elModelViewer* create(const char* commandLine);
    static elModelViewer* instance() { return s_instance; }
    // Ends the one viewer (tests).
    static void destroy();

    explicit elModelViewer(const char* commandLine);
    virtual ~elModelViewer();
    elModelViewer(const elModelViewer&) = delete;
    elModelViewer& operator=(const elModelViewer&) = delete;
    // One frame, with the frame's step count and step time.
    virtual void update(int32_t steps, float frameTime);

    // The model and animation names a command line gives (each empty when
    // none): the text after each "/graphics/" up to ".bdae", ".anim" marking
    // an animation; a name that is not a plain pack resource name is dropped.
    static void parseCommandLine(const std::string& commandLine, std::string& modelName, std::string& animationName);
    // Whether a name may be loaded from the packs: letters, digits, "_", "-",
    // "." and "/" between parts; no prefix, no absolute path, no "..".
    static bool isResourceName(const std::string& name);
    // Text cell (column, row) of bone k in the bone list.
    static void boneNameCell(int32_t k, int32_t& column, int32_t& row);

    elSSP<elViewport> view;
    elSSP<elVisual3d> visuals[kSlots];
    float elapsed = 0.0f;
    std::string commandLine;
    std::string modelName;
    std::string animationName;
    elFlyCam flyCam;
    SkeletalCallback skeletalCallback;
    bool listBoneNames = false;
    bool markBones = false;
    bool renderStatsOn = false;

private:
    // The model's node callback: binds nothing, changes nothing.
    class ncsmall : public elVisual3d::nodeCallback {
    public:
        void setNodeMask(uint8_t*, uint32_t) override {}
        void updateNodes(int32_t, elMatrix43*, uint8_t*, uint32_t) override {}
        void updateAltNodes(int32_t, elMatrix43*, uint8_t*, uint32_t) override {}
        void bindNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
        void bindAltNodes(const elModelNodeRecord*, const int32_t*, const elMatrix43*, uint32_t, void*) override {}
        bool isActive() override { return true; }
    };
    void setup();
    void loadScene();
    void updateCamera();
    ncsmall m_nodeCallback;
    static inline elModelViewer* s_instance = nullptr;
};
