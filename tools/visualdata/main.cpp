// Makes the sample models, animations, texture sets and visibility sets from a
// manifest of lines "<kind> <model name> <arguments...>" ('#' starts a
// comment). Model names are relative to "graphics/"; each model directory gets
// one "textures/batchTextures.brres" holding the textures its models name.
//
//   cube <name> <texture> <rgba hex> [<parameter>=<v>[,<v>,<v>,<v>]]...
//                                         a textured unit cube; its material carries
//                                         the parameters (one float or four)
//   skinned <name> <texture> <rgba hex>   a two-bone skinned bar with its animation
//   chain <name> <texture> <rgba hex> <bones>
//                                         a skinned cube on a chain of that many bones
//                                         "bone_00", "bone_01", ..., with its animation
//                                         "<name>.anim.bdae" turning the chain
//   person <name> <texture> <rgba hex>    a seated driver or rider: joints, spine, head,
//                                         helmet and two arms with hands, one skin, and
//                                         its skeleton at rest
//   turntable <name> <texture> <rgba> <half width> <node>...
//                                         a flat square platform just below y = 0 with empty
//                                         named nodes (a carousel's bays)
//   figure <name> <texture> <rgba>        a standing driver in suit and helmet: "root" the legs,
//                                         "tip" (one unit up) the body, arms and head; the suit
//                                         in <texture>, helmet and gloves white, visor and boots dark
//   driveranims <folder>                  the 26 driver animations and the steering pose
//                                         "animdriver" of the person, posed at their ends
//   prop <name> <texture> <rgba hex> <node>...
//                                         a textured unit cube with further named nodes:
//                                         "collision_" nodes empty, the others more cubes
//   track <name> <object>...              a cube track split by a ".p" into objects
//   sheet <set> <texture> <columns> <rows> a sprite sheet of 16-pixel cells, one
//                                         colour each, in "<set>/batchTextures.brres"
//   puffs <set> <texture> <columns> <rows> <rgba hex>
//                                         a sheet of 32-pixel cells, each a soft round puff
//                                         of that colour: full alpha at its middle, none at
//                                         its edge, the shade a little darker cell by cell
//   sized <set> <texture> <width> <height> <rgba> [<x>,<y>,<w>,<h>[,<cols>x<rows>[,digits|frame]]=<rgba>]...
//                                         a texture of that pixel size in "<set>/batchTextures.brres",
//                                         flat <rgba>, with flat rectangles given in pixels of a
//                                         1024-pixel design sheet (scaled to the size); a rectangle
//                                         split into cells gives cell k the red + 12 k (wrapping);
//                                         with "digits" cell k instead holds glyph k of the HUD's
//                                         number strips (0-9 x + : . , - /) in <rgba> on a clear
//                                         ground, drawn from the font named before; with "frame"
//                                         cell k is an outline (a sixteenth of the cell thick) around
//                                         a centre square of a quarter of the cell, in the cell's
//                                         colour on a clear ground: a mark that additive sprites
//                                         draw without hiding what lies under the cell
//   font <pixel font source>              the pixel font (a path from the manifest's folder) that
//                                         the "digits" cells of later lines are drawn with
//   sky <name> <texture> <zenith rgba> <horizon rgba>
//                                         a sky dome with a vertical colour gradient
//   cubemap <set> <rgba> x 6              a cube map (+x, -x, +y, -y, +z, -z), each
//                                         face one colour, in "<set>/batchTextures.brres"
//   picture <set> <texture> <w> <h> <rgba>
//                                         one solid texture of that size added to the
//                                         set "<set>/batchTextures.brres"
//   textures <set> <texture> <rgba> ...   a texture set "<set>/batchTextures.brres" of
//                                         solid 16-pixel textures, one per name and colour;
//                                         without pairs an empty set
//   flat on|off                           textures of the lines after it are one flat
//                                         colour instead of a checker of it and its opposite
//   mesh <name> <size>                    a closed four-sided pyramid "<name>.hzc" of that
//                                         base width and height, wound outwards (emit shapes)
//   slides <folder> <variants> <name>...   per name a set "<folder>/<name>/batchTextures.brres" of the
//                                         pages "image1<v>" to "image3<v>" for each letter v of
//                                         <variants> ("a", "b" or "ab"; 64 x 40 each): a small
//                                         scene of sky, ground and a road with a
//                                         car in the colour the name's first letter gives (g, b, y, r:
//                                         the driver colours) and page k's number as k bars
//   alias <name> <model>                  the block model <model> written as <name> too (same folder)
//   block <name> <node> <type> <x> <y> <z> <hx> <hy> <hz> <tile> <texture>=<rgba>[,<texture>=<rgba>]...
//                                         a box of those half extents centred on (x, y, z) added to
//                                         the model "<name>.bdae" as the node <node>, drawn with its
//                                         own material named <node> of material type <type> (0 to 89;
//                                         0 lets the name choose the shader) whose texture slots 0, 1,
//                                         ... hold the listed textures; uv repeats every <tile> metres
//
// Usage: pelmar_visualdata <manifest> <stage folder>
//        pelmar_visualdata --dds-seeds <folder>   fuzzing seeds of the DDS reader
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/host/gpu/image.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/fontwriter.h"
#include "tools/hzcwriter.h"
#include "tools/pwriter.h"
#include "tools/visualdata/ddsseeds.h"
#include "tools/visualdata/figure.h"
#include "tools/visualdata/slides.h"

