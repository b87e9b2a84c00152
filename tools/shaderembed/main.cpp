// Embeds the shader pairs in the program: reads the pair manifest and the GLSL
// bodies and writes a C++ source holding, for every pair, both stages' full
// source (declarations, shared helpers, body) and the declared constants.
//
// usage: pelmar_shaderembed <manifest> <glsl folder> <output.cpp>
//
// A stage without a written body gets one that reads every declared constant
// and sampler: the GL compiler drops unused uniforms from the program, and the
// shader classes decide what to write by which constants a pair has.
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Number of pairs the manifest must define. Each index from 0 to 197 must appear in exactly one
// pair line, and the generated table has this many rows.
constexpr int kPairs = 198;

// One constant parsed from a manifest token of the form name:type[count]@stage. Without brackets,
// elements stays 1; stage stays 0 for non-samplers.
struct Decl {
    std::string name, type;
    int elements = 1;
    int stage = 0;
};

// What the manifest gives one stage: its declarations, merged and in first-seen order; flag names,
// each emitted as "#define NAME 1"; and an optional body file relative to the glsl folder. An
// empty bodyFile means a body is generated.
struct Stage {
    std::vector<Decl> decls;
    std::vector<std::string> flags;
    std::string bodyFile;
};

// seen is set by the pair line for this index. Later bodies lines and the final completeness check
// both test it.
struct Pair {
    bool seen = false;
    Stage vs, ps;
};

// Every manifest or input error ends the process with status 1, after printing the position (file
// or file:line).
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::fprintf(stderr, "pelmar_shaderembed: %s: %s\n", where.c_str(), what.c_str());
    std::exit(1);
}

// Reads the whole file in binary mode and returns false only when the file cannot be opened.
bool readFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = s.str();
    return true;
}

// The two tables run in parallel: kEnum[i] is the wsConstantType enumerator written for kTypes[i].
// Indices 8 and 9, the sampler types, are the ones parseDecl requires a stage for.
const char* const kTypes[] = {"float", "vec2", "vec3", "vec4", "int", "mat4", "mat4x3", "mat4x2", "sampler2D", "samplerCube"};
const char* const kEnum[] = {"Float", "Vec2", "Vec3", "Vec4", "Int", "Mat4", "Mat4x3", "Mat4x2", "Sampler2D", "SamplerCube"};

// Returns the index into kTypes, or -1 for a type not in the list.
int typeIndex(const std::string& t) {
    for (int i = 0; i < 10; ++i)
        if (t == kTypes[i]) return i;
    return -1;
}

// The @ part is cut off first, then the [ part. Example: "tex:sampler2D@3" gives name tex, type
// sampler2D, stage 3; "bones:mat4x3[40]" gives 40 elements of mat4x3.
Decl parseDecl(const std::string& token, const std::string& where) {
    Decl d;
    const size_t colon = token.find(':');
    // A colon at position 0, meaning an empty name, is rejected just like a missing colon.
    if (colon == std::string::npos || colon == 0) fail(where, "declaration without a type: " + token);
    d.name = token.substr(0, colon);
    std::string type = token.substr(colon + 1);
    const size_t at = type.find('@');
    if (at != std::string::npos) {
        d.stage = std::stoi(type.substr(at + 1));
        // Sampler binding points 0 to 15 are accepted.
        if (d.stage < 0 || d.stage > 15) fail(where, "sampler stage out of range: " + token);
        type.resize(at);
    }
    const size_t bracket = type.find('[');
    if (bracket != std::string::npos) {
        d.elements = std::stoi(type.substr(bracket + 1));
        if (d.elements < 1) fail(where, "bad array size: " + token);
        type.resize(bracket);
    }
    d.type = type;
    const int ti = typeIndex(type);
    if (ti < 0) fail(where, "unknown type: " + token);
    // A stage suffix is required exactly on sampler types: a sampler without @ fails, and so does
    // a non-sampler with @.
    if ((ti >= 8) != (at != std::string::npos)) fail(where, "samplers and only samplers take a stage: " + token);
    return d;
}

