// The vehicle test's node callback: which nodes it hides, its fades, and
// models of different node counts one after another.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/dev/viewercarnode.h"

namespace {

// Each record's name points into `names`, so a Model must stay alive and unchanged while a node
// bound to it is used. Indices are simply 0..n-1.
struct Model {
    std::vector<std::string> names;
    std::vector<elModelNodeRecord> records;
    std::vector<int32_t> indices;
    explicit Model(std::vector<std::string> n) : names(std::move(n)) {
        for (size_t i = 0; i < names.size(); ++i) {
            elModelNodeRecord r;
            r.name = names[i].c_str();
            records.push_back(r);
            indices.push_back(static_cast<int32_t>(i));
        }
    }
    void bind(gaViewerCarNode& node) {
        node.bindNodes(records.data(), indices.data(), nullptr, static_cast<uint32_t>(records.size()), nullptr);
    }
};

// The buffer is prefilled with 0xAB so bytes the node does not write stay recognisable; each
// written byte is that node's alpha.
std::vector<uint8_t> draw(gaViewerCarNode& node, size_t count) {
    std::vector<uint8_t> bytes(count, 0xAB);
    node.updateNodes(0, nullptr, bytes.data(), static_cast<uint32_t>(count));
    return bytes;
}

// "Spoiler" and "HOOD" match whatever their case, so nodes 1 and 3 are hidden (0). Their "2"
// alternatives and all other nodes stay at 255.
TEST(ViewerCarNode, HidesOneOfEachPairOfAlternativeParts) {
    gaViewerCarNode node(nullptr);
    Model car({"body", "Spoiler", "spoiler2", "HOOD", "hood2", "hat", "pipes2"});
    car.bind(node);
    EXPECT_EQ(node.spoilerNode, 1);
    EXPECT_EQ(node.hoodNode, 3);
    EXPECT_EQ(draw(node, 7), (std::vector<uint8_t>{255, 0, 255, 0, 255, 255, 255}));

    // Two nodes named "hood": both hidden.
    gaViewerCarNode twin(nullptr);
    Model twoHoods({"hood", "body", "hood"});
    twoHoods.bind(twin);
    EXPECT_EQ(draw(twin, 3), (std::vector<uint8_t>{0, 255, 0}));
}

// Binding again resets the choice, so a model with no hood gives hoodNode -1 instead of keeping 5.
TEST(ViewerCarNode, EachBindingChoosesAfresh) {
    gaViewerCarNode node(nullptr);
    Model first({"a", "b", "c", "d", "e", "hood"});
    first.bind(node);
    EXPECT_EQ(node.hoodNode, 5);
    // A smaller model without a hood: nothing hidden, nothing written past it.
    Model second({"x", "y"});
    second.bind(node);
    EXPECT_EQ(node.hoodNode, -1);
    EXPECT_EQ(draw(node, 2), (std::vector<uint8_t>{255, 255}));
    // Bytes beyond the bound nodes are left alone.
    EXPECT_EQ(draw(node, 4), (std::vector<uint8_t>{255, 255, 0xAB, 0xAB}));
}

// Fifty calls still leave the node fading out. The 51st writes zero alpha and sets kStill, and 51
// calls of fading in end at kStill with every alpha back at 255.
TEST(ViewerCarNode, AFullFadeTakes51Calls) {
    gaViewerCarNode node(nullptr);
    Model car({"body", "wheel"});
    car.bind(node);
    node.fadeState = gaViewerCarNode::kFadingOut;
    for (int i = 0; i < 50; ++i) draw(node, 2);
    EXPECT_EQ(node.fadeState, gaViewerCarNode::kFadingOut);
    EXPECT_EQ(draw(node, 2), (std::vector<uint8_t>{0, 0}));
    EXPECT_EQ(node.fadeState, gaViewerCarNode::kStill);
    node.fadeState = gaViewerCarNode::kFadingIn;
    for (int i = 0; i < 51; ++i) draw(node, 2);
    EXPECT_EQ(node.fadeState, gaViewerCarNode::kStill);
    EXPECT_EQ(node.nodeAlpha, (std::vector<int32_t>{255, 255}));
}

// With no nodes, updateNodes with a null buffer and count 0 still ends either fade at once.
TEST(ViewerCarNode, AModelWithoutNodesEndsItsFade) {
    gaViewerCarNode node(nullptr);
    Model empty({});
    empty.bind(node);
    for (int32_t state : {gaViewerCarNode::kFadingOut, gaViewerCarNode::kFadingIn}) {
        node.fadeState = state;
        node.updateNodes(0, nullptr, nullptr, 0);
        EXPECT_EQ(node.fadeState, gaViewerCarNode::kStill);
    }
}

}  // namespace