namespace {

std::string g_stage;
std::map<std::string, brresWriterFile> g_sets;    // by model directory
std::map<std::string, brresWriterFile> g_sheets;  // by sprite sheet name
bool g_flat = false;                               // textures without the checker
std::vector<pixelFontGlyph> g_font;                // the glyphs "digits" cells are drawn with

// Files are kept until the whole manifest has been read, so that a malformed
// line leaves the stage as it was.
std::vector<std::pair<std::string, std::vector<uint8_t>>> g_pending;

bool writeFile(const std::string& rel, const std::vector<uint8_t>& bytes) {
    g_pending.emplace_back(g_stage + "/graphics/" + rel, bytes);
    return true;
}

bool flushFiles() {
    for (const auto& [path, bytes] : g_pending) {
        const std::string dir = path.substr(0, path.find_last_of('/'));
        std::system(("mkdir -p '" + dir + "'").c_str());
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return false;
        }
    }
    return true;
}

std::string directoryOf(const std::string& name) {
    const size_t slash = name.find_last_of('/');
    return slash == std::string::npos ? std::string() : name.substr(0, slash);
}

void addTexture(const std::string& model, const std::string& texture, uint32_t rgba) {
    brresWriterFile& set = g_sets[directoryOf(model)];
    for (const brresWriterTexture& t : set.textures)
        if (t.name == texture) return;
    set.textures.push_back({texture, 16, 16, (rgba & 0xFF) < 0xFF ? 2u : 0u, ddsSolid(16, 16, rgba, !g_flat)});
}

// Material parameters "<name>=<value>" (one float, type 2) or
// "<name>=<v>,<v>,<v>,<v>" (four floats, type 4); false for anything else.
bool parseParameters(const std::vector<std::string>& args, std::vector<bdaeWriterParameter>& out) {
    for (const std::string& arg : args) {
        const size_t eq = arg.find('=');
        if (eq == 0 || eq == std::string::npos || eq > 43) return false;
        std::vector<float> values;
        std::istringstream list(arg.substr(eq + 1));
        for (std::string v; std::getline(list, v, ',');) {
            char* end = nullptr;
            values.push_back(std::strtof(v.c_str(), &end));
            if (v.empty() || *end) return false;
        }
        if (values.size() != 1 && values.size() != 4) return false;
        bdaeWriterParameter p(arg.substr(0, eq), values.size() == 1 ? 2 : 4);
        std::copy(values.begin(), values.end(), p.value.begin());
        out.push_back(p);
    }
    return true;
}

bool cube(const std::string& name, const std::string& texture, uint32_t rgba,
          const std::vector<bdaeWriterParameter>& parameters = {}) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    f.parameters = parameters;
    f.materials[0].parameterCount = uint32_t(parameters.size());
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

