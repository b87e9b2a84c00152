// Makes the sample physics-object sets from a manifest of lines "<kind> <name>
// <arguments...>" ('#' starts a comment) into
// graphics/misc/bulletobjects/<name>/<name>.bullet in the data stage. Lengths are
// authored at 100 times world scale, as the engine expects.
//
//   box <name> <half x> <half y> <half z> <body name>   one static box body
//   seesaw <name>    a static base and a beam on a hinge above it, bodies
//                    "seesaw_base" and "seesaw_beam"
//   file <path> <half x> <half y> <half z> [<shape name>]
//                    one static box body in graphics/<path>.bullet (a model's
//                    own physics file, such as a gate's door); the box shape is
//                    registered under the name when one is given
//
// Usage: pelmar_bulletdata <manifest> <stage folder>
//        pelmar_bulletdata --seeds bullet|hzc|btinfo <folder>   fuzzing seeds of a reader
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/bulletdata/physicsseeds.h"
#include "tools/bulletwriter.h"

namespace {

bool writeFile(const std::string& stage, const std::string& rel, const elBulletFileDesc& desc) {
    const std::string path = stage + "/graphics/" + rel + ".bullet";
    std::system(("mkdir -p '" + path.substr(0, path.find_last_of('/')) + "'").c_str());
    const std::vector<uint8_t> bytes = writeBulletFile(desc);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool writeSet(const std::string& stage, const std::string& name, const elBulletFileDesc& desc) {
    return writeFile(stage, "misc/bulletobjects/" + name + "/" + name, desc);
}

elBulletFileDesc::Shape box(float x, float y, float z) {
    elBulletFileDesc::Shape s;
    s.size[0] = x;
    s.size[1] = y;
    s.size[2] = z;
    return s;
}

elBulletFileDesc::Body body(int shape, float mass, float y, const char* name) {
    elBulletFileDesc::Body b;
    b.shape = shape;
    b.mass = mass;
    b.origin[1] = y;
    b.name = name;
    return b;
}

elBulletFileDesc seesaw() {
    elBulletFileDesc d;
    d.shapes = {box(50, 50, 100), box(600, 10, 100)};
    d.bodies = {body(0, 0, 50, "seesaw_base"), body(1, 40, 110, "seesaw_beam")};
    elBulletFileDesc::Constraint hinge;
    hinge.bodyA = 1;
    hinge.bodyB = 0;
    hinge.pivotA[1] = -10;
    hinge.pivotB[1] = 50;
    d.constraints = {hinge};
    return d;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::string(argv[1]) == "--seeds") return writePhysicsSeeds(argv[2], argv[3]) ? 0 : 1;
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest> <stage folder>\n", argv[0]);
        return 2;
    }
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
        bool ok = false;
        if (kind == "box") {
            float x = 0, y = 0, z = 0;
            std::string bodyName;
            if (words >> name >> x >> y >> z >> bodyName) {
                elBulletFileDesc d;
                d.shapes = {box(x, y, z)};
                d.bodies = {body(0, 0, 0, bodyName.c_str())};
                ok = writeSet(argv[2], name, d);
            }
        } else if (kind == "seesaw" && (words >> name)) {
            ok = writeSet(argv[2], name, seesaw());
        } else if (kind == "file") {
            float x = 0, y = 0, z = 0;
            if (words >> name >> x >> y >> z && name.find("..") == std::string::npos) {
                elBulletFileDesc d;
                d.shapes = {box(x, y, z)};
                std::string shapeName;
                if (words >> shapeName) d.shapes[0].name = shapeName;
                d.bodies = {body(0, 0, 0, "")};
                ok = writeFile(argv[2], name, d);
            }
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: cannot make \"%s\"\n", argv[1], lineNumber, line.c_str());
            return 1;
        }
    }
    return 0;
}
