/*
 * Checks the text reader for .x meshes: one test reads a mesh with its normal, texture-coordinate
 * and material blocks inside a frame, and one checks that malformed files are refused. Faces come
 * back split into triangles, with one material index per triangle.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/gpu/xmeshreader.h"

namespace {

// Passes the string's bytes without copying them; the error out-parameter may be left null.
bool read(const std::string& text, hostgpu::XMesh& mesh, std::string* error = nullptr) {
    return hostgpu::readXMesh(reinterpret_cast<const uint8_t*>(text.data()), text.size(), mesh, error);
}

// Only the "txt" format word is expected to load; the "bin" and "tzip" headers below are refused.
const char* kHeader = "xof 0303txt 0032\n";

TEST(XMeshReader, ReadsAMeshInsideAFrameWithItsBlocks) {
    const std::string text = std::string(kHeader) +
        "Frame Root { FrameTransformMatrix { 1,0,0,0, 0,1,0,0, 0,0,1,0, 0,0,0,1;; }\n"
        " Mesh m { 5; 0;0;0;, 1;0;0;, 1;1;0;, 0;1;0;, 0;0;1;;\n"
        "  2; 4;0,1,2,3;, 3;0,1,4;;\n"
        "  MeshNormals { 5; 0;0;1;, 0;0;1;, 0;0;1;, 0;0;1;, 0;1;0;; 2; 4;0,1,2,3;, 3;0,1,4;; }\n"
        "  MeshTextureCoords { 5; 0;0;, 1;0;, 1;1;, 0;1;, 0.5;0.5;; }\n"
        "  MeshMaterialList { 2; 2; 1, 0;;\n"
        "   Material A { 1;0;0;1;; 8; 0;0;0;; 0;0;0;; TextureFilename { \"dir/a.dds\"; } }\n"
        "   Material B { 0;1;0;0.5;; 8; 0;0;0;; 0;0;0;; } } } }\n";
    hostgpu::XMesh mesh;
    std::string error;
    ASSERT_TRUE(read(text, mesh, &error)) << error;
    EXPECT_EQ(mesh.vertexCount(), 5u);
    // The quad 0,1,2,3 becomes the fan 0,1,2 and 0,2,3, and the triangle 0,1,4 is kept, giving
    // nine indices.
    EXPECT_EQ(mesh.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 1, 4}));
    // The face list "2; 1, 0" gives face 0 material 1 and face 1 material 0, so both triangles of
    // the quad carry 1.
    EXPECT_EQ(mesh.triangleMaterials, (std::vector<uint32_t>{1, 1, 0}));
    ASSERT_EQ(mesh.materials.size(), 2u);
    EXPECT_EQ(mesh.materials[0].name, "A");
    EXPECT_EQ(mesh.materials[0].textureFile, "dir/a.dds");
    EXPECT_EQ(mesh.materials[1].colour[3], 0.5f);
    // Normals are three floats per vertex, so index 13 is the y of vertex 4, whose normal is
    // 0,1,0.
    EXPECT_EQ(mesh.normals[4 * 3 + 1], 1.0f);
    // Texture coordinates are two floats per vertex, so index 8 is the u of vertex 4.
    EXPECT_EQ(mesh.uvs[4 * 2], 0.5f);
}

TEST(XMeshReader, RefusesBadFiles) {
    const char* cases[] = {
        "xof 0303bin 0032\n",
        "xof 0303tzip0032\n",
        "not a mesh file at all",
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,3;; }",   // index out of range
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 2;0,1;; }",     // face of two corners
        "xof 0303txt 0032\nMesh { 99999999; 0;0;0;; 1; 3;0,1,2;; }",            // count past the file
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;;",     // unterminated
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;0;0;, 0;1;0;; 1; 3;0,1,2;; MeshMaterialList { 1; 1; 4;; } }",
        "xof 0303txt 0032\nFrame f { }",                                        // no mesh
        "xof 0303txt 0032\nMesh { 3; 0;0;0;, 1;nan;0;, 0;1;0;; 1; 3;0,1,2;; }",  // not a number
    };
    // For every refused file, an error must be written and no triangles kept.
    for (const char* c : cases) {
        hostgpu::XMesh mesh;
        std::string error;
        EXPECT_FALSE(read(c, mesh, &error)) << c;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(mesh.indices.empty());
    }
}

}  // namespace