bool prop(const std::string& name, const std::string& texture, uint32_t rgba, const std::vector<std::string>& nodes) {
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    for (const std::string& n : nodes) {
        bdaeWriterNode node;
        node.name = n;
        node.parent = 0;
        if (n.find("collision_") == std::string::npos) node.meshes = {0};
        f.nodes.push_back(node);
    }
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

// A turntable: a flat square platform of that half width below y = 0 and empty
// named nodes (the bays its animation moves and the cars stand on).
bool turntable(const std::string& name, const std::string& texture, uint32_t rgba, float radius,
               const std::vector<std::string>& nodes) {
    if (!(radius > 0.0f) || !std::isfinite(radius)) return false;
    addTexture(name, texture, rgba);
    bdaeWriterFile f = bdaeCube(name.substr(name.find_last_of('/') + 1), texture + ".dds");
    for (size_t i = 0; i < f.streams[0].size(); i += 8) {
        f.streams[0][i] *= radius;
        f.streams[0][i + 1] = f.streams[0][i + 1] * 0.05f - 0.06f;
        f.streams[0][i + 2] *= radius;
    }
    f.nodes[0].boundsMin[0] = f.nodes[0].boundsMin[2] = -radius;
    f.nodes[0].boundsMax[0] = f.nodes[0].boundsMax[2] = radius;
    f.nodes[0].sphere[3] = radius * 1.5f;
    f.boundsSize[0] = f.boundsSize[2] = 2 * radius;
    f.halfExtent = radius * 1.5f;
    for (const std::string& n : nodes) {
        bdaeWriterNode node;
        node.name = n;
        node.parent = 0;
        f.nodes.push_back(node);
    }
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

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

bool track(const std::string& name, const std::vector<std::string>& objects) {
    const std::string dir = directoryOf(name);
    addTexture(name, "road", 0x404040FF);
    pWriterFile p;
    p.objects = objects;
    bool ok = writeFile(name + ".bdae", writeBdaeFile(bdaeCube("track", "road.dds")));
    for (size_t i = 0; i < objects.size(); ++i) {
        bdaeWriterFile f = bdaeCube(objects[i], "road.dds");
        f.nodes[0].local[9] = float(i) * 40;  // along x
        // The set's directory: up to its last "/", or the whole name without one.
        ok = ok && writeFile((dir.empty() ? name : dir + "/") + objects[i] + ".bdae", writeBdaeFile(f));
        // Cell i spans 40 units around object i and sees it and its neighbours.
        pWriterCell c;
        c.centre[0] = float(i) * 40;
        c.min[0] = c.centre[0] - 20;
        c.max[0] = c.centre[0] + 20;
        c.min[1] = c.min[2] = -50;
        c.max[1] = c.max[2] = 50;
        c.visible.assign(objects.size(), 0);
        for (size_t j = 0; j < objects.size(); ++j) c.visible[j] = (j + 1 >= i && j <= i + 1) ? 1 : 0;
        p.cells.push_back(c);
    }
    return ok && writeFile(name + ".p", writePFile(p));
}

// Cell (c, r) of the sheet is coloured by its number: red rises along the
// columns, green down the rows, blue marks odd cells.
bool sheet(const std::string& set, const std::string& texture, int columns, int rows) {
    if (columns < 1 || rows < 1 || columns > 64 || rows > 64) return false;
    const uint32_t w = uint32_t(columns) * 16, h = uint32_t(rows) * 16;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t c = x / 16, r = y / 16;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            p[0] = uint8_t(255 * (c + 1) / uint32_t(columns));
            p[1] = uint8_t(255 * (r + 1) / uint32_t(rows));
            p[2] = ((c + r * uint32_t(columns)) & 1) ? 255 : 0;
            p[3] = 255;
        }
    g_sheets[set].textures.push_back({texture, w, h, 0, ddsFromRgba(w, h, rgba)});
    return true;
}

// Smoke and dust sheets: a puff per cell whose alpha falls off smoothly from
// its middle, so that overlapping puffs thin out towards their edges instead
// of stacking into solid squares.
bool puffs(const std::string& set, const std::string& texture, int columns, int rows, uint32_t colour) {
    if (columns < 1 || rows < 1 || columns > 32 || rows > 32) return false;
    constexpr uint32_t kCell = 32;
    const uint32_t w = uint32_t(columns) * kCell, h = uint32_t(rows) * kCell;
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const float cells = float(columns * rows);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const uint32_t k = (y / kCell) * uint32_t(columns) + x / kCell;
            const float dx = (float(x % kCell) + 0.5f) / float(kCell) * 2.0f - 1.0f;
            const float dy = (float(y % kCell) + 0.5f) / float(kCell) * 2.0f - 1.0f;
            const float d = std::min(1.0f, std::sqrt(dx * dx + dy * dy));
            const float fall = (1.0f - d) * (1.0f - d);
            const float shade = 1.0f - 0.25f * float(k) / cells;
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            for (int i = 0; i < 3; ++i)
                p[i] = uint8_t(std::lround(float((colour >> (24 - 8 * i)) & 0xFF) * shade));
            p[3] = uint8_t(std::lround(float(colour & 0xFF) * fall));
        }
    g_sheets[set].textures.push_back({texture, w, h, 2u, ddsFromRgba(w, h, rgba)});
    return true;
}

