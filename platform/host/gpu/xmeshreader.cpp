/*
 * Reads a text .x file into an XMesh in three stages. readXMesh checks the 16-byte header,
 * tokenize splits the rest into words, quoted strings and braces, and a Parser cursor walks those
 * tokens. findMesh descends through frames to the first Mesh block, and parseMesh reads its
 * vertices and faces, fanning faces into triangles, then its normal, texture-coordinate and
 * material-list sub-blocks, with parseMaterial reading inline materials. Each step returns false
 * on malformed input, and readXMesh then resets the output, so the caller gets either a whole mesh
 * or an empty XMesh. Counts are bounded by kMaxXMeshCount and by the tokens still left.
 */
#include "platform/host/gpu/xmeshreader.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

namespace hostgpu {
namespace {

// kWord holds any unquoted run, numbers and identifiers alike; kString holds the text between
// quotes without the quotes; kOpen and kClose carry empty text.
enum TokenKind { kWord, kString, kOpen, kClose };

struct Token {
    TokenKind kind;
    std::string text;
};

// Writes the message only when the caller passed an error string, and always returns false so call
// sites can write return fail(...).
bool fail(std::string* error, const char* what) {
    if (error) *error = what;
    return false;
}

// Appends tokens for [p, end) to out. It returns false on an unterminated string or angle-bracket
// id, or on a control byte other than the listed whitespace. Commas and semicolons only separate,
// so "1.0;2.0," gives the two words "1.0" and "2.0". Text from // or # runs to the end of the
// line, and angle-bracket ids are dropped without leaving a token.
bool tokenize(const char* p, const char* end, std::vector<Token>& out) {
    while (p < end) {
        const char c = *p;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ',' || c == ';') {
            ++p;
        } else if (c == '/' && p + 1 < end && p[1] == '/') {
            while (p < end && *p != '\n') ++p;
        } else if (c == '#') {
            while (p < end && *p != '\n') ++p;
        } else if (c == '{') {
            out.push_back({kOpen, {}});
            ++p;
        } else if (c == '}') {
            out.push_back({kClose, {}});
            ++p;
        } else if (c == '"') {
            // The search starts after the opening quote and ends at the next quote, so a string
            // can never contain a quote character.
            const char* q = static_cast<const char*>(std::memchr(p + 1, '"', size_t(end - p - 1)));
            if (!q) return false;
            out.push_back({kString, std::string(p + 1, q)});
            p = q + 1;
        } else if (c == '<') {  // template ids
            const char* q = static_cast<const char*>(std::memchr(p, '>', size_t(end - p)));
            if (!q) return false;
            p = q + 1;
        } else if (static_cast<unsigned char>(c) < 0x20) {
            // A single such byte outside a word rejects the whole file rather than being skipped.
            return false;
        } else {
            const char* q = p;
            while (q < end && !std::strchr(" \t\r\n,;{}\"", *q)) ++q;
            out.push_back({kWord, std::string(p, q)});
            p = q;
        }
    }
    return true;
}

// A forward-only cursor over a token vector that it references but does not own, so the vector
// must outlive the parser. A reader method either consumes what it accepts and returns true, or
// returns false. number leaves the cursor where it was on failure, but floats may already have
// consumed some numbers.
class Parser {
public:
    Parser(const std::vector<Token>& t) : m_t(t) {}

    bool atEnd() const { return m_i >= m_t.size(); }
    // Callers must check atEnd first, since the index is not bounds-checked.
    const Token& peek() const { return m_t[m_i]; }
    size_t remaining() const { return m_t.size() - m_i; }

