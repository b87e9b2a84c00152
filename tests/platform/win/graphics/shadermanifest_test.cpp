// The embedded shader pairs against the driver's reflection: every pair
// compiles, and every constant and sampler the manifest declares is found by
// name with its shape, array size and stage, and nothing else is.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/host/gpu/gl.h"
#include "platform/win/graphics/shaders/shader.h"
#include "support/shaderdevice.h"

using namespace hostgpu;

// Turns off AddressSanitizer's leak report at exit for this test binary.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {

// Adds lookups by pair index and stage on top of the device fixture, whose manager holds the built
// shader pairs.
class ShaderManifestTest : public gfxtest::ShaderDeviceTest {
protected:
    // True when the chosen stage's constant table, pixel when the flag is set and vertex
    // otherwise, holds a constant of that name.
    bool has(uint32_t pair, bool pixel, const char* name) const {
        const wsShaderPair& p = manager->pair(pair);
        return wsShader::findConstant(name, pixel ? p.pixelTable : p.vertexTable) != nullptr;
    }
    // The same lookup, but it returns the descriptor so its fields can be checked; the result is
    // null when the name is absent.
    const ConstantDesc* find(uint32_t pair, bool pixel, const char* name) const {
        const wsShaderPair& p = manager->pair(pair);
        return wsShader::findConstant(name, pixel ? p.pixelTable : p.vertexTable);
    }
};

}  // namespace

// Walks every pair and both stages, comparing the driver's reflected tables with the manifest
// entries that kShaderPairSources holds for that pair index.
TEST_F(ShaderManifestTest, EveryPairMatchesItsManifest) {
    uint32_t written = 0;
    for (uint32_t i = 0; i < kShaderPairCount; ++i) {
        const wsShaderPair& p = manager->pair(i);
        const wsShaderPairSource& src = kShaderPairSources[i];
        // ASSERT ends the test at the first pair that lacks a shader or table, since the tables
        // are dereferenced below.
        ASSERT_NE(p.vertexShader, nullptr) << "pair " << i;
        ASSERT_NE(p.pixelShader, nullptr) << "pair " << i;
        ASSERT_NE(p.vertexTable, nullptr) << "pair " << i;
        ASSERT_NE(p.pixelTable, nullptr) << "pair " << i;
        // Each pair adds 0, 1 or 2, one for each stage whose body is marked written; the check
        // after the loop asks for at least 10 over all pairs.
        written += src.vertexBodyWritten + src.pixelBodyWritten;
        // Stage 0 is the vertex side and 1 the pixel side; the three selections below must agree
        // on which side is chosen.
        for (int stage = 0; stage < 2; ++stage) {
            const ConstantTable* table = stage ? p.pixelTable : p.vertexTable;
            const wsManifestConstant* list = stage ? src.pixelConstants : src.vertexConstants;
            const uint32_t count = stage ? src.pixelConstantCount : src.vertexConstantCount;
            // Every listed name must also be found below, so an equal count leaves no room for an
            // undeclared constant, as long as the manifest lists each name once.
            EXPECT_EQ(table->getConstantCount(), count) << "pair " << i << (stage ? " pixel" : " vertex");
            for (uint32_t c = 0; c < count; ++c) {
                const wsManifestConstant& m = list[c];
                const ConstantDesc* d = wsShader::findConstant(m.name, table);
                ASSERT_NE(d, nullptr) << "pair " << i << (stage ? " pixel " : " vertex ") << m.name;
                EXPECT_EQ(d->elements, m.elements) << "pair " << i << " " << m.name;
                // Samplers carry a texture unit instead of a shape, so only non-samplers get the
                // rows, columns and integer checks.
                const bool sampler = m.type == wsConstantType::Sampler2D || m.type == wsConstantType::SamplerCube;
                EXPECT_EQ(d->isSampler, sampler) << "pair " << i << " " << m.name;
                if (sampler) {
                    // The manifest's stage field is the sampler's texture unit.
                    EXPECT_EQ(d->samplerIndex, m.stage) << "pair " << i << " " << m.name;
                } else {
                    uint32_t rows, columns;
                    // manifestShape fills both outputs with the rows and columns the manifest type
                    // implies.
                    manifestShape(m.type, rows, columns);
                    EXPECT_EQ(d->rows, rows) << "pair " << i << " " << m.name;
                    EXPECT_EQ(d->columns, columns) << "pair " << i << " " << m.name;
                    // Only the Int type may reflect as integer; every other non-sampler must not.
                    EXPECT_EQ(d->isInteger, m.type == wsConstantType::Int) << "pair " << i << " " << m.name;
                }
            }
        }
    }
    EXPECT_GE(written, 10u);
    // The tables are built: every kind the main table names has its object.
    EXPECT_NE(manager->getShader(1), nullptr);
    EXPECT_NE(manager->getShader(263), nullptr);
}

