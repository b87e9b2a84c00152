#include "tools/visualdata/rigs.h"

#include <cmath>
#include <cstdio>
#include <iterator>
#include <vector>

#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/visualdata/stage.h"

namespace visualdata {

namespace {

// A seated driver or rider: the joints root "Driver_JNTs", a spine with the head
// and the helmet above it and two arms (upper arm, forearm, hand), in the names the
// game binds. Positions are the bones' offsets from their parents.
struct personBone {
    const char* name;
    int32_t parent;
    float at[3];
};
constexpr personBone kPersonBones[] = {
    {"Driver_JNTs", -1, {0.0f, 0.0f, 0.0f}},
    {"Spine", 0, {0.0f, 0.2f, 0.0f}},
    {"RedTeamDriver_Head", 1, {0.0f, 0.55f, 0.0f}},
    {"RedTeamDriver_Helmet", 2, {0.0f, 0.05f, 0.0f}},
    {"LeftArm", 1, {0.22f, 0.4f, 0.0f}},
    {"LeftForeArm", 4, {0.0f, -0.25f, 0.05f}},
    {"LeftHand", 5, {0.0f, 0.0f, 0.25f}},
    {"RightArm", 1, {-0.22f, 0.4f, 0.0f}},
    {"RightForeArm", 7, {0.0f, -0.25f, 0.05f}},
    {"RightHand", 8, {0.0f, 0.0f, 0.25f}},
};
constexpr int32_t kPersonSpine = 1, kPersonHead = 2;

// Every joint at rest, as the skeleton and the animations carry them.
std::vector<animWriterJoint> personJoints() {
    std::vector<animWriterJoint> joints;
    for (const personBone& b : kPersonBones) {
        animWriterJoint j;
        j.name = b.name;
        j.flags = 0x38;
        for (int i = 0; i < 3; ++i) j.restTranslation[i] = b.at[i];
        joints.push_back(j);
    }
    return joints;
}

// The world position of a bone at rest.
void personWorld(int32_t bone, float out[3]) {
    out[0] = out[1] = out[2] = 0.0f;
    for (int32_t b = bone; b >= 0; b = kPersonBones[b].parent)
        for (int i = 0; i < 3; ++i) out[i] += kPersonBones[b].at[i];
}

// One pose animation of the driver: the bone turns about one axis from -extreme at
// frame 0 through its rest at the middle frame to +extreme at the last (30 frames a
// second), every other joint at rest.
bool personPose(const std::string& name, const char* bone, int32_t track, float extreme, float lastFrame) {
    animWriterFile a;
    a.lengthSeconds = lastFrame / 30.0f;
    a.joints = personJoints();
    animWriterChannel c;
    c.name = bone;
    c.tracks[size_t(track)].times = {0.0f, lastFrame / 60.0f, lastFrame / 30.0f};
    c.tracks[size_t(track)].values = {-extreme, 0.0f, extreme};
    for (const personBone& b : kPersonBones)
        if (c.name == b.name)
            for (int k = 0; k < 3; ++k) {
                c.tracks[size_t(12 + k)].times = {0.0f, lastFrame / 30.0f};
                c.tracks[size_t(12 + k)].values = {b.at[k], b.at[k]};
            }
    a.channels = {c};
    return writeFile(name + ".anim.bdae", writeAnimFile(a));
}

}  // namespace

bool skinned(const std::string& name, const std::string& texture, uint32_t rgba) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube("root", texture + ".dds");
    f.meshes[0].word = 0x3000 | 0x10000000u;  // skinned position, normal, uv
    f.nodes[0].meshes.clear();
    bdaeWriterNode tip;
    tip.name = "tip";
    tip.parent = 0;
    tip.local[10] = 1;  // one unit up
    tip.skin = 0;
    tip.meshes = {0};
    f.nodes.push_back(tip);
    f.skins.push_back(bdaeWriterSkin{{0, 1}, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -1, 0}}});
    animWriterFile a;
    a.lengthSeconds = 1;
    animWriterChannel bend;
    bend.name = "tip";
    bend.tracks[8].times = {0, 0.5f, 1};
    bend.tracks[8].values = {0, 90, 0};
    bend.tracks[13].times = {0, 1};
    bend.tracks[13].values = {1, 1};
    animWriterChannel sway;
    sway.name = "root";
    sway.tracks[10].interpolation = 2;
    sway.tracks[10].times = {0, 1};
    sway.tracks[10].values = {-10, 10};
    sway.tracks[10].inTangents = {0, -10, 0.7f, 10};
    sway.tracks[10].outTangents = {0.3f, -10, 1, 10};
    a.channels = {bend, sway};
    for (const char* joint : {"root", "tip"}) {
        animWriterJoint j;
        j.name = joint;
        j.flags = 0x38;
        a.joints.push_back(j);
    }
    a.joints[1].restTranslation[1] = 1;
    return writeFile(name + ".bdae", writeBdaeFile(f)) && writeFile(name + ".anim.bdae", writeAnimFile(a));
}

