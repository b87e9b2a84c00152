// Makes keyframed sample animations (".anim.bdae") from a manifest of lines
// ('#' starts a comment):
//
//   anim <name> <seconds>           starts an animation "graphics/<name>.anim.bdae"
//   key <node> <seconds> <tx ty tz> <rx ry rz> <sx sy sz>
//                                   one key of a node of the current animation:
//                                   translation, rotation in degrees about X, Y
//                                   and Z, and scale; keys of a node in time order
//
// Every node gets a joint of its own name at rest (no rotation, unit scale), so
// the node samples exactly its keys, linearly interpolated.
//
// Usage: pelmar_animdata <manifest> <stage folder>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tools/animwriter.h"

namespace {

struct Anim {
    std::string name;
    float seconds = 0;
    std::vector<std::string> order;  // nodes in first-key order
    std::map<std::string, animWriterChannel> channels;
};

bool writeAnim(const std::string& stage, const Anim& anim) {
    animWriterFile file;
    file.lengthSeconds = anim.seconds;
    for (const std::string& node : anim.order) {
        file.channels.push_back(anim.channels.at(node));
        animWriterJoint joint;
        joint.name = node;
        file.joints.push_back(joint);
    }
    const std::string path = stage + "/graphics/" + anim.name + ".anim.bdae";
    const std::string dir = path.substr(0, path.find_last_of('/'));
    std::system(("mkdir -p '" + dir + "'").c_str());
    const std::vector<uint8_t> bytes = writeAnimFile(file);
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

// Appends one key: combined scale (track 7), rotation (11) and translation (15).
bool addKey(Anim& anim, const std::string& node, float time, const float values[9]) {
    auto [it, fresh] = anim.channels.try_emplace(node);
    animWriterChannel& channel = it->second;
    if (fresh) {
        channel.name = node;
        anim.order.push_back(node);
    }
    const int tracks[3] = {15, 11, 7};
    for (int t = 0; t < 3; ++t) {
        animWriterTrack& track = channel.tracks[size_t(tracks[t])];
        if (!track.times.empty() && !(time > track.times.back())) return false;
        track.interpolation = 1;
        track.times.push_back(time);
        for (int a = 0; a < 3; ++a) track.values.push_back(values[t * 3 + a]);
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <manifest> <stage folder>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "cannot read %s\n", argv[1]);
        return 1;
    }
    std::vector<Anim> anims;
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        if (line.find('#') != std::string::npos) line.resize(line.find('#'));
        std::istringstream words(line);
        std::string kind;
        if (!(words >> kind)) continue;
        bool ok = false;
        if (kind == "anim") {
            Anim anim;
            ok = bool(words >> anim.name >> anim.seconds) && anim.seconds > 0 && std::isfinite(anim.seconds);
            if (ok) anims.push_back(anim);
        } else if (kind == "key" && !anims.empty()) {
            std::string node;
            float time = 0, values[9];
            ok = bool(words >> node >> time);
            for (float& v : values) ok = ok && bool(words >> v) && std::isfinite(v);
            ok = ok && time >= 0 && addKey(anims.back(), node, time, values);
        }
        if (!ok) {
            std::fprintf(stderr, "%s:%d: bad line\n", argv[1], lineNumber);
            return 1;
        }
    }
    for (const Anim& anim : anims)
        if (!writeAnim(argv[2], anim)) return 1;
    return 0;
}
