#pragma once
// The special events' path animations: a path is an animation file of the
// level whose nodes ("jet", "trackerNode", a ball's node...) are sampled at a
// frame (30 per second) for where things are. The paths are read and sampled
// through the race cameras' path source, which the game connects to the
// graphics device; without a source or an animation file a path is invalid.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/math/matrix43.h"
#include "engine/core/math/vec.h"
#include "engine/core/memory/ssp.h"
#include "engine/physics/gaanimphys.h"
#include "game/events/snowballduel.h"

class elVisual3d;
class gaGauntletObject;

class gaEventPath {
public:
    // Reads the animation's length and node names; false when it has none.
    bool load(const char* name);
    void clear();
    bool valid() const { return m_valid; }
    // The node's index in the path, or -1.
    int32_t node(const char* name) const;
    // The node's transform at a frame, clamped to the path; false (out
    // untouched) without the path or the node.
    bool sample(int32_t node, float frame, elMatrix43& out) const;

    std::string name;
    // Length in frames: the animation's seconds x 30.
    float frames = 0.0f;
    std::vector<std::string> nodes;

private:
    bool m_valid = false;
};

// The snowball duel's level side: the three ball paths "tracks/sng/snowball1"
// .. "3" with their "snowballNode_<n>" and "trackerNode" nodes, the gauntlet
// objects "snowSlide1".."snowSlide3" the balls smash into, and the ball models
// "tracks/sng/snowballModel" shown in the views and rolled along the paths.
class gaSnowballLevelPaths : public gaRaceDuelG13::Paths {
public:
    gaSnowballLevelPaths();
    ~gaSnowballLevelPaths() override;

    // Reads the paths and finds the slides; answers whether every ball has a path.
    bool load();
    void release();

    float pathLength(int32_t ball) override;
    bool slide(int32_t ball, float& lastFrame, float& currentFrame) override;
    void playSlide(int32_t ball) override;
    float trackerDistance(int32_t ball, float frame) override;
    float ballDistanceSq(int32_t ball, float frame) override;
    bool overlapsPlayer(int32_t ball, float frame) override;
    // Places ball k's model at its path frame, rolled 12 degrees per frame;
    // hides it once smashed.
    void poseBall(int32_t ball, float frame, bool smashed);
    // Ball k's collision body: made once, around the posed model, when wanted
    // (and a physics world exists); deleted when not.
    void holdBody(int32_t ball, bool wanted);
    void resetSlides();

    // The ball's radius from its sampled matrix: 7.95 x the length of the
    // vector of the three axis lengths.
    static float ballRadius(const elMatrix43& m);

    struct Ball {
        gaEventPath path;
        int32_t ballNode = -1;
        int32_t trackerNode = -1;
        gaGauntletObject* slide = nullptr;
        elSSP<elVisual3d> model;
        // A kinematic sphere that cars collide with, late in the roll.
        std::unique_ptr<gaAnimPhys> body;
    };
    Ball balls[3];
    // Half the first player's car size, taken at load.
    float extraRadius = 0.0f;

private:
    bool ballMatrix(int32_t ball, float frame, elMatrix43& out);
};