// A flat texture with flat rectangles placed by design pixels (1024 a side).
bool sized(const std::string& set, const std::string& texture, const std::vector<std::string>& args) {
    if (args.size() < 3) return false;
    const int w = std::atoi(args[0].c_str()), h = std::atoi(args[1].c_str());
    if (w < 1 || h < 1 || w > 4096 || h > 4096) return false;
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    const auto fill = [&](int x0, int y0, int x1, int y1, uint32_t c) {
        x0 = std::clamp(x0, 0, w);
        x1 = std::clamp(x1, 0, w);
        y0 = std::clamp(y0, 0, h);
        y1 = std::clamp(y1, 0, h);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
                p[0] = uint8_t(c >> 24);
                p[1] = uint8_t(c >> 16);
                p[2] = uint8_t(c >> 8);
                p[3] = uint8_t(c);
            }
    };
    fill(0, 0, w, h, uint32_t(std::strtoul(args[2].c_str(), nullptr, 16)));
    const float sx = float(w) / 1024.0f, sy = float(h) / 1024.0f;
    for (size_t i = 3; i < args.size(); ++i) {
        const size_t eq = args[i].find('=');
        if (eq == std::string::npos) return false;
        const uint32_t colour = uint32_t(std::strtoul(args[i].substr(eq + 1).c_str(), nullptr, 16));
        float r[4] = {0, 0, 0, 0};
        int columns = 1, rows = 1;
        bool digits = false, frame = false;
        std::istringstream fields(args[i].substr(0, eq));
        std::string field;
        int n = 0;
        for (; std::getline(fields, field, ','); ++n) {
            if (n < 4) r[n] = std::strtof(field.c_str(), nullptr);
            else if (n == 4 && std::sscanf(field.c_str(), "%dx%d", &columns, &rows) != 2) return false;
            else if (n == 5 && field == "digits") digits = true;
            else if (n == 5 && field == "frame") frame = true;
            else if (n == 5) return false;
        }
        if (n != 4 && n != 5 && n != 6) return false;
        if (columns < 1 || rows < 1 || columns > 64 || rows > 64) return false;
        const int strip = int(std::strlen(kHudStripGlyphs));
        if (digits && (g_font.empty() || columns * rows > strip)) return false;
        for (int row = 0; row < rows; ++row)
            for (int column = 0; column < columns; ++column) {
                const uint32_t k = uint32_t(row * columns + column);
                const uint32_t red = ((colour >> 24) + 12 * k) & 0xFF;
                const uint32_t c = (colour & 0x00FFFFFFu) | red << 24;
                const float cw = r[2] / float(columns), ch = r[3] / float(rows);
                const float x0 = r[0] + cw * float(column), y0 = r[1] + ch * float(row);
                const int px0 = std::clamp(int(std::lround(x0 * sx)), 0, w), py0 = std::clamp(int(std::lround(y0 * sy)), 0, h);
                const int px1 = std::clamp(int(std::lround((x0 + cw) * sx)), 0, w),
                          py1 = std::clamp(int(std::lround((y0 + ch) * sy)), 0, h);
                if (frame) {
                    const int t = std::max(1, std::min(px1 - px0, py1 - py0) / 16);
                    fill(px0, py0, px1, py0 + t, c);
                    fill(px0, py1 - t, px1, py1, c);
                    fill(px0, py0, px0 + t, py1, c);
                    fill(px1 - t, py0, px1, py1, c);
                    const int qx = (px1 - px0) * 3 / 8, qy = (py1 - py0) * 3 / 8;
                    fill(px0 + qx, py0 + qy, px1 - qx, py1 - qy, c);
                } else if (!digits)
                    fill(px0, py0, px1, py1, c);
                else if (px1 > px0 && py1 > py0 &&
                         !drawPixelGlyphCell(g_font, uint8_t(kHudStripGlyphs[k]), rgba, uint32_t(w), px0, py0, px1, py1,
                                             colour))
                    return false;
            }
    }
    // Any pixel not fully opaque makes the texture draw blended.
    bool translucent = false;
    for (size_t i = 3; i < rgba.size() && !translucent; i += 4) translucent = rgba[i] != 0xFF;
    g_sheets[set].textures.push_back(
        {texture, uint32_t(w), uint32_t(h), translucent ? 2u : 0u, ddsFromRgba(uint32_t(w), uint32_t(h), rgba)});
    return true;
}