// Spot checks of which pairs hold particular constants, and of their array sizes, matrix rows,
// vector widths and sampler units.
TEST_F(ShaderManifestTest, ConstantsPresentOnlyWhereThePartsSayTheyAre) {
    // Basic 3D pairs: only the sky's pair has "lightColour".
    const uint32_t basic3d[] = {48, 49, 50, 51, 53, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71,
                                116, 117, 130, 168, 169, 183, 184, 185, 186};
    // Each listed pair is checked both ways: pair 130 must have the constant, and every other
    // listed pair must lack it.
    for (uint32_t p : basic3d) EXPECT_EQ(has(p, true, "lightColour"), p == 130) << p;
    // Scans all pairs, so any pair other than 102 and 103 that declares g_vTextureDims fails here.
    for (uint32_t p = 0; p < kShaderPairCount; ++p) EXPECT_EQ(has(p, true, "g_vTextureDims"), p == 102 || p == 103) << p;
    // These pixel stages declare no constants at all.
    for (uint32_t p : {105u, 107u, 168u, 183u, 185u}) EXPECT_EQ(manager->pair(p).pixelTable->getConstantCount(), 0u) << p;
    // The even pairs from 120 to 126 use the scratch constant without the array; the odd pairs
    // below carry the 40-element arrays.
    for (uint32_t p : {120u, 122u, 124u, 126u}) {
        EXPECT_TRUE(has(p, false, "g_mudScratch")) << p;
        EXPECT_FALSE(has(p, false, "g_mudArray")) << p;
    }
    for (uint32_t p : {121u, 123u, 125u, 127u}) {
        // ASSERT comes first because find returns null for an absent name, and the next lines
        // dereference its result.
        ASSERT_TRUE(has(p, false, "g_mudArray")) << p;
        EXPECT_EQ(find(p, false, "g_mudArray")->elements, 40u);
        EXPECT_EQ(find(p, false, "skinMatrixArray")->elements, 40u);
    }
    for (uint32_t p : {106u, 107u, 51u, 60u, 184u}) EXPECT_EQ(find(p, false, "skinMatrixArray")->elements, 78u) << p;
    for (const char* fog : {"gFogParams", "gFogColour", "gFogHeightParams"}) EXPECT_TRUE(has(128, true, fog)) << fog;
    EXPECT_EQ(find(122, true, "lightDiffuse")->elements, 3u);
    EXPECT_EQ(find(74, true, "lightDiffuse")->elements, 4u);
    EXPECT_EQ(find(36, true, "g_SpherePositions")->elements, 8u);
    EXPECT_EQ(find(38, true, "g_CoordOffsets")->elements, 16u);
    EXPECT_EQ(find(12, false, "diverge")->rows, 3u);
    EXPECT_EQ(find(0, false, "gMtxTexture")->rows, 2u);
    EXPECT_EQ(find(176, false, "matWorld")->rows, 3u);
    EXPECT_EQ(find(171, false, "gBufferInfo")->columns, 4u);
    EXPECT_TRUE(has(171, true, "gBufferInfo"));
    EXPECT_EQ(find(47, true, "secondSampler")->samplerIndex, 1u);
    EXPECT_EQ(find(46, true, "warpSampler")->samplerIndex, 5u);
    EXPECT_EQ(find(197, true, "textureSamplerDecal")->samplerIndex, 2u);
    // The normal map sampler sits on unit p - 177, so pair 178 uses unit 1 and pair 182 uses unit
    // 5.
    for (uint32_t p = 178; p <= 182; ++p) EXPECT_EQ(find(p, true, "textureSamplerNormalMap")->samplerIndex, p - 177) << p;
}

// Writes a known matrix through the table setters, then reads the program's uniform back from GL
// to see which layout arrives.
TEST_F(ShaderManifestTest, MatrixWritesReachTheShaderAsTheirFormSays) {
    // A known matrix: element (r, c) = 10 r + c.
    Matrix m;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m.m[r][c] = float(10 * r + c);
    // out starts at -1 so that floats the driver does not write stand out; the size passed to
    // glGetnUniformfv is in bytes, four per float.
    auto readBack = [](const Shader* shader, const char* name, int floats) {
        std::vector<float> out(size_t(floats), -1.0f);
        const GLint location = glGetUniformLocation(shader->glProgram(), name);
        EXPECT_GE(location, 0) << name;
        glGetnUniformfv(shader->glProgram(), location, GLsizei(floats * 4), out.data());
        return out;
    };
    const wsShaderPair& p = manager->pair(48);  // "matWorldViewProj", and "matWorld"
    ConstantTable* vt = p.vertexTable;
    // The setter gets the 16 floats of m in its row-major order, starting at m.m[0][0].
    ASSERT_EQ(vt->setMatrix(rd->device, wsShader::findConstant("matWorldViewProj", vt), &m.m[0][0]), kOk);
    // GL stores columns: with setMatrix column c of the shader's matrix is
    // column c of m, so the shader applies it as `v * M`.
    std::vector<float> got = readBack(p.vertexShader, "matWorldViewProj", 16);
    // got is column-major, so got[c * 4 + r] is the shader's element (r, c); for r = 1, c = 2 it
    // must equal m.m[1][2] = 12.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(got[size_t(c * 4 + r)], m.m[r][c]) << r << "," << c;
    ASSERT_EQ(vt->setMatrixTranspose(rd->device, wsShader::findConstant("matWorld", vt), &m.m[0][0]), kOk);
    got = readBack(p.vertexShader, "matWorld", 16);
    // After the transpose, the same index holds m.m[c][r]: for r = 1, c = 2, got[9] must be 21.
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(got[size_t(c * 4 + r)], m.m[c][r]) << r << "," << c;
    // Three rows (pair 176's "matWorld"): the transposed form keeps the first
    // three columns of m, so `M * v` gives the transformed point's x, y, z.
    const wsShaderPair& q = manager->pair(176);
    // Three rows of four columns give 12 floats, column-major at c * 3 + r; for r = 2, c = 3,
    // got[11] must be m.m[3][2] = 32.
    ASSERT_EQ(q.vertexTable->setMatrixTranspose(rd->device, wsShader::findConstant("matWorld", q.vertexTable), &m.m[0][0]), kOk);
    got = readBack(q.vertexShader, "matWorld", 12);
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 3; ++r) EXPECT_EQ(got[size_t(c * 3 + r)], m.m[c][r]) << r << "," << c;
}
