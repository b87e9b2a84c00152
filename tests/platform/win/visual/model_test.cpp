/*
 * Checks the binary model reader and the model loader against files built in memory by the writer
 * tools. Most tests serialise a writer description and either decode it with wsReadModelFile or
 * bind it into a wsModel, then compare the decoded nodes, meshes, materials, parameters and skins
 * with what was written. Others patch bytes at offsets taken from the writer's layout and expect
 * the file to be refused. The ModelLoad fixture serves files from an in-memory file manager,
 * always providing a texture set at the path that models under props/ use. After each test it
 * frees the model, animation and texture-set registries, so no cached resource carries into the
 * next test.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "platform/win/visual/resources/model.h"
#include "support/memoryfiles.h"
#include "tools/animwriter.h"
#include "tools/bdaewriter.h"
#include "tools/brreswriter.h"

namespace {

// Serialises f and binds the bytes to a new model, which is returned whether or not the bind
// succeeded; the bind error text is copied to *error when a pointer is given.
std::unique_ptr<wsModel> boundModel(const bdaeWriterFile& f, std::string* error = nullptr) {
    auto m = std::make_unique<wsModel>();
    const std::vector<uint8_t> bytes = writeBdaeFile(f);
    std::string e;
    // A non-fatal expectation, because gtest's fatal assertions can only be used in functions
    // returning void; a failed bind marks the test failed but the caller still gets the model.
    EXPECT_TRUE(m->bind(bytes.data(), bytes.size(), &e)) << e;
    if (error) *error = e;
    return m;
}

TEST(ModelFile, RecordSizesAndRoundTrip) {
    bdaeWriterFile f = bdaeCube("Box", "crate.dds");
    f.parameters = {"g_diffuseColor", "g_specularPower"};
    f.materials[0].parameterCount = 2;
    // A second node with translation row (0, 2, 0), bounds -1..-3 to 1..3, sphere radius 4, parent
    // 0, skin 0, flags 1 and mesh list {0}, as the reads below check.
    f.nodes.push_back(bdaeWriterNode{"child", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 2, 0}, {-1, -2, -3}, {1, 2, 3},
                                     {0, 0, 0, 4}, 0, 0, 1, {0}});
    f.skins.push_back(bdaeWriterSkin{{0, 1}, {}});
    f.skins[0].inverseBind.push_back({1, 0, 0, 0, 1, 0, 0, 0, 1, 5, 6, 7});
    f.skins[0].inverseBind.push_back({2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0});
    bdaeWriterLayout layout;
    const std::vector<uint8_t> bytes = writeBdaeFile(f, &layout);
    // The layout gives record sizes by difference: material records start at byte 128, one
    // material takes 424 bytes, each of the two parameters takes 96, and one mesh record takes 48.
    EXPECT_EQ(layout.materials, 128u);
    EXPECT_EQ(layout.parameters - layout.materials, 424u);
    EXPECT_EQ(layout.nodes - layout.parameters, 2 * 96u);
    EXPECT_EQ(layout.lists - layout.meshes, 48u);

    wsModelFileData d;
    std::string error;
    ASSERT_TRUE(wsReadModelFile(bytes.data(), bytes.size(), d, &error)) << error;
    ASSERT_EQ(d.nodes.size(), 2u);
    EXPECT_EQ(d.nodes[1].name, "child");
    EXPECT_EQ(d.nodes[1].parent, 0);
    EXPECT_EQ(d.nodes[1].skin, 0);
    EXPECT_EQ(d.nodes[1].flags, 1);
    EXPECT_EQ(d.nodes[1].local.row[3], elVec3(0, 2, 0));
    EXPECT_EQ(d.nodes[1].boundsMin, elVec3(-1, -2, -3));
    EXPECT_EQ(d.nodes[1].sphereRadius, 4.0f);
    EXPECT_EQ(d.nodes[0].meshes, std::vector<uint16_t>{0});
    EXPECT_EQ(d.materials[0].textures[0], "crate.dds");
    EXPECT_EQ(d.materials[0].parameterCount, 2u);
    EXPECT_EQ(d.parameters[1], "g_specularPower");
    ASSERT_EQ(d.meshes.size(), 1u);
    // A cube is 12 triangles, so 36 indices.
    EXPECT_EQ(d.meshes[0].indexCount, 36u);
    EXPECT_EQ(d.meshes[0].stride, 32);
    // 24 vertices at a 32-byte stride are 24 * 8 four-byte words.
    EXPECT_EQ(d.streamWords[0], 24u * 8);
    EXPECT_TRUE(d.index16);
    // Indices are held as bytes: 36 indices of 2 bytes each are 72 bytes, and with 32-bit indices
    // below they are 144.
    EXPECT_EQ(d.indices.size(), 72u);
    ASSERT_EQ(d.skins.size(), 1u);
    EXPECT_EQ(d.skins[0].boneNodes, (std::vector<int32_t>{0, 1}));
    EXPECT_EQ(d.skins[0].inverseBind[0].row[3], elVec3(5, 6, 7));
    EXPECT_EQ(d.skins[0].inverseBind[1].row[1].y, 2.0f);

    f.index16 = false;
    // Decoding into the already filled d gives 144 bytes rather than 72 + 144, so a read replaces
    // what d held before.
    ASSERT_TRUE(wsReadModelFile(writeBdaeFile(f).data(), writeBdaeFile(f).size(), d, &error)) << error;
    EXPECT_EQ(d.indices.size(), 144u);
}

// Mesh lists of every length around the in-place capacity decode whole and in
// order, and a decoded model copies with its lists intact.
TEST(ModelFile, MeshListsOfAnyLengthKeepTheirOrder) {
    // The lengths straddle kInline so that lists both inside and beyond the in-place capacity are
    // covered, up to 24 entries.
    for (uint32_t length : {0u, 1u, wsMeshList::kInline - 1, wsMeshList::kInline, wsMeshList::kInline + 1, 24u}) {
        SCOPED_TRACE(length);
        bdaeWriterFile f = bdaeCube("box", "");
        // Three meshes, so every index 0..2 in the lists below is valid.
        for (uint32_t i = 1; i < 3; ++i) f.meshes.push_back(f.meshes[0]);
        std::vector<uint16_t> list;
        // The entries cycle 1, 2, 0, 1, 2, 0…, for example i = 1 gives 8 % 3 = 2, so any
        // reordering or dropped entry shows.
        for (uint32_t i = 0; i < length; ++i) list.push_back(uint16_t((i * 7 + 1) % 3));
        f.nodes[0].meshes = list;
        // A second node after the variable-length list; if the first list's length were misread,
        // this node's list {2, 0} would come out wrong.
        f.nodes.push_back(bdaeWriterNode{"after", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {}, {}, {}, 0, -1, 0, {2, 0}});
        wsModelFileData d;
        std::string error;
        ASSERT_TRUE(wsReadModelFile(writeBdaeFile(f).data(), writeBdaeFile(f).size(), d, &error)) << error;
        ASSERT_EQ(d.nodes.size(), 2u);
        // Compared both as a whole and entry by entry, so the size and element access of
        // wsMeshList are checked on their own.
        EXPECT_EQ(std::vector<uint16_t>(d.nodes[0].meshes.begin(), d.nodes[0].meshes.end()), list);
        ASSERT_EQ(d.nodes[0].meshes.size(), size_t(length));
        for (uint32_t i = 0; i < length; ++i) EXPECT_EQ(d.nodes[0].meshes[i], list[i]);
        EXPECT_EQ(d.nodes[1].meshes, (std::vector<uint16_t>{2, 0}));

        // The copy must survive the source being reset, and assigning to a copy of a copy must
        // leave the copy untouched, for lists both in place and beyond kInline.
        const wsModelFileData copy = d;
        d = wsModelFileData();
        EXPECT_EQ(copy.nodes[0].meshes, list);
        wsMeshList reassigned = copy.nodes[0].meshes;
        reassigned = {1};
        EXPECT_EQ(reassigned, (std::vector<uint16_t>{1}));
        EXPECT_EQ(copy.nodes[0].meshes, list) << "the copy kept its own list";
    }
}

TEST(ModelFile, ParameterRecordsKeepTypeAndValueAndCutNamesBounded) {
    bdaeWriterFile f = bdaeCube("box", "");
    // Each record is a name, a type and four float values.
    f.parameters = {{"g_specularPower", 2, {16, 0, 0, 0}}, {"g_diffuseColor", 4, {0.5f, 0.25f, 1, 1}}};
    f.materials[0].parameterCount = 1;
    // The material uses one parameter starting at record 1, so its range holds only
    // "g_diffuseColor".
    f.materials[0].firstParameter = 1;
    bdaeWriterLayout layout;
    std::vector<uint8_t> bytes = writeBdaeFile(f, &layout);
    // The first record's 44-byte name field filled to its end, unterminated.
    std::memset(bytes.data() + layout.parameters, 'x', 44);
    wsModelFileData d;
    std::string error;
    ASSERT_TRUE(wsReadModelFile(bytes.data(), bytes.size(), d, &error)) << error;
    ASSERT_EQ(d.parameterRecords.size(), 2u);
    // The 44-byte field keeps 43 characters and its last byte becomes the terminator.
    EXPECT_EQ(std::string(d.parameterRecords[0].name), std::string(43, 'x')) << "cut and terminated";
    EXPECT_EQ(d.parameters[0], std::string(43, 'x'));
    EXPECT_EQ(d.parameterRecords[0].type, 2);
    EXPECT_EQ(d.parameterRecords[0].value[0], 16.0f);
    EXPECT_STREQ(d.parameterRecords[1].name, "g_diffuseColor");
    EXPECT_EQ(d.parameterRecords[1].type, 4);
    EXPECT_EQ(d.parameterRecords[1].value[1], 0.25f);

    // The model points its material at its range of the records.
    auto m = boundModel(f);
    ASSERT_TRUE(m->finishLoad());
    wsShaderMaterial* material = m->shaderMaterial(0);
    ASSERT_TRUE(material);
    ASSERT_EQ(material->parameterCount, 1u);
    EXPECT_STREQ(material->parameters[0].name, "g_diffuseColor");
    EXPECT_EQ(material->model, m.get());
    EXPECT_EQ(material->type, 1u);
}

// Each mesh format word maps to one declaration for plain meshes and another for skinned ones; 0
// means no declaration, and the material then gets the marker 255 instead of 0.
TEST(ModelFile, DeclarationTable) {
    struct Row {
        uint32_t format, plain, skinned;
    } rows[] = {
        {0x1000, 1, 8},    {0x3000, 2, 9},    {0x80000, 3, 0},   {0x82000, 4, 11},  {0x86000, 5, 12},
        {0x83000, 6, 13},  {0x87000, 7, 14},  {0x7000, 0, 10},   {0x203000, 0, 15}, {0x283000, 0, 16},
        {0x287000, 0, 17}, {0x207000, 0, 18}, {0x2003000, 0, 19}, {0x2007000, 0, 20}, {0x2203000, 0, 21},
        {0x28f000, 0, 22}, {0x2207000, 0, 23}, {0x2083000, 0, 24}, {0x2283000, 0, 25}, {0x8f000, 0, 26},
        {0x9f000, 0, 27},  {0x5000, 0, 0},
    };
    for (const Row& r : rows) {
        for (bool skinned : {false, true}) {
            SCOPED_TRACE(testing::Message() << std::hex << r.format << " skinned " << skinned);
            bdaeWriterFile f = bdaeCube("box", "");
            // The skinned variant ORs 0x10000000 into the same format word.
            f.meshes[0].word = r.format | (skinned ? 0x10000000u : 0);
            auto m = boundModel(f);
            // The result of finishLoad is not checked; only the declaration and the marker are
            // compared.
            m->finishLoad();
            const uint32_t expected = skinned ? r.skinned : r.plain;
            EXPECT_EQ(m->meshDeclaration(0), expected);
            EXPECT_EQ(m->materialMarker(0), expected == 0 ? 255u : 0u);
        }
    }
}

TEST(ModelFile, DamagedFilesAreRefused) {
    bdaeWriterFile cube = bdaeCube("box", "t");
    // A second root node with no skin, so the parent and skin fields of a second record can be
    // damaged.
    cube.nodes.push_back(bdaeWriterNode{"b", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {}, {}, {}, 0, -1, 0, {}});
    bdaeWriterLayout l;
    const std::vector<uint8_t> good = writeBdaeFile(cube, &l);
    // Node records are 156 bytes long, so the second node begins 156 bytes after the first.
    const size_t node1 = l.nodes + 156;
    struct Damage {
        const char* name;
        size_t at;
        uint32_t value;
    } damages[] = {
        {"bad magic", 0, 0x42444146u},
        {"bad version", 4, 35},
        {"no materials", 12, 0},
        {"no nodes", 20, 0},
        {"no meshes", 24, 0},
        {"material count past the end", 12, 1000},
        {"node count overflowing 32 bits", 20, 0x1A41A41Bu},
        {"parameter count past the end", 16, 0x10000000u},
        {"stream past the end", 32, 0x40000000u},
        {"index count past the end", 64, 0x7FFFFFFFu},
        {"node offset past the end", 76, 0xFFFFFFF0u},
        {"mesh material out of range", l.meshes, 0x3005},
        {"mesh stream above 7", l.meshes + 4, 8u << 16 | 32},
        {"mesh vertices past the stream", l.meshes + 12, 25},
        {"mesh indices past the index data", l.meshes + 20, 37},
        {"parent out of range", node1 + 124, 2},
        {"parent below -1", node1 + 124, 0xFFFFFFFEu},
        {"skin out of range", node1 + 140, 0},
        {"mesh list without its end", 88, uint32_t(good.size() - 2)},
        {"mesh list on the file's last byte", 88, uint32_t(good.size() - 1)},
        {"mesh list index out of range", l.lists, 0xFFFF0007u},
        {"material parameters out of range", l.materials + 404, 1},
    };
    for (const Damage& d : damages) {
        std::vector<uint8_t> bytes = good;
        // Writes the 32-bit value little-endian over the four bytes at d.at, one change per copy
        // of the good file.
        for (int i = 0; i < 4; ++i) bytes[d.at + size_t(i)] = uint8_t(d.value >> (8 * i));
        wsModelFileData out;
        EXPECT_FALSE(wsReadModelFile(bytes.data(), bytes.size(), out, nullptr)) << d.name;
    }
    // A parent cycle between the two nodes.
    std::vector<uint8_t> cycle = good;
    // Sets node 0's parent to 1; node "b" already has parent 0, so each node is the other's
    // parent.
    for (int i = 0; i < 4; ++i) cycle[l.nodes + 124 + size_t(i)] = i == 0 ? 1 : 0;
    wsModelFileData out;
    std::string error;
    EXPECT_FALSE(wsReadModelFile(cycle.data(), cycle.size(), out, &error));
    EXPECT_EQ(error, "node parents form a cycle");
    // Unterminated node name.
    std::vector<uint8_t> name = good;
    // Fills the first node's 32-byte name field with no zero byte in it.
    std::memset(name.data() + l.nodes, 'n', 32);
    EXPECT_FALSE(wsReadModelFile(name.data(), name.size(), out, nullptr));
    // Every prefix of the good file, at steps of 13 bytes starting from empty, must be refused.
    for (size_t n = 0; n < good.size(); n += 13) EXPECT_FALSE(wsReadModelFile(good.data(), n, out, nullptr)) << n;
}

// Parent chains of every shape: a chain is refused exactly when following
// parents from some node never reaches a root, wherever the cycle lies and
// whatever reaches it.
TEST(ModelFile, ParentCyclesAreFoundWhereverTheyLie) {
    // In longChain each node's parent is the one before it, with node 0 as the root; in longRing
    // each node's parent is the next one, so 299 points back to 0 and no root exists.
    std::vector<int32_t> longChain(300), longRing(300);
    for (int32_t i = 0; i < 300; ++i) {
        longChain[size_t(i)] = i - 1;
        longRing[size_t(i)] = (i + 1) % 300;
    }
    const struct {
        const char* what;
        std::vector<int32_t> parents;
        bool accepted;
    } cases[] = {
        {"one root", {-1}, true},
        {"own parent", {0}, false},
        {"chain", {-1, 0, 1, 2, 3}, true},
        {"chain listed leaf first", {1, 2, 3, -1}, true},
        {"tree", {-1, 0, 0, 1, 1, 2, 2}, true},
        {"two roots", {-1, -1, 0, 1}, true},
        {"three-node ring", {1, 2, 0}, false},
        {"ring behind a root", {-1, 3, 1, 2}, false},
        {"ring after checked nodes", {2, 2, -1, 4, 3}, false},
        {"tail into a ring", {1, 2, 3, 1}, false},
        {"branch into a checked chain", {-1, 0, 1, 2, 1, 4, 5}, true},
        {"own parent last", {-1, 0, 1, 3}, false},
        {"300-node chain", longChain, true},
        {"300-node ring", longRing, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        bdaeWriterFile f = bdaeCube("n0", "");
        // Node 0 reuses the cube's own node; the others are added with names n1, n2 and so on.
        f.nodes[0].parent = c.parents[0];
        for (size_t i = 1; i < c.parents.size(); ++i) {
            bdaeWriterNode n;
            n.name = "n" + std::to_string(i);
            n.parent = c.parents[i];
            f.nodes.push_back(n);
        }
        const std::vector<uint8_t> bytes = writeBdaeFile(f);
        wsModelFileData out;
        std::string error;
        EXPECT_EQ(wsReadModelFile(bytes.data(), bytes.size(), out, &error), c.accepted) << error;
        if (c.accepted) {
            ASSERT_EQ(out.nodes.size(), c.parents.size());
            // Accepted files keep every parent exactly as written.
            for (size_t i = 0; i < c.parents.size(); ++i) EXPECT_EQ(out.nodes[i].parent, c.parents[i]);
        } else {
            EXPECT_EQ(error, "node parents form a cycle");
        }
    }
}

// Node names fill their 32-byte field up to 31 characters; a field without
// its terminator refuses the file.
TEST(ModelFile, NodeNamesUpToTheirField) {
    // Lengths from empty to 31, the most that fits in the 32-byte field beside its terminator.
    for (size_t length : {size_t(0), size_t(1), size_t(15), size_t(16), size_t(31)}) {
        SCOPED_TRACE(length);
        bdaeWriterFile f = bdaeCube(std::string(length, 'q'), "");
        f.nodes.push_back(bdaeWriterNode{"second", {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}, {}, {}, {}, 0, -1, 0, {0}});
        const std::vector<uint8_t> bytes = writeBdaeFile(f);
        wsModelFileData out;
        std::string error;
        ASSERT_TRUE(wsReadModelFile(bytes.data(), bytes.size(), out, &error)) << error;
        EXPECT_EQ(out.nodes[0].name, std::string(length, 'q'));
        EXPECT_EQ(out.nodes[1].name, "second");
    }
}

// Wherever the terminator lies in the 32-byte field, the name is exactly the
// bytes before it, whatever bytes (0x01, 0x80, 0xFF, a mix) stand before and
// after it.
TEST(ModelFile, NodeNameEndsAtTheFirstZeroWhateverSurroundsIt) {
    bdaeWriterLayout l;
    const std::vector<uint8_t> good = writeBdaeFile(bdaeCube("box", ""), &l);
    // A mix of low, high and top-bit bytes, used by the fourth fill.
    static const uint8_t kMix[] = {0x01, 0x80, 0xFF, 'a', 0x7F, 0x81, 0xFE, 0x10};
    for (int fill = 0; fill < 4; ++fill) {
        for (size_t zeroAt = 0; zeroAt <= 32; ++zeroAt) {
            SCOPED_TRACE(testing::Message() << "fill " << fill << ", zero at " << zeroAt);
            std::vector<uint8_t> bytes = good;
            uint8_t* field = bytes.data() + l.nodes;
            for (size_t i = 0; i < 32; ++i)
                field[i] = i == zeroAt ? 0 : fill == 0 ? 0x01 : fill == 1 ? 0x80 : fill == 2 ? 0xFF : kMix[(i * 3 + zeroAt) % 8];
            // For zeroAt 32 the expected name is left empty because that file must be refused.
            const std::string expected(reinterpret_cast<const char*>(field), zeroAt < 32 ? zeroAt : 0);
            wsModelFileData out;
            std::string error;
            const bool read = wsReadModelFile(bytes.data(), bytes.size(), out, &error);
            if (zeroAt == 32) {
                EXPECT_FALSE(read);
                EXPECT_EQ(error, "unterminated node name");
            } else {
                ASSERT_TRUE(read) << error;
                EXPECT_EQ(out.nodes[0].name, expected);
            }
        }
    }
}

class ModelLoad : public testing::Test {
protected:
    // The set holds two 4x4 solid textures, "crate" at index 0 and "paint" at index 1, at the path
    // that models named props/… look up.
    void SetUp() override {
        brresWriterFile set;
        set.textures.push_back({"crate", 4, 4, 0, ddsSolid(4, 4, 0x808080FF)});
        set.textures.push_back({"paint", 4, 4, 2, ddsSolid(4, 4, 0xFF0000FF)});
        files.add("graphics/props/textures/batchTextures.brres", writeBrresFile(set));
    }
    // Clears the shared registries, since handles acquired by name in one test would otherwise be
    // found again in the next.
    void TearDown() override {
        elResourceRegistry<wsModel>::instance().freeAll(true);
        elResourceRegistry<wsAnimation>::instance().freeAll(true);
        elResourceRegistry<wsTextureSet>::instance().freeAll(true);
    }
    memoryFileManager files;
};

// Names are matched without regard to case: node "Lid" binds channel "lid" and is found as "LID",
// and material texture "Crate.dds" binds the set's "crate".
TEST_F(ModelLoad, TexturesAndChannelsBindByName) {
    bdaeWriterFile f = bdaeCube("Lid", "Crate.dds");
    bdaeWriterMaterial paint;
    paint.name = "paint_FB2";
    paint.textures[0] = "paint.tga";
    f.materials.push_back(paint);
    files.add("graphics/props/box.bdae", writeBdaeFile(f));
    animWriterFile anim;
    anim.lengthSeconds = 1;
    for (const char* name : {"lid", "paint"}) {
        animWriterChannel ch;
        ch.name = name;
        ch.tracks[3].times = {0, 1};
        ch.tracks[3].values = {0, 1};
        anim.channels.push_back(ch);
    }
    files.add("graphics/props/box.anim.bdae", writeAnimFile(anim));

    wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource("props/box"), false);
    ASSERT_TRUE(m.isLoaded());
    EXPECT_FALSE(m->isBusy());
    ASSERT_TRUE(m->textureSet());
    // The one model now counts as a user of the set.
    EXPECT_EQ(m->textureSet()->usedByModel, 1);
    ASSERT_TRUE(m->materialTexture(0, 0));
    EXPECT_STREQ(m->materialTexture(0, 0)->name.c_str(), "crate");
    // "paint.tga" resolves to texture index 1 of the set, "paint".
    EXPECT_EQ(m->materialTexture(1, 0), m->textureSet()->getTexture(1));
    EXPECT_EQ(m->nodeChannel(0), 0);
    EXPECT_EQ(m->materialChannel(1), 1) << "\"paint_FB2\" binds channel \"paint\"";
    // The cube's own material has no channel of its name, so it gets -1.
    EXPECT_EQ(m->materialChannel(0), -1);
    elVec3 t, a, b;
    EXPECT_TRUE(m->findNodeBounds("LID", t, a, b));
    EXPECT_FALSE(m->findNodeBounds("base", t, a, b));
}

TEST_F(ModelLoad, TextureSetPathOfANameWithoutDirectory) {
    // A name without "/" has an empty directory, which leaves the two slashes next to each other.
    EXPECT_EQ(wsModel::textureSetPath("crate"), "graphics//textures/batchTextures.brres");
    EXPECT_EQ(wsModel::textureSetPath("props/big/crate"), "graphics/props/big/textures/batchTextures.brres");
}

// An empty index list passes bind but fails finishLoad; through the registry, the handle exists,
// is not loaded and is not left busy.
TEST_F(ModelLoad, IndexCountZeroBindsButFails) {
    bdaeWriterFile f = bdaeCube("box", "");
    f.indices.clear();
    f.meshes[0].indexCount = 0;
    wsModel m;
    const std::vector<uint8_t> bytes = writeBdaeFile(f);
    EXPECT_TRUE(m.bind(bytes.data(), bytes.size()));
    EXPECT_FALSE(m.finishLoad());
    files.add("graphics/props/empty.bdae", bytes);
    wsModelHandle h = elResourceRegistry<wsModel>::instance().acquire(elModelResource("props/empty"), false);
    ASSERT_TRUE(h);
    EXPECT_FALSE(h.isLoaded());
    EXPECT_FALSE(h->isBusy());
}

TEST_F(ModelLoad, UnsafeNamesAreRefused) {
    files.add("graphics/props/box.bdae", writeBdaeFile(bdaeCube("box", "")));
    // A parent step, a leading slash, a colon prefix or a control byte each make the load fail,
    // while the same file under the plain name loads.
    for (const char* name : {"../props/box", "/props/box", "props/../props/box", "raw:props/box", "props/box\x01"}) {
        SCOPED_TRACE(name);
        elSSP<wsModel> m = wsModel::create(elModelResource(name), false);
        EXPECT_FALSE(m->isLoaded());
    }
    EXPECT_TRUE(wsModel::create(elModelResource("props/box"), false)->isLoaded());
}

TEST_F(ModelLoad, SetMaterialValue) {
    bdaeWriterFile f = bdaeCube("box", "");
    // Materials 1 to 4 follow the cube's own material 0, each with all sampler values set to 7 so
    // any change shows.
    for (const char* name : {"a_b", "a_b_FB1", "a_c", "A_B_fb"}) {
        bdaeWriterMaterial m;
        m.name = name;
        for (float& v : m.samplerValues) v = 7;
        f.materials.push_back(m);
    }
    auto m = boundModel(f);
    // "a:b" matches "a_b" and "a_b_FB1" but neither "a_c" nor "A_B_fb"; entries 0 and 3 become -2,
    // the value negated, while entry 4 keeps 7.
    m->setMaterialValue("a:b", 2);
    m->setMaterialValue("%s%s%n", 1);  // a name, never a format
    const float* ab = m->samplerValues(1);
    EXPECT_EQ(ab[0], -2);
    EXPECT_EQ(ab[3], -2);
    EXPECT_EQ(ab[4], 7);
    EXPECT_EQ(m->samplerValues(2)[0], -2);
    EXPECT_EQ(m->samplerValues(3)[0], 7);
    EXPECT_EQ(m->samplerValues(4)[0], 7) << "\"_fb\" is not \"_FB\"";
}

// Loads one after another of files larger and smaller than the one before:
// each model holds its own file's nodes, matrices and vertices and nothing of
// an earlier, larger file.
TEST_F(ModelLoad, LoadsOfDifferentSizesKeepOnlyTheirOwnBytes) {
    // Builds a chain where node i's parent is i - 1 and local[9], read back as the x of row 3, is
    // x + i, so every node of every file has a distinct, checkable value.
    auto model = [](uint32_t nodes, float x) {
        bdaeWriterFile f = bdaeCube("root", "");
        f.nodes[0].local[9] = x;
        for (uint32_t i = 1; i < nodes; ++i) {
            bdaeWriterNode n;
            n.name = "node" + std::to_string(i);
            n.parent = int32_t(i - 1);
            n.local[9] = x + float(i);
            f.nodes.push_back(n);
        }
        return writeBdaeFile(f);
    };
    const struct {
        const char* name;
        uint32_t nodes;
        float x;
    } loads[] = {{"props/big", 120, 5}, {"props/small", 2, -3}, {"props/mid", 40, 11}, {"props/big2", 130, 2}};
    for (const auto& l : loads) files.add(std::string("graphics/") + l.name + ".bdae", model(l.nodes, l.x));
    for (const auto& l : loads) {
        SCOPED_TRACE(l.name);
        elSSP<wsModel> m = wsModel::create(elModelResource(l.name), false);
        ASSERT_TRUE(m->isLoaded());
        ASSERT_EQ(m->nodeCount(), l.nodes);
        EXPECT_EQ(m->file().nodes[0].name, "root");
        EXPECT_EQ(m->file().nodes.back().name, l.nodes > 1 ? "node" + std::to_string(l.nodes - 1) : "root");
        for (uint32_t i = 0; i < l.nodes; ++i) EXPECT_EQ(m->file().nodes[i].local.row[3].x, l.x + float(i));
        // Loading the small file inside each turn checks that it still has two nodes after each
        // larger file.
        const elSSP<wsModel> again = wsModel::create(elModelResource("props/small"), false);
        EXPECT_EQ(again->nodeCount(), 2u);
    }
}

TEST_F(ModelLoad, TextMeshWinsOverTheModelFile) {
    files.add("graphics/props/box.bdae", writeBdaeFile(bdaeCube("box", "")));
    // A text mesh of one four-corner face with x from 1 to 2 and a texture path with a directory.
    files.add("graphics/props/box.x",
              "xof 0303txt 0032\n"
              "Mesh cube {\n 4;\n 1.0;0.0;0.0;,\n 2.0;0.0;0.0;,\n 2.0;1.0;0.0;,\n 1.0;1.0;0.0;;\n"
              " 1;\n 4;0,1,2,3;;\n"
              " MeshMaterialList { 1; 1; 0;;\n  Material red { 1.0;0.0;0.0;1.0;; 5.0; 0.0;0.0;0.0;; 0.0;0.0;0.0;;\n"
              "   TextureFilename { \"maps\\\\Crate.dds\"; } } }\n}\n");
    wsModelHandle m = elResourceRegistry<wsModel>::instance().acquire(elModelResource("props/box"), false);
    ASSERT_TRUE(m.isLoaded());
    // With both files present the text mesh is the one loaded.
    EXPECT_TRUE(m->isX());
    ASSERT_EQ(m->nodeCount(), 1u);
    EXPECT_EQ(m->file().indexCount, 6u) << "a four-corner face fans into two triangles";
    float x0;
    std::memcpy(&x0, m->file().streams[0].data(), 4);
    EXPECT_EQ(x0, -1.0f) << "x is negated";
    EXPECT_EQ(m->file().materials[0].cullMode, 1u);
    // The directory and extension are dropped from the texture name, but its case is kept in the
    // file record.
    EXPECT_EQ(m->file().materials[0].textures[0], "Crate");
    ASSERT_TRUE(m->materialTexture(0, 0));
    // The face spans x from 1 to 2, so the bounds are 1 wide.
    EXPECT_FLOAT_EQ(m->file().boundsSize.x, 1.0f);
}

}  // namespace