// One use of a constant that the compiler cannot drop, as a float expression.
std::string useOf(const Decl& d) {
    // For arrays the highest index is read, so lights with 4 elements uses lights[3]. Matrices
    // then read [3][0] and vectors read .x, turning every type into one float term.
    const std::string last = d.elements > 1 ? d.name + "[" + std::to_string(d.elements - 1) + "]" : d.name;
    if (d.type == "float") return last;
    if (d.type == "int") return "float(" + last + ")";
    if (d.type == "sampler2D") return "texture(" + d.name + ", vec2(0.5)).x";
    if (d.type == "samplerCube") return "texture(" + d.name + ", vec3(1.0)).x";
    if (d.type == "mat4" || d.type == "mat4x3" || d.type == "mat4x2") return last + "[3][0]";
    return last + ".x";
}

// Builds the stage preamble in this order: flag defines, then HAS_<name> defines that shared GLSL
// can test for, then uniform declarations, then eight vec4 varyings.
std::string declarations(int pair, const Stage& s, bool pixel) {
    std::string out;
    for (const std::string& f : s.flags) out += "#define " + f + " 1\n";
    for (const Decl& d : s.decls) out += "#define HAS_" + d.name + " 1\n";
    for (const Decl& d : s.decls) {
        // Samplers use their manifest stage as the binding point. Other constants are plain
        // uniforms, with an array bound only when elements is above 1.
        if (d.type == "sampler2D" || d.type == "samplerCube")
            out += "layout(binding = " + std::to_string(d.stage) + ") uniform " + d.type + " " + d.name + ";\n";
        else
            out += "uniform " + d.type + " " + d.name + (d.elements > 1 ? "[" + std::to_string(d.elements) + "]" : "") + ";\n";
    }
    // The values handed from the vertex to the pixel stage, the same in every pair.
    const char* dir = pixel ? "in" : "out";
    const char* names[] = {"vTexCoord", "vColour", "vWorldPos", "vNormal", "vFogDepth", "vExtra", "vScreen", "vExtra2"};
    // Both stages get the same names at locations 0 to 7, as out in the vertex stage and in in the
    // pixel stage, so any vertex stage links with any pixel stage by location.
    for (int i = 0; i < 8; ++i) out += "layout(location = " + std::to_string(i) + ") " + dir + " vec4 " + names[i] + ";\n";
    return out;
}

// Starts from "0.0" and adds one term per declaration. Example: a float a and a vec4 b give "0.0 +
// a + b.x".
std::string useOfAll(const Stage& s) {
    std::string use = "0.0";
    for (const Decl& d : s.decls) use += " + " + useOf(d);
    return use;
}

// A statement the compiler cannot drop that reads every declared constant,
// so each stays in the program's constant table whether the body needs it
// or not.
std::string keepAlive(const Stage& s, bool pixel) {
    // The sum feeds a branch on the value 1.0e37 that nudges an output by 1.0e-7, so every read
    // reaches oC0 or gl_Position. Neither oC0 nor the vertex inputs used below are declared in
    // this tool's preamble.
    return "  float hgUse = " + useOfAll(s) + ";\n" +
           (pixel ? "  if (hgUse == 1.0e37) oC0.g += 1.0e-7;\n" : "  if (hgUse == 1.0e37) gl_Position.x += 1.0e-7;\n");
}

// A generated pixel body writes the fixed colour (1, 0, 1, 1). A generated vertex body passes
// position, texture coordinate and colour through.
std::string generatedBody(const Stage& s, bool pixel) {
    std::string out = "void main() {\n";
    if (pixel) {
        out += "  oC0 = vec4(1.0, 0.0, 1.0, 1.0);\n";
    } else {
        bool wvp = false;
        // Position is transformed only when the stage declares a mat4 named matWorldViewProj. The
        // vector is multiplied on the left of the matrix.
        for (const Decl& d : s.decls) wvp = wvp || (d.name == "matWorldViewProj" && d.type == "mat4");
        out += wvp ? "  gl_Position = vec4(iPosition.xyz, 1.0) * matWorldViewProj;\n" : "  gl_Position = vec4(iPosition.xyz, 1.0);\n";
        // Only three of the eight varyings are written. vFogDepth copies clip-space w into all
        // four components.
        out += "  vTexCoord = iTexCoord0;\n  vColour = iColor0;\n  vFogDepth = vec4(gl_Position.w);\n";
    }
    return out + keepAlive(s, pixel) + "}\n";
}

// A written body runs first; every declared constant is then kept alive.
std::string wrappedBody(const Stage& s, bool pixel, const std::string& body) {
    // The preprocessor renames the written body's main to hgBodyMain. The function defined after
    // it calls hgBodyMain and then the keep-alive statement, so the body's writes come before the
    // nudge.
    return "#undef main\n#define main hgBodyMain\n" + body + "\n#undef main\n#define main hgUserMain\nvoid main() {\n  hgBodyMain();\n" +
           keepAlive(s, pixel) + "}\n";
}