// A sky dome of radius `radius` seen from inside: rings from the zenith down
// to a skirt below the horizon, uv v running from 0 at the zenith to 1 at the
// skirt, drawn with a vertical gradient texture.
bool sky(const std::string& name, const std::string& texture, uint32_t zenith, uint32_t horizon) {
    constexpr int kRings = 8, kSegments = 16;
    constexpr float kRadius = 1000.0f, kPi = 3.14159265f;
    brresWriterFile& set = g_sets[directoryOf(name)];
    std::vector<uint8_t> rgba(4 * 32 * 4);
    for (uint32_t y = 0; y < 32; ++y) {
        const float t = std::min(1.0f, float(y) / 24.0f);
        for (uint32_t x = 0; x < 4; ++x)
            for (int c = 0; c < 4; ++c) {
                const float a = float((zenith >> (24 - 8 * c)) & 0xFF), b = float((horizon >> (24 - 8 * c)) & 0xFF);
                rgba[(size_t(y) * 4 + x) * 4 + size_t(c)] = uint8_t(a + (b - a) * t + 0.5f);
            }
    }
    set.textures.push_back({texture, 4, 32, 0, ddsFromRgba(4, 32, rgba)});

    bdaeWriterFile f = bdaeCube("sky", texture + ".dds");
    f.materials[0].name = "sky";
    // Material type 15: the sky shader, drawn behind everything else.
    f.materials[0].kind = 15;
    f.streams[0].clear();
    f.indices.clear();
    // Ring 0 is the zenith, ring kRings - 1 the horizon, ring kRings the skirt 10 degrees below.
    for (int r = 0; r <= kRings; ++r) {
        const float elevation = r < kRings ? kPi * 0.5f * (1.0f - float(r) / float(kRings - 1)) : -kPi / 18.0f;
        for (int s = 0; s <= kSegments; ++s) {
            const float around = 2.0f * kPi * float(s) / float(kSegments);
            const float x = std::cos(elevation) * std::cos(around), y = std::sin(elevation), z = std::cos(elevation) * std::sin(around);
            f.streams[0].insert(f.streams[0].end(), {x * kRadius, y * kRadius, z * kRadius, -x, -y, -z, float(s) / float(kSegments),
                                                     float(r) / float(kRings)});
        }
    }
    // Wound to face the centre.
    const uint32_t row = kSegments + 1;
    for (uint32_t r = 0; r < uint32_t(kRings); ++r)
        for (uint32_t s = 0; s < uint32_t(kSegments); ++s) {
            const uint32_t a = r * row + s, b = a + 1, c = a + row, d = c + 1;
            f.indices.insert(f.indices.end(), {a, c, b, b, c, d});
        }
    f.meshes[0].vertexCount = uint32_t(f.streams[0].size() / 8);
    f.meshes[0].indexCount = uint32_t(f.indices.size());
    bdaeWriterNode& node = f.nodes[0];
    for (int i = 0; i < 3; ++i) {
        node.boundsMin[i] = -kRadius;
        node.boundsMax[i] = kRadius;
        node.sphere[i] = 0.0f;
        f.boundsSize[i] = 2.0f * kRadius;
    }
    node.sphere[3] = kRadius;
    f.halfExtent = kRadius;
    return writeFile(name + ".bdae", writeBdaeFile(f));
}

// A cube-map set "<set>/batchTextures.brres" holding one cube texture with
// each face (+x, -x, +y, -y, +z, -z) in its own colour.
bool cubemap(const std::string& set, const uint32_t (&faces)[6]) {
    constexpr uint32_t kEdge = 8;
    hostgpu::Image image;
    image.format = hostgpu::FMT_A8R8G8B8;
    image.width = image.height = kEdge;
    image.levels = 1;
    image.cube = true;
    for (uint32_t face = 0; face < 6; ++face) {
        std::vector<uint8_t> bgra(size_t(kEdge) * kEdge * 4);
        for (size_t i = 0; i < bgra.size(); i += 4) {
            bgra[i] = uint8_t(faces[face] >> 8);
            bgra[i + 1] = uint8_t(faces[face] >> 16);
            bgra[i + 2] = uint8_t(faces[face] >> 24);
            bgra[i + 3] = uint8_t(faces[face]);
        }
        image.levelData.push_back(std::move(bgra));
    }
    g_sheets[set].textures.push_back({"cube", kEdge, kEdge, 0, hostgpu::writeDds(image)});
    return true;
}


