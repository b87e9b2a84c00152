// Makes the sample models, animations, texture sets and visibility sets from a
// manifest of lines "<kind> <model name> <arguments...>" ('#' starts a
// comment). Model names are relative to "graphics/"; each model directory gets
// one "textures/batchTextures.brres" holding the textures its models name.
//
//   cube <name> <texture> <rgba hex> [<parameter>=<v>[,<v>,<v>,<v>]]...
//                                         a textured unit cube; its material carries
//                                         the parameters (one float or four)
//   skinned <name> <texture> <rgba hex>   a two-bone skinned bar with its animation
//   spinner <name> <texture> <rgba hex> <half x> <half y> <half z> <height> <seconds>
//                                         a rigid bar on the node "blade" (those half extents,
//                                         lifted to <height>) with its animation turning it once
//                                         about the vertical in <seconds>: a gauntlet spinner
//                                         whose collider is a box of the same half extents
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
//   prop <name> <texture> <rgba hex> [box <x0> <y0> <z0> <x1> <y1> <z1>] <node>...
//                                         a textured cube (from -1 to 1 on each axis,
//                                         or between the corners after "box") with
//                                         further named nodes:
//                                         "collision_" nodes empty, the others more cubes;
//                                         "<node> at <x> <y> <z> [turnx|turny|turnz]" an
//                                         empty marker there, optionally half-turned
//   track <name> <object>...              a cube track split by a ".p" into objects
//   sheet <set> <texture> <columns> <rows> a sprite sheet of 16-pixel cells, one
//                                         colour each, in "<set>/batchTextures.brres"
//   puffs <set> <texture> <columns> <rows> <rgba hex>
//                                         a sheet of 32-pixel cells, each a soft round puff
//                                         of that colour: full alpha at its middle, none at
//                                         its edge, the shade a little darker cell by cell
//   glows <set> <texture> <columns> <rows> <rgba hex>
//                                         the same with the colour falling off as the alpha
//                                         does: a sheet drawn added to the scene (flames)
//   sized <set> <texture> <width> <height> <rgba> [<x>,<y>,<w>,<h>[,<cols>x<rows>[,<kind>|text:<word>]]=<rgba>]...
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
//                                         draw without hiding what lies under the cell;
//                                         "ring" a ring band (0.55 to 0.92 of the cell's
//                                         half side), "badge" a circle round a diamond, both
//                                         smoothed, on a clear ground; "window" the colour with a
//                                         clear pane low on the left (10-46 % across,
//                                         58-86 % down) where what lies under a plate shows;
//                                         "skull" a round head with hollow eyes over a toothed
//                                         jaw on a clear ground; "text:<word>" the word ("\s" a
//                                         space) in the font named before, centred, in <rgba>
//                                         over what the cell holds;
//                                         "outlined" the "digits" glyphs ringed in opaque black
//                                         two pixels wide; "mark" a small diamond on an upright
//                                         in the left fifth of the cell; "disc" a round backing;
//                                         "halfring" the right half of a band round a point left
//                                         of the middle; "emblem" a smaller badge clear of the
//                                         cell's edges; "cornertl", "cornertr", "cornerbl",
//                                         "cornerbr" an L-shaped bracket along the two edges of
//                                         that corner; "padlock" and "openpadlock" a padlock shut
//                                         or open; "arrowleft", "arrowright", "arrowup",
//                                         "arrowdown" a triangle whose tip points that way; "trophy" a cup with handles on a
//                                         stem and base, "emptytrophy" the outline of one
//   font <pixel font source>              the pixel font (a path from the manifest's folder) that
//                                         the "digits" and "text:" cells of later lines are drawn with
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
//                                         <variants> ("a", "b" or "ab"; "a" pages 150 x 270, "b" 480 x 96): a small
//                                         scene of sky, ground and a road with a
//                                         car in the colour the name's first letter gives (g, b, y, r:
//                                         the driver colours) and page k's number as k bars;
//                                         the "b" pages of vogmt4, vogmt5 and vogmt6 show
//                                         a drift, a boost pad run and a parachute stop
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
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"
#include "tools/fontwriter.h"
#include "tools/visualdata/ddsseeds.h"
#include "tools/visualdata/figure.h"
#include "tools/visualdata/models.h"
#include "tools/visualdata/rigs.h"
#include "tools/visualdata/scenery.h"
#include "tools/visualdata/sheets.h"
#include "tools/visualdata/stage.h"

using namespace visualdata;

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
        // The kinds whose first argument is the texture their model names; a
        // figure also names that texture's helmet and visor.
        const bool namesTexture = kind == "cube" || kind == "skinned" || kind == "spinner" || kind == "chain" || kind == "person" ||
                                  kind == "turntable" || kind == "figure" || kind == "prop" || kind == "sky";
        if (namesTexture && !args.empty() &&
            !fitsModelTexture(kind == "figure" ? args[0] + "_helmet" : args[0])) {
            std::fprintf(stderr, "%s:%d: texture name %s too long for a model\n", argv[1], lineNumber, args[0].c_str());
            return 1;
        }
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
        } else if (kind == "spinner" && args.size() == 7) {
            float numbers[5];
            bool read = true;
            for (int k = 0; k < 5; ++k) {
                char* end = nullptr;
                numbers[k] = std::strtof(args[size_t(2 + k)].c_str(), &end);
                read = read && end && *end == 0 && std::isfinite(numbers[k]);
            }
            ok = read && spinner(name, args[0], uint32_t(std::strtoul(args[1].c_str(), nullptr, 16)), numbers, numbers[3],
                                 numbers[4]);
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
        } else if ((kind == "puffs" || kind == "glows") && args.size() == 4) {
            char* end = nullptr;
            const uint32_t colour = uint32_t(std::strtoul(args[3].c_str(), &end, 16));
            ok = end && *end == 0 && args[3].size() == 8 &&
                 puffs(name, args[0], std::atoi(args[1].c_str()), std::atoi(args[2].c_str()), colour, kind == "glows");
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
    if (!writeBlockModels(argv[1]) || !writeTextureSets()) return 1;
    return flushFiles() ? 0 : 1;
}