    // A word counts as a number only if strtod consumes all of it and the result is finite, so
    // "1.5" passes while "1.5f" and "nan" fail.
    bool number(double& v) {
        if (atEnd() || m_t[m_i].kind != kWord) return false;
        const std::string& s = m_t[m_i].text;
        char* e = nullptr;
        v = std::strtod(s.c_str(), &e);
        if (e == s.c_str() || *e != '\0' || !std::isfinite(v)) return false;
        ++m_i;
        return true;
    }
    bool count(uint32_t& n) {
        double v;
        // Accepts only whole values from 0 to kMaxXMeshCount: "3.0" gives 3, and "3.5" or "-1"
        // fail.
        if (!number(v) || v < 0 || v > kMaxXMeshCount || v != std::floor(v)) return false;
        n = uint32_t(v);
        return true;
    }
    bool floats(float* out, int n) {
        for (int i = 0; i < n; ++i) {
            double v;
            if (!number(v)) return false;
            out[i] = float(v);
        }
        return true;
    }
    // A block header: a word, an optional name, then '{'. False when the
    // next tokens are not one.
    bool blockHeader(std::string& templ, std::string* name = nullptr) {
        // The cursor does not move on failure. "Material Red {" gives templ "Material" and name
        // "Red", while "Mesh {" gives an empty name; on success the cursor stands just past the
        // brace.
        if (atEnd() || m_t[m_i].kind != kWord) return false;
        size_t j = m_i + 1;
        if (j < m_t.size() && m_t[j].kind == kWord) ++j;
        if (j >= m_t.size() || m_t[j].kind != kOpen) return false;
        templ = m_t[m_i].text;
        if (name) *name = j == m_i + 2 ? m_t[m_i + 1].text : std::string();
        m_i = j + 1;
        return true;
    }
    // Skips to the close of the current block (nested blocks included).
    bool skipBlock() {
        // Expects the opening brace to be consumed already, hence a starting depth of 1; it
        // returns false when the tokens run out before the matching brace.
        int depth = 1;
        while (!atEnd()) {
            if (m_t[m_i].kind == kOpen) ++depth;
            if (m_t[m_i].kind == kClose && --depth == 0) {
                ++m_i;
                return true;
            }
            ++m_i;
        }
        return false;
    }
    bool close() {
        if (atEnd() || m_t[m_i].kind != kClose) return false;
        ++m_i;
        return true;
    }
    void next() { ++m_i; }

private:
    const std::vector<Token>& m_t;
    size_t m_i = 0;
};

// The specular and emissive triples are read only to move past them. Of the sub-blocks, only a
// TextureFilename block (in either capitalisation) is kept, and a later one overwrites an earlier
// one. The final close consumes the Material's own brace.
bool parseMaterial(Parser& p, XMaterial& m) {
    float specular[3], emissive[3];
    if (!p.floats(m.colour, 4) || !p.floats(&m.power, 1) || !p.floats(specular, 3) || !p.floats(emissive, 3))
        return false;
    std::string templ;
    while (!p.atEnd() && p.peek().kind != kClose) {
        if (!p.blockHeader(templ)) return false;
        if (templ == "TextureFilename" || templ == "TextureFileName") {
            if (p.atEnd() || p.peek().kind != kString) return false;
            m.textureFile = p.peek().text;
            p.next();
            if (!p.close()) return false;
        } else if (!p.skipBlock()) {
            return false;
        }
    }
    return p.close();
}

bool parseMesh(Parser& p, XMesh& mesh, std::string* error) {
    uint32_t nv = 0, nf = 0;
    // Checking the count against the remaining tokens rejects a count that the file cannot hold
    // before the vector is resized, so allocation stays bounded by the input size.
    if (!p.count(nv) || nv > p.remaining()) return fail(error, "bad vertex count");
    mesh.positions.resize(size_t(nv) * 3);
    if (!p.floats(mesh.positions.data(), int(nv * 3))) return fail(error, "bad vertex");
    if (!p.count(nf) || nf > p.remaining()) return fail(error, "bad face count");
    std::vector<uint32_t> faceOfTriangle;
    for (uint32_t f = 0; f < nf; ++f) {
        uint32_t k = 0;
        if (!p.count(k) || k < 3 || k > p.remaining()) return fail(error, "bad face");
        std::vector<uint32_t> corners(k);
        for (uint32_t& c : corners)
            if (!p.count(c) || c >= nv) return fail(error, "face index out of range");
        // Fan triangulation: the face 4;0,1,2,3 gives (0,1,2) and (0,2,3), and both record face f
        // so that materials can be mapped later.
        for (uint32_t i = 1; i + 1 < k; ++i) {
            mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
            faceOfTriangle.push_back(f);
        }
        if (mesh.indices.size() > size_t(kMaxXMeshCount) * 3) return fail(error, "too many triangles");
    }
    // Normals, uvs and materials default to zero, so a mesh without those blocks still has one
    // entry for each vertex or triangle.
    mesh.normals.assign(size_t(nv) * 3, 0.0f);
    mesh.uvs.assign(size_t(nv) * 2, 0.0f);
    mesh.triangleMaterials.assign(faceOfTriangle.size(), 0);
    std::string templ;
    while (!p.atEnd() && p.peek().kind != kClose) {
        if (!p.blockHeader(templ)) return fail(error, "bad block in mesh");
        if (templ == "MeshNormals") {
            uint32_t nn = 0, nfn = 0;
            if (!p.count(nn) || nn > p.remaining()) return fail(error, "bad normal count");
            std::vector<float> normals(size_t(nn) * 3);
            if (!p.floats(normals.data(), int(nn * 3))) return fail(error, "bad normal");
            if (!p.count(nfn) || nfn > p.remaining()) return fail(error, "bad face normal count");
            // Each face lists one normal per corner; a corner's vertex takes it.
            for (uint32_t f = 0; f < nfn; ++f) {
                uint32_t k = 0;
                if (!p.count(k) || k > p.remaining()) return fail(error, "bad face normals");
                for (uint32_t i = 0; i < k; ++i) {
                    uint32_t n = 0;
                    if (!p.count(n) || n >= nn) return fail(error, "normal index out of range");
                    (void)i;
                    (void)f;
                }
            }
            // The list replaces the zero normals only when it has exactly one normal for each
            // vertex; otherwise they stay zero.
            if (nn == nv) mesh.normals = normals;
            if (!p.close()) return fail(error, "bad normals block");
        } else if (templ == "MeshTextureCoords") {
            uint32_t nt = 0;
            if (!p.count(nt) || nt > p.remaining()) return fail(error, "bad texture coordinate count");
            std::vector<float> uvs(size_t(nt) * 2);
            if (!p.floats(uvs.data(), int(nt * 2))) return fail(error, "bad texture coordinate");
            // Copies as many pairs as both sides hold, so extra coordinates are ignored and
            // missing ones stay zero.
            for (size_t i = 0; i < uvs.size() && i < mesh.uvs.size(); ++i) mesh.uvs[i] = uvs[i];
            if (!p.close()) return fail(error, "bad texture coordinates block");
        } else if (templ == "MeshMaterialList") {
            uint32_t nm = 0, ni = 0;
            if (!p.count(nm) || !p.count(ni) || ni > p.remaining()) return fail(error, "bad material list");
            std::vector<uint32_t> faceMaterial(ni);
            for (uint32_t& m : faceMaterial)
                if (!p.count(m) || (nm && m >= nm)) return fail(error, "material index out of range");
            // Each triangle takes the material of its source face. For example, if face 2 was
            // fanned into triangles 3 and 4, both get faceMaterial[2]; triangles from faces beyond
            // ni keep 0.
            for (size_t t = 0; t < faceOfTriangle.size(); ++t)
                if (faceOfTriangle[t] < ni) mesh.triangleMaterials[t] = faceMaterial[faceOfTriangle[t]];
            while (!p.atEnd() && p.peek().kind != kClose) {
                // References are skipped, so materials holds only the Material blocks written
                // inline.
                if (p.peek().kind == kOpen) {  // a reference to a named material
                    p.next();
                    if (!p.skipBlock()) return fail(error, "bad material reference");
                    continue;
                }
                std::string name;
                if (!p.blockHeader(templ, &name)) return fail(error, "bad block in material list");
                if (templ == "Material") {
                    XMaterial m;
                    m.name = name;
                    if (!parseMaterial(p, m)) return fail(error, "bad material");
                    mesh.materials.push_back(m);
                } else if (!p.skipBlock()) {
                    return fail(error, "bad block in material list");
                }
            }
            if (!p.close()) return fail(error, "bad material list block");
        } else if (!p.skipBlock()) {
            return fail(error, "unterminated block");
        }
    }
    // Consumes the Mesh's own closing brace.
    if (!p.close()) return fail(error, "unterminated mesh");
    return true;
}

// Finds the first Mesh, searching into frames.
int findMesh(Parser& p, XMesh& mesh, std::string* error, int depth) {
    // Returns 1 when a Mesh is found and parsed, -1 on malformed structure, and 0 when this level
    // ends at a closing brace or at the end of the tokens. It never consumes its own level's
    // closing brace: the Frame branch does that with close. Frames nested deeper than 64 are
    // skipped whole instead of searched, which bounds recursion, and stray words or strings are
    // passed over.
    std::string templ;
    while (!p.atEnd() && p.peek().kind != kClose) {
        if (p.peek().kind == kOpen) {
            p.next();
            if (!p.skipBlock()) return -1;
            continue;
        }
        if (!p.blockHeader(templ)) {
            p.next();  // a stray word or string
            continue;
        }
        if (templ == "Mesh") return parseMesh(p, mesh, error) ? 1 : -1;
        if (templ == "Frame" && depth < 64) {
            const int r = findMesh(p, mesh, error, depth + 1);
            if (r != 0) return r;
            if (!p.close()) return -1;
            continue;
        }
        if (!p.skipBlock()) return -1;
    }
    return 0;
}

}  // namespace

bool readXMesh(const uint8_t* data, size_t size, XMesh& out, std::string* error) {
    out = XMesh();
    // The header is 16 bytes: "xof " first and the format at bytes 8 to 11. The other header bytes
    // are not checked.
    if (!data || size < 16 || std::memcmp(data, "xof ", 4) != 0) return fail(error, "not a .x file");
    if (std::memcmp(data + 8, "txt ", 4) != 0) return fail(error, "only text .x files are read");
    std::vector<Token> tokens;
    const char* text = reinterpret_cast<const char*>(data);
    if (!tokenize(text + 16, text + size, tokens)) return fail(error, "bad characters or unterminated string");
    Parser p(tokens);
    const int r = findMesh(p, out, error, 0);
    if (r < 0) {
        // parseMesh may already have set a specific message; the generic one is used only when
        // none was set.
        if (error && error->empty()) *error = "bad block structure";
        out = XMesh();
        return false;
    }
    // A Mesh that yields no triangles is reported the same way as no Mesh at all.
    if (r == 0 || out.indices.empty()) {
        out = XMesh();
        return fail(error, "no mesh");
    }
    return true;
}

}  // namespace hostgpu