// Level scenery: one model per name, a node per block, each with its own material.
std::map<std::string, bdaeWriterFile> g_blocks;

bool parseFloat(const std::string& text, float& out) {
    char* end = nullptr;
    out = std::strtof(text.c_str(), &end);
    return !text.empty() && end && *end == 0 && std::isfinite(out);
}

// "<texture>=<rgba>[,<texture>=<rgba>]...": at most eight, colours of eight hex digits.
bool parseTextures(const std::string& text, std::vector<std::pair<std::string, uint32_t>>& out) {
    std::istringstream list(text);
    for (std::string item; std::getline(list, item, ',');) {
        const size_t eq = item.find('=');
        if (eq == 0 || eq == std::string::npos || item.size() - eq - 1 != 8) return false;
        char* end = nullptr;
        const uint32_t rgba = uint32_t(std::strtoul(item.c_str() + eq + 1, &end, 16));
        if (!end || *end) return false;
        out.emplace_back(item.substr(0, eq), rgba);
    }
    return !out.empty() && out.size() <= 8;
}

bool block(const std::string& name, const std::vector<std::string>& args) {
    if (args.size() != 10) return false;
    const std::string& node = args[0];
    char* end = nullptr;
    const long type = std::strtol(args[1].c_str(), &end, 10);
    if (args[1].empty() || *end || type < 0 || type > 89) return false;
    float v[7];
    for (int i = 0; i < 7; ++i)
        if (!parseFloat(args[size_t(2 + i)], v[i])) return false;
    const float at[3] = {v[0], v[1], v[2]}, half[3] = {v[3], v[4], v[5]}, tile = v[6];
    if (!(half[0] > 0 && half[1] > 0 && half[2] > 0 && tile > 0)) return false;
    std::vector<std::pair<std::string, uint32_t>> textures;
    if (!parseTextures(args[9], textures)) return false;

    bdaeWriterFile& f = g_blocks[name];
    f.index16 = false;
    for (const bdaeWriterNode& n : f.nodes)
        if (n.name == node) return false;
    if (f.materials.size() >= 4095) return false;
    bdaeWriterMaterial m;
    m.name = node;
    m.kind = uint32_t(type);
    for (size_t i = 0; i < textures.size(); ++i) {
        addTexture(name, textures[i].first, textures[i].second);
        m.textures[i] = textures[i].first + ".dds";
    }
    const uint32_t material = uint32_t(f.materials.size());
    f.materials.push_back(m);

    // The unit cube scaled to the block, its uv taken from the two
    // coordinates across each face, so that the texture keeps its size.
    const bdaeWriterFile cube = bdaeCube("box", "");
    const uint32_t firstVertex = uint32_t(f.streams[0].size() / 8);
    const uint32_t firstIndex = uint32_t(f.indices.size());
    for (size_t i = 0; i < cube.streams[0].size(); i += 8) {
        const float* c = &cube.streams[0][i];
        float p[3];
        for (int k = 0; k < 3; ++k) p[k] = c[k] * half[k];
        int axis = 0;
        for (int k = 1; k < 3; ++k)
            if (std::fabs(c[3 + k]) > std::fabs(c[3 + axis])) axis = k;
        const int u = axis == 0 ? 2 : 0, w = axis == 1 ? 2 : 1;
        f.streams[0].insert(f.streams[0].end(), {p[0], p[1], p[2], c[3], c[4], c[5], (p[u] + at[u]) / tile,
                                                 -(p[w] + at[w]) / tile});
    }
    for (uint32_t i : cube.indices) f.indices.push_back(firstVertex + i);
    bdaeWriterMesh mesh = cube.meshes[0];
    mesh.word = (mesh.word & ~0xFFFu) | material;
    mesh.minVertex = firstVertex;
    mesh.firstIndex = firstIndex;
    f.meshes.push_back(mesh);

    bdaeWriterNode n;
    n.name = node;
    for (int k = 0; k < 3; ++k) {
        n.local[9 + k] = at[k];
        n.boundsMin[k] = -half[k];
        n.boundsMax[k] = half[k];
        n.sphere[k] = 0.0f;
    }
    n.sphere[3] = std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    n.meshes = {uint16_t(f.meshes.size() - 1)};
    f.nodes.push_back(n);

    // The model's bounds take in every block.
    float lo[3], hi[3];
    for (int k = 0; k < 3; ++k) {
        lo[k] = at[k] - half[k];
        hi[k] = at[k] + half[k];
        if (f.nodes.size() > 1) {
            lo[k] = std::min(lo[k], f.boundsCentre[k] - f.boundsSize[k] * 0.5f);
            hi[k] = std::max(hi[k], f.boundsCentre[k] + f.boundsSize[k] * 0.5f);
        }
        f.boundsCentre[k] = (lo[k] + hi[k]) * 0.5f;
        f.boundsSize[k] = hi[k] - lo[k];
    }
    f.halfExtent = 0.5f * std::sqrt(f.boundsSize[0] * f.boundsSize[0] + f.boundsSize[1] * f.boundsSize[1] +
                                     f.boundsSize[2] * f.boundsSize[2]);
    return true;
}