// A 20000-character text becomes three adjacent raw literals of 8000, 8000 and 4000 characters,
// which the compiler joins. The text must not contain the closing sequence )glsl".
void writeString(std::ostream& o, const std::string& text) {
    // Raw literals split well below compiler limits on literal length.
    const size_t chunk = 8000;
    for (size_t i = 0; i < text.size(); i += chunk) o << "R\"glsl(" << text.substr(i, chunk) << ")glsl\"\n";
    // An empty text emits "" so the array still has an initializer.
    if (text.empty()) o << "\"\"\n";
}

}  // namespace

// Parses the whole manifest and checks that every pair is present. Then, per pair, it emits the
// constant arrays and the deduplicated stage sources, and finally the table that refers to them.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: pelmar_shaderembed <manifest> <glsl folder> <output.cpp>\n");
        return 2;
    }
    const std::string manifestPath = argv[1], folder = argv[2], outPath = argv[3];
    std::ifstream in(manifestPath);
    if (!in) fail(manifestPath, "cannot read");
    // Named word lists from define lines. An @name word in any later line, including another
    // define, is replaced in place by that list, so a group must be defined before it is used.
    std::map<std::string, std::vector<std::string>> groups;
    std::vector<Pair> pairs(kPairs);
    int current = -1;
    std::string line;
    int lineNo = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        const std::string where = manifestPath + ":" + std::to_string(lineNo);
        // A # starts a comment anywhere on a line.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::string word;
        // Blank and comment-only lines are skipped.
        if (!(words >> word)) continue;
        std::vector<std::string> rest;
        for (std::string w; words >> w;) {
            if (w[0] == '@') {
                auto g = groups.find(w.substr(1));
                if (g == groups.end()) fail(where, "unknown group " + w);
                rest.insert(rest.end(), g->second.begin(), g->second.end());
            } else {
                rest.push_back(w);
            }
        }
        if (word == "define") {
            if (rest.empty()) fail(where, "define without a name");
            // Defining an existing group name again replaces its list.
            groups[rest[0]] = std::vector<std::string>(rest.begin() + 1, rest.end());
        } else if (word == "pair") {
            if (rest.size() != 1) fail(where, "pair takes one number");
            // Sets the pair that following vs, ps, vsbody, psbody, vsflag and psflag lines apply
            // to.
            current = std::stoi(rest[0]);
            if (current < 0 || current >= kPairs || pairs[size_t(current)].seen) fail(where, "pair out of range or repeated");
            pairs[size_t(current)].seen = true;
        } else if (word == "bodies") {
            // bodies PAIR VSFILE PSFILE [PIXEL-FLAG...]
            if (rest.size() < 3) fail(where, "bodies takes a pair and two files");
            // A bodies line may name any pair already introduced, not only the current one. Words
            // after the two file names are added as pixel-stage flags.
            const int n = std::stoi(rest[0]);
            if (n < 0 || n >= kPairs || !pairs[size_t(n)].seen) fail(where, "bodies for an unknown pair");
            pairs[size_t(n)].vs.bodyFile = rest[1];
            pairs[size_t(n)].ps.bodyFile = rest[2];
            pairs[size_t(n)].ps.flags.insert(pairs[size_t(n)].ps.flags.end(), rest.begin() + 3, rest.end());
        } else if (word == "vs" || word == "ps" || word == "vsbody" || word == "psbody" || word == "vsflag" || word == "psflag") {
            if (current < 0) fail(where, "outside a pair");
            // The first letter picks the stage. The "flag" suffix adds flags, any other longer
            // word sets the body file, and plain vs or ps adds declarations.
            Stage& s = word[0] == 'v' ? pairs[size_t(current)].vs : pairs[size_t(current)].ps;
            if (word.size() > 2 && word.substr(2) == "flag") {
                s.flags.insert(s.flags.end(), rest.begin(), rest.end());
            } else if (word.size() > 2) {
                if (rest.size() != 1) fail(where, "a body takes one file name");
                s.bodyFile = rest[0];
            } else {
                for (const std::string& t : rest) {
                    Decl d = parseDecl(t, where);
                    bool repeated = false;
                    for (const Decl& e : s.decls) {
                        if (e.name != d.name) continue;
                        // Groups may overlap: the same declaration twice is one.
                        if (e.type != d.type || e.elements != d.elements || e.stage != d.stage) fail(where, "declared twice: " + d.name);
                        repeated = true;
                    }
                    if (!repeated) s.decls.push_back(d);
                }
            }
        } else {
            fail(where, "unknown word " + word);
        }
    }
    // Fails on the lowest pair index that no pair line introduced.
    for (int p = 0; p < kPairs; ++p)
        if (!pairs[size_t(p)].seen) fail(manifestPath, "pair " + std::to_string(p) + " missing");

    std::string common[2];
    // Index 0 is the vertex prefix and index 1 the pixel prefix. If a common file cannot be read,
    // its prefix stays empty.
    readFile(folder + "/common.vert", common[0]);
    readFile(folder + "/common.frag", common[1]);

    std::ostringstream o;
    o << "// Made by pelmar_shaderembed from pairs.manifest and glsl/; not edited by hand.\n";
    o << "#include \"platform/win/graphics/shaders/shadermanifest.h\"\n\nnamespace {\n\n";
    std::map<std::string, std::string> sources;
    // For each pair and stage, the name of the char array it uses, which may belong to an earlier
    // pair.
    std::vector<std::array<std::string, 2>> sourceNames(kPairs);
    for (int p = 0; p < kPairs; ++p) {
        const Pair& pr = pairs[size_t(p)];
        for (int st = 0; st < 2; ++st) {
            const Stage& s = st ? pr.ps : pr.vs;
            // A stage without declarations gets no array, and its table entry becomes "nullptr,
            // 0".
            if (s.decls.empty()) continue;
            // Arrays are named c<pair>v or c<pair>p. Each row holds name, type enumerator, element
            // count and sampler stage.
            o << "const wsManifestConstant c" << p << (st ? "p" : "v") << "[] = {\n";
            for (const Decl& d : s.decls)
                o << "    {\"" << d.name << "\", wsConstantType::" << kEnum[typeIndex(d.type)] << ", " << d.elements << ", " << d.stage
                  << "},\n";
            o << "};\n";
        }
        for (int st = 0; st < 2; ++st) {
            const Stage& s = st ? pr.ps : pr.vs;
            std::string body;
            if (!s.bodyFile.empty()) {
                if (!readFile(folder + "/" + s.bodyFile, body)) fail(folder + "/" + s.bodyFile, "cannot read");
                body = wrappedBody(s, st == 1, body);
            } else {
                body = generatedBody(s, st == 1);
            }
            // The full stage text is preamble, then common prefix, then body. The dedup key below
            // is this whole text.
            const std::string text = declarations(p, s, st == 1) + common[st] + body;
            // Pairs whose stage reads alike share one program, as the
            // manager creates each distinct source once.
            auto known = sources.find(text);
            if (known != sources.end()) {
                sourceNames[size_t(p)][st] = known->second;
                continue;
            }
            // The name comes from the first pair with this text. For example, if pair 7's pixel
            // text matches pair 3's, pair 7 refers to s3p and no s7p is written.
            const std::string name = std::string("s") + std::to_string(p) + (st ? "p" : "v");
            sources.emplace(text, name);
            sourceNames[size_t(p)][st] = name;
            o << "const char " << name << "[] =\n";
            writeString(o, text);
            o << ";\n";
        }
    }
    o << "\n}  // namespace\n\nconst wsShaderPairSource kShaderPairSources[kShaderPairCount] = {\n";
    for (int p = 0; p < kPairs; ++p) {
        const Pair& pr = pairs[size_t(p)];
        auto list = [&](const Stage& s, const char* suffix) {
            return s.decls.empty() ? std::string("nullptr, 0") : "c" + std::to_string(p) + suffix + ", " + std::to_string(s.decls.size());
        };
        // Row fields in order: vertex source, pixel source, vertex constants and count, pixel
        // constants and count, and whether each stage has a written body.
        o << "    {" << sourceNames[size_t(p)][0] << ", " << sourceNames[size_t(p)][1] << ", " << list(pr.vs, "v") << ", " << list(pr.ps, "p") << ", "
          << (pr.vs.bodyFile.empty() ? "false" : "true") << ", " << (pr.ps.bodyFile.empty() ? "false" : "true") << "},\n";
    }
    o << "};\n";

    std::ofstream out(outPath, std::ios::binary);
    out << o.str();
    // Returns 1 if writing the output file failed.
    return out ? 0 : 1;
}
