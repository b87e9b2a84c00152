/*
 * Checks the scene file reader against files made by the kvsc writer: a round trip of every
 * property kind, the header layout, refusal of every fault the writer can inject, offsets stored
 * as floats, and the text form of a scene. A file parses into elSceneFileContents, whose entities
 * give type, name and transform. propertiesOf then fills a reused elScenePropertyList for one
 * entity. On any refusal the reader must leave the contents empty and an error set, even when the
 * same contents held a good scene before.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "engine/scene/scenefile.h"
#include "scenefixture.h"

namespace {

// An entity of each interesting shape: a full transform with all four
// property kinds, a nameless one, and one with no properties.
kvscScene richScene() {
    kvscScene s;
    // Look and Colour are both kind 3, one with three values and one with four, so vec3At and
    // vec4At read the same kind.
    kvscEntity a = sceneEntity("FixedCamera", "cam01",
                               {kvscProperty::makeNumber("Fov", 62.5f), kvscProperty::makeText("Target", "car_0"),
                                kvscProperty::makeValues("Look", {0.25f, -1.0f, 3.5f}),
                                kvscProperty::makeWord("Flags", 0xA5A5F00Du),
                                kvscProperty::makeValues("Colour", {1.0f, 0.5f, 0.25f, 0.125f})});
    a.transform = elMatrix43(elVec3(0, 0, -1), elVec3(0, 1, 0), elVec3(1, 0, 0), elVec3(10.5f, -2.0f, 300.25f));
    s.entities.push_back(a);
    kvscEntity b = sceneEntity("Prop", "", {kvscProperty::makeText("Model", "props/cone")});
    // With hasName false no name is stored, yet the reader still hands out an empty string for it,
    // as checked below.
    b.hasName = false;
    s.entities.push_back(b);
    s.entities.push_back(sceneEntity("StartPoint", "start"));
    return s;
}

TEST(SceneFile, WriterRoundTripKeepsTransformsKindsAndValues) {
    const std::vector<uint8_t> bytes = writeKvsc(richScene());
    elSceneFileContents c;
    std::string error;
    ASSERT_TRUE(parseSceneFile(bytes.data(), bytes.size(), c, &error)) << error;
    ASSERT_EQ(c.entities.size(), 3u);

    const elSceneFileEntity& a = c.entities[0];
    EXPECT_STREQ(a.typeName, "FixedCamera");
    EXPECT_STREQ(a.name, "cam01");
    EXPECT_EQ(a.transform.row[0], elVec3(0, 0, -1));
    EXPECT_EQ(a.transform.row[1], elVec3(0, 1, 0));
    EXPECT_EQ(a.transform.row[2], elVec3(1, 0, 0));
    EXPECT_EQ(a.transform.row[3], elVec3(10.5f, -2.0f, 300.25f));

    elScenePropertyList list;
    c.propertiesOf(0, list);
    ASSERT_EQ(list.size(), 5);
    // 1 is a number, 2 text, 3 values and 4 a word, in the order the properties were written.
    const int32_t kinds[] = {1, 2, 3, 4, 3};
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(list[i].kind, kinds[i]) << i;
    EXPECT_STREQ(list[0].key, "Fov");
    EXPECT_EQ(list.floatAt(0), 62.5f);
    EXPECT_STREQ(list.textAt(1), "car_0");
    EXPECT_EQ(list.vec3At(2), elVec3(0.25f, -1.0f, 3.5f));
    EXPECT_EQ(list.wordAt(3), 0xA5A5F00Du);
    const elVec4 colour = list.vec4At(4);
    EXPECT_EQ(colour.x, 1.0f);
    EXPECT_EQ(colour.w, 0.125f);

    EXPECT_STREQ(c.entities[1].name, "");
    c.propertiesOf(1, list);
    ASSERT_EQ(list.size(), 1);
    EXPECT_STREQ(list.textAt(0), "props/cone");

    c.propertiesOf(2, list);
    // An entity with no properties gives an empty list, and findProperty returns -1 on it even for
    // the empty key.
    EXPECT_EQ(list.size(), 0);
    EXPECT_EQ(list.findProperty("Fov"), -1);
    EXPECT_EQ(list.findProperty(""), -1);
}

TEST(SceneFile, HeaderBytesAreTheDocumentedLayout) {
    const std::vector<uint8_t> bytes = writeKvsc(richScene());
    ASSERT_GE(bytes.size(), 32u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "CSVK");
    // Byte 4 must be 1, and bytes 24 to 27 hold the size of everything after the 32-byte header.
    EXPECT_EQ(bytes[4], 1);
    uint32_t dataSize;
    std::memcpy(&dataSize, &bytes[24], 4);
    EXPECT_EQ(dataSize + 32u, bytes.size());
}

// Every damage the writer can do must be refused as a whole.
TEST(SceneFile, EveryMalformedModeIsRefused) {
    // Each fault gets fresh contents; a refused file must leave no entities behind and must name
    // its error.
    for (kvscFault fault : allKvscFaults()) {
        const std::vector<uint8_t> bytes = writeKvsc(richScene(), fault);
        elSceneFileContents c;
        std::string error;
        EXPECT_FALSE(parseSceneFile(bytes.data(), bytes.size(), c, &error)) << kvscFaultName(fault);
        EXPECT_FALSE(error.empty()) << kvscFaultName(fault);
        EXPECT_TRUE(c.entities.empty()) << kvscFaultName(fault);
    }
}

// Offsets stored as floats are rounded by adding 0.5: 12.0 and 11.6 both name
// offset 12 (kept as is: files were written with such offsets).
// The last text of an area losing its end while every text before it keeps
// its own: the file is refused, whichever area it is.
TEST(SceneFile, LastTextOfAnAreaWithoutItsEndIsRefused) {
    kvscScene s;
    s.entities = {sceneEntity("Prop", "first", {kvscProperty::makeText("Model", "props/cone")}),
                  sceneEntity("Gate", "second", {kvscProperty::makeNumber("Width", 4)})};
    const std::vector<uint8_t> good = writeKvsc(s);
    elSceneFileContents c;
    std::string error;
    ASSERT_TRUE(parseSceneFile(good.data(), good.size(), c, &error)) << error;
    // Areas are found from the good file's header: type names run from the header end to the
    // string area, and strings fill the string area.
    const elSceneFileHeader h = decodeSceneHeader(good.data());
    struct Area {
        const char* name;
        size_t begin, end;
    } areas[] = {{"type names", kSceneHeaderSize, kSceneHeaderSize + h.stringAreaOffset},
                 {"strings", kSceneHeaderSize + h.stringAreaOffset,
                  kSceneHeaderSize + h.stringAreaOffset + h.stringAreaSize}};
    for (const Area& a : areas) {
        SCOPED_TRACE(a.name);
        // From the start of the area's last text to the area's end, no NUL.
        size_t last = a.end;
        while (last > a.begin && good[last - 1] == 0) --last;
        while (last > a.begin && good[last - 1] != 0) --last;
        // last above begin means an earlier text ends before this one and keeps its own NUL.
        ASSERT_GT(last, a.begin) << "the area holds more than one text";
        std::vector<uint8_t> bad = good;
        // Only NULs are replaced, so each text keeps its length and offset; the last one simply
        // runs on to the area's end.
        for (size_t i = last; i < a.end; ++i)
            if (bad[i] == 0) bad[i] = 'x';
        EXPECT_FALSE(parseSceneFile(bad.data(), bad.size(), c, &error));
        // c still holds the two entities of the good parse, so this checks that a refusal clears
        // them.
        EXPECT_TRUE(c.entities.empty());
    }
}

TEST(SceneFile, FloatOffsetsRoundByAddingAHalf) {
    kvscScene s;
    s.entities.push_back(sceneEntity("T", "abcdefghijk", {kvscProperty::makeText("K", "target")}));
    std::vector<uint8_t> bytes = writeKvsc(s);
    // String area: "abcdefghijk\0" (0..11), "K\0" (12..13), "target\0" (14..).
    uint32_t stringAreaOffset, stringAreaSize, areaA, areaB;
    // Header words at bytes 8, 12, 16 and 20 give the string area's offset and size and the sizes
    // of the two areas after it.
    std::memcpy(&stringAreaOffset, &bytes[8], 4);
    std::memcpy(&stringAreaSize, &bytes[12], 4);
    std::memcpy(&areaA, &bytes[16], 4);
    std::memcpy(&areaB, &bytes[20], 4);
    // valueWordAt is the stored value of the entity's one text property, the float that names its
    // offset in the string area.
    const size_t valueWordAt = 32 + stringAreaOffset + stringAreaSize + areaA + areaB + 60 + 4;
    const struct {
        float stored;
        const char* expected;
    } cases[] = {{12.0f, "K"}, {11.6f, "K"}, {12.49f, "K"}, {13.5f, "target"}, {0.2f, "abcdefghijk"}};
    for (const auto& tc : cases) {
        std::memcpy(&bytes[valueWordAt], &tc.stored, 4);
        elSceneFileContents c;
        ASSERT_TRUE(parseSceneFile(bytes.data(), bytes.size(), c, nullptr)) << tc.stored;
        elScenePropertyList list;
        c.propertiesOf(0, list);
        EXPECT_STREQ(list.textAt(0), tc.expected) << tc.stored;
    }
    // Offsets that are no offset at all are refused.
    for (float bad : {-3.0f, NAN, INFINITY, 1e9f}) {
        std::memcpy(&bytes[valueWordAt], &bad, 4);
        elSceneFileContents c;
        EXPECT_FALSE(parseSceneFile(bytes.data(), bytes.size(), c, nullptr)) << bad;
    }
}

TEST(SceneFile, TextFormParsesAndReportsTheFaultyLine) {
    kvscScene s;
    std::string error;
    // Text after the key is kept whole, so "Target the car" stores "the car", and word also
    // accepts hex.
    ASSERT_TRUE(parseKvscText("# a camera\n"
                              "entity FixedCamera cam1\n"
                              "  position 1 2 3\n"
                              "  yaw 90\n"
                              "  number Fov 60\n"
                              "  text Target the car\n"
                              "  vector Look 0 0 1\n"
                              "  word Mask 0x10\n"
                              "end\n"
                              "entity Prop\nend\n",
                              s, &error))
        << error;
    ASSERT_EQ(s.entities.size(), 2u);
    EXPECT_EQ(s.entities[0].transform.row[3], elVec3(1, 2, 3));
    // yaw 90 turns the first row to point along -z.
    EXPECT_NEAR(s.entities[0].transform.row[0].z, -1.0f, 1e-6f);
    EXPECT_EQ(s.entities[0].properties[1].text, "the car");
    EXPECT_EQ(s.entities[0].properties[3].word, 0x10u);
    // An entity line with only a type leaves that entity nameless.
    EXPECT_FALSE(s.entities[1].hasName);

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"entity A\nposition 1 2\nend\n", "line 2: position needs three numbers"},
        {"number X 1\n", "line 1: 'number' outside an entity"},
        {"entity A\n", "line 1: entity without end"},
        {"entity A\nvector V\nend\n", "line 2: vector needs one to four numbers"},
        {"entity A\nword W -1x\nend\n", "line 2: word is not a 32-bit unsigned number"},
        {"entity A\nbogus\nend\n", "line 2: unknown keyword 'bogus'"},
    };
    for (const auto& tc : bad) {
        // s is reused after the good parse, so only the result and the error text are checked
        // here.
        EXPECT_FALSE(parseKvscText(tc.text, s, &error)) << tc.text;
        EXPECT_EQ(error, tc.error);
    }
}

}  // namespace