// Block models written again under another name of the same folder (hub stages
// that share one scenery), by name.
std::vector<std::pair<std::string, std::string>> g_aliases;

bool alias(const std::string& name, const std::string& model) {
    if (name == model || directoryOf(name) != directoryOf(model)) return false;
    g_aliases.emplace_back(name, model);
    return true;
}

bool slides(const std::string& folder, const std::vector<std::string>& args) {
    if (args.size() < 2 || (args[0] != "a" && args[0] != "b" && args[0] != "ab")) return false;
    for (size_t i = 1; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name.empty() || name.find('/') != std::string::npos) return false;
        g_sheets[folder + "/" + name] = slideSet(name, args[0]);
    }
    return true;
}

}  // namespace

// A pyramid on the y = 0 plane with its apex at (0, size, 0), every face wound so
// its normal points out of the solid.
bool mesh(const std::string& name, float size) {
    if (!(size > 0.0f) || !std::isfinite(size)) return false;
    const float h = size * 0.5f;
    const std::vector<float> vertices = {-h, 0, -h, h, 0, -h, h, 0, h, -h, 0, h, 0, size, 0};
    const std::vector<uint16_t> triangles = {0, 1, 2, 0, 2, 3, 0, 4, 1, 1, 4, 2, 2, 4, 3, 3, 4, 0};
    return writeFile(name + ".hzc", writeHzc(makeHzcModel(vertices, triangles, {}, 1, 1, 1)));
}