// A level spinner: one rigid bar on the node "blade", half extents hx, hy, hz
// about the node, and its animation "<name>.anim.bdae" whose one channel lifts
// the blade to `height` and turns it once about the vertical in `seconds`. A
// gauntlet object's collider follows the same channel, so a box collider of the
// same half extents stands exactly where the bar is drawn.
bool spinner(const std::string& name, const std::string& texture, uint32_t rgba, const float half[3], float height,
             float seconds) {
    if (!(seconds > 0.0f)) return false;
    for (int k = 0; k < 3; ++k)
        if (!(half[k] > 0.0f)) return false;
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube("blade", texture + ".dds");
    for (size_t v = 0; v < f.streams[0].size(); v += 8)
        for (int k = 0; k < 3; ++k) f.streams[0][v + size_t(k)] *= half[k];
    bdaeWriterNode& blade = f.nodes[0];
    blade.local[10] = height;
    const float reach = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    for (int k = 0; k < 3; ++k) {
        blade.boundsMin[k] = -half[k];
        blade.boundsMax[k] = half[k];
        blade.sphere[k] = 0.0f;
        // The whole model: every place the turning bar reaches.
        f.boundsSize[k] = 2.0f * reach;
        f.boundsCentre[k] = k == 1 ? height : 0.0f;
    }
    blade.sphere[3] = reach;
    f.halfExtent = reach + std::fabs(height);
    animWriterFile a;
    a.lengthSeconds = seconds;
    animWriterChannel turn;
    turn.name = "blade";
    turn.tracks[9].times = {0, seconds / 2.0f, seconds};
    turn.tracks[9].values = {0, 180, 360};
    turn.tracks[13].times = {0, seconds};
    turn.tracks[13].values = {height, height};
    a.channels = {turn};
    animWriterJoint j;
    j.name = "blade";
    j.flags = 0x38;
    j.restTranslation[1] = height;
    a.joints.push_back(j);
    return writeFile(name + ".bdae", writeBdaeFile(f)) && writeFile(name + ".anim.bdae", writeAnimFile(a));
}

// A cube skinned to the first two bones of a chain of `bones` bones, each
// 0.05 above its parent, and an animation turning the second bone once a second.
bool chain(const std::string& name, const std::string& texture, uint32_t rgba, int bones) {
    if (bones < 2 || bones > 255) return false;
    addTexture(name, texture, rgba);
    auto boneName = [](int i) {
        char text[16];
        std::snprintf(text, sizeof text, "bone_%02d", i);
        return std::string(text);
    };
    bdaeWriterFile f = bdaeCube(boneName(0), texture + ".dds");
    f.meshes[0].word = 0x3000 | 0x10000000u;  // skinned position, normal, uv
    f.nodes[0].meshes.clear();
    animWriterFile a;
    a.lengthSeconds = 1;
    for (int i = 0; i < bones; ++i) {
        if (i > 0) {
            bdaeWriterNode n;
            n.name = boneName(i);
            n.parent = i - 1;
            n.local[10] = 0.05f;
            if (i == 1) {
                n.skin = 0;
                n.meshes = {0};
            }
            f.nodes.push_back(n);
        }
        animWriterJoint j;
        j.name = boneName(i);
        j.flags = 0x38;
        if (i > 0) j.restTranslation[1] = 0.05f;
        a.joints.push_back(j);
    }
    f.skins.push_back(bdaeWriterSkin{{0, 1}, {{1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, -0.05f, 0}}});
    animWriterChannel turn;
    turn.name = boneName(1);
    turn.tracks[9].times = {0, 0.5f, 1};
    turn.tracks[9].values = {0, 180, 360};
    turn.tracks[13].times = {0, 1};
    turn.tracks[13].values = {0.05f, 0.05f};
    a.channels = {turn};
    return writeFile(name + ".bdae", writeBdaeFile(f)) && writeFile(name + ".anim.bdae", writeAnimFile(a));
}