int main(int argc, char** argv) {
    if (argc == 3 && std::string(argv[1]) == "--dds-seeds") return writeDdsSeeds(argv[2]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest> <stage folder>\n", argv[0]);
        return 2;
    }
    g_stage = argv[2];
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.find('#') != std::string::npos) line.resize(line.find('#'));
        std::istringstream words(line);
        std::string kind, name;
        if (!(words >> kind)) continue;
        if (!(words >> name)) {
            std::fprintf(stderr, "%s:%d: no model name\n", argv[1], lineNumber);
            return 1;
        }
        std::vector<std::string> args;
        for (std::string w; words >> w;) args.push_back(w);
        bool ok = false;
        if (kind == "cube" && args.size() >= 2) {
            const uint32_t rgba = uint32_t(std::strtoul(args[1].c_str(), nullptr, 16));
            std::vector<bdaeWriterParameter> parameters;
            if (!parseParameters(std::vector<std::string>(args.begin() + 2, args.end()), parameters)) {
                std::fprintf(stderr, "%s:%d: bad material parameter\n", argv[1], lineNumber);
                return 1;
            }
            ok = cube(name, args[0], rgba, parameters);
        } else if (kind == "skinned" && args.size() == 2) {
            ok = skinned(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)));
        } else if (kind == "flat" && args.empty() && (name == "on" || name == "off")) {
            g_flat = name == "on";
            ok = true;
        } else if (kind == "chain" && args.size() == 3) {
            ok = chain(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)), std::atoi(args[2].c_str()));
        } else if (kind == "person" && args.size() == 2) {
            ok = person(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)));
        } else if (kind == "turntable" && args.size() >= 3) {
            ok = turntable(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)),
                           std::strtof(args[2].c_str(), nullptr), std::vector<std::string>(args.begin() + 3, args.end()));
        } else if (kind == "figure" && args.size() == 2) {
            addTexture(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)));
            addTexture(name, args[0] + "_helmet", 0xF0F0F0FFu);
            addTexture(name, args[0] + "_visor", 0x202028FFu);
            ok = writeFile(name + ".bdae", writeBdaeFile(figureModel(args[0], args[0] + "_helmet", args[0] + "_visor")));
        } else if (kind == "driveranims" && args.empty()) {
            ok = driverAnims(name);
        } else if (kind == "prop" && args.size() >= 2) {
            const uint32_t rgba = uint32_t(std::strtoul(args[1].c_str(), nullptr, 16));
            ok = prop(name, args[0], rgba, std::vector<std::string>(args.begin() + 2, args.end()));
        } else if (kind == "sheet" && args.size() == 3) {
            ok = sheet(name, args[0], std::atoi(args[1].c_str()), std::atoi(args[2].c_str()));
        } else if (kind == "puffs" && args.size() == 4) {
            char* end = nullptr;
            const uint32_t colour = uint32_t(std::strtoul(args[3].c_str(), &end, 16));
            ok = end && *end == 0 && args[3].size() == 8 &&
                 puffs(name, args[0], std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), colour);
        } else if (kind == "font" && args.empty()) {
            const std::string manifest = argv[1];
            const size_t slash = manifest.find_last_of('/');
            const std::string path = (slash == std::string::npos ? std::string() : manifest.substr(0, slash + 1)) + name;
            std::ifstream font(path, std::ios::binary);
            std::string text((std::istreambuf_iterator<char>(font)), std::istreambuf_iterator<char>()), error;
            ok = font && parsePixelFont(text, g_font, &error);
            if (!ok) std::fprintf(stderr, "%s:%d: font %s: %s\n", argv[1], lineNumber, path.c_str(),
                                  error.empty() ? "cannot read" : error.c_str());
        } else if (kind == "sized" && args.size() >= 4) {
            ok = sized(name, args[0], std::vector<std::string>(args.begin() + 1, args.end()));
        } else if (kind == "sky" && args.size() == 3) {
            ok = sky(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)),
                     uint32_t(std::strtoul(args[2].c_str(), nullptr, 16)));
        } else if (kind == "cubemap" && args.size() == 6) {
            uint32_t faces[6];
            for (size_t i = 0; i < 6; ++i) faces[i] = uint32_t(std::strtoul(args[i].c_str(), nullptr, 16));
            ok = cubemap(name, faces);
        } else if (kind == "textures" && args.size() % 2 == 0) {
            g_sheets[name];  // a set without pairs is written empty
            for (size_t i = 0; i < args.size(); i += 2)
                g_sheets[name].textures.push_back(
                    {args[i], 16, 16, 0, ddsSolid(16, 16, uint32_t(std::strtoul(args[i + 1].c_str(), nullptr, 16)), false)});
            ok = true;
        } else if (kind == "picture" && args.size() == 4) {
            const int w = std::atoi(args[1].c_str()), h = std::atoi(args[2].c_str());
            if (w <= 0 || h <= 0 || w > 2048 || h > 2048) {
                std::fprintf(stderr, "%s:%d: bad picture size\n", argv[1], lineNumber);
                return 1;
            }
            g_sheets[name].textures.push_back(
                {args[0], uint32_t(w), uint32_t(h), 0, ddsSolid(uint32_t(w), uint32_t(h), uint32_t(std::strtoul(args[3].c_str(), nullptr, 16)), false)});
            ok = true;
        } else if (kind == "mesh" && args.size() == 1) {
            ok = mesh(name, std::strtof(args[0].c_str(), nullptr));
        } else if (kind == "block") {
            ok = block(name, args);
        } else if (kind == "slides" && !args.empty()) {
            ok = slides(name, args);
        } else if (kind == "alias" && args.size() == 1) {
            ok = alias(name, args[0]);
        } else if (kind == "track" && !args.empty()) {
            ok = track(name, args);
        } else {
            std::fprintf(stderr, "%s:%d: unknown line\n", argv[1], lineNumber);
            return 1;
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: bad %s line\n", argv[1], lineNumber, kind.c_str());
            return 1;
        }
    }
    for (const auto& [name, model] : g_blocks)
        if (!writeFile(name + ".bdae", writeBdaeFile(model))) return 1;
    for (const auto& [name, model] : g_aliases) {
        const auto found = g_blocks.find(model);
        if (found == g_blocks.end()) {
            std::fprintf(stderr, "%s: alias %s names no block model %s\n", argv[1], name.c_str(), model.c_str());
            return 1;
        }
        if (!writeFile(name + ".bdae", writeBdaeFile(found->second))) return 1;
    }
    for (const auto& [name, set] : g_sheets)
        if (!writeFile(name + "/batchTextures.brres", writeBrresFile(set))) return 1;
    for (const auto& [dir, set] : g_sets)
        if (!writeFile((dir.empty() ? "" : dir + "/") + "textures/batchTextures.brres", writeBrresFile(set))) return 1;
    return flushFiles() ? 0 : 1;
}