bool person(const std::string& name, const std::string& texture, uint32_t rgba) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(kPersonBones[0].name, texture + ".dds");
    f.meshes[0].word = 0x3000 | 0x10000000u;  // skinned position, normal, uv
    f.nodes[0].meshes.clear();
    // A torso of 0.5 x 0.7 x 0.3 from the spine up.
    for (size_t v = 0; v < f.streams[0].size(); v += 8) {
        f.streams[0][v] *= 0.25f;
        f.streams[0][v + 1] = f.streams[0][v + 1] * 0.35f + 0.35f;
        f.streams[0][v + 2] *= 0.15f;
    }
    for (size_t i = 1; i < std::size(kPersonBones); ++i) {
        bdaeWriterNode n;
        n.name = kPersonBones[i].name;
        n.parent = kPersonBones[i].parent;
        for (int k = 0; k < 3; ++k) n.local[9 + k] = kPersonBones[i].at[k];
        if (int32_t(i) == kPersonSpine) {
            n.skin = 0;
            n.meshes = {0};
        }
        f.nodes.push_back(n);
    }
    // One skin: the torso follows the spine and the head.
    bdaeWriterSkin skin;
    for (int32_t bone : {kPersonSpine, kPersonHead}) {
        float w[3];
        personWorld(bone, w);
        skin.boneNodes.push_back(uint32_t(bone));
        skin.inverseBind.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, -w[0], -w[1], -w[2]});
    }
    f.skins.push_back(skin);
    animWriterFile a;
    a.lengthSeconds = 1;
    a.joints = personJoints();
    return writeFile(name + ".bdae", writeBdaeFile(f)) && writeFile(name + ".anim.bdae", writeAnimFile(a));
}

// The driver animations of a vehicle: the 26 layers, each posed over 100 frames
// (frame 50 neutral), and the car driver's steering pose "animdriver" over 13 frames
// (frame 0 full left, 6.5 straight, 13 full right).
bool driverAnims(const std::string& folder) {
    struct pose {
        const char* name;
        const char* bone;
        int32_t track;  // 8 rotation X, 9 rotation Y, 10 rotation Z
        float extreme;
    };
    static const pose kPoses[] = {
        {"idle", "RedTeamDriver_Head", 9, 20},       {"uptodown", "Spine", 8, 30},
        {"turnlefttoright", "Spine", 9, 40},          {"leanlefttoright", "Spine", 10, 30},
        {"footplant", "LeftArm", 8, 30},              {"reversetop", "Spine", 8, 45},
        {"reversebottom", "Spine", 8, 20},            {"reversetransition", "Spine", 9, 90},
        {"footplantreverse", "RightArm", 8, 30},      {"collisionfronttoback", "Spine", 8, 35},
        {"collisionlefttoright", "Spine", 10, 35},    {"backtofront", "Spine", 8, 25},
        {"inairturn", "Spine", 9, 30},                {"inairpitch", "Spine", 8, 30},
        {"inairlean", "Spine", 10, 30},               {"superman", "Spine", 8, 80},
        {"supermanidle", "Spine", 8, 10},             {"tsunami", "Spine", 10, 80},
        {"tsunamiidle", "Spine", 10, 10},             {"lazyboy", "Spine", 8, -70},
        {"nacknackright", "RightArm", 10, 70},        {"nacknackrightidle", "RightArm", 10, 10},
        {"nacknackleft", "LeftArm", 10, -70},         {"nacknackleftidle", "LeftArm", 10, -10},
        {"flail", "LeftArm", 8, 90},                  {"compression", "Spine", 8, 25},
    };
    for (const pose& p : kPoses)
        if (!personPose(folder + "/" + p.name, p.bone, p.track, p.extreme, 100.0f)) return false;
    return personPose(folder + "/animdriver", "Spine", 9, 30, 14.0f);
}

}  // namespace visualdata
