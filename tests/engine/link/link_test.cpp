// Links, the link manager's lists, the tokeniser, parameter writes and the
// engine listener.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/link/debugtext.h"
#include "engine/link/linktokens.h"
#include "engine/visual/visual3d.h"
#include "linkfixture.h"

namespace {

// Pairs an input line with the tokens it is expected to split into.
struct Tokens {
    const char* line;
    std::vector<std::string> tokens;
};

// Calls next until it returns false, collecting each token, empty ones included.
std::vector<std::string> split(const char* line) {
    elLinkTokenReader reader(line);
    std::vector<std::string> out;
    std::string t;
    while (reader.next(t)) out.push_back(t);
    return out;
}

// Only spaces end a token, so tabs, CR/LF and commas stay inside it. An empty line yields no
// tokens, while a line of only commas yields a single empty token.
TEST(LinkTokens, TheOneRuleSplitsLines) {
    const Tokens cases[] = {
        {"", {}},
        {"GET", {"GET"}},
        {"GET a b", {"GET", "a", "b"}},
        {"1, 2, 3", {"1,", "2,", "3"}},
        // A trailing separator is an empty token; only spaces end a token.
        {"SET a ", {"SET", "a", ""}},
        {"a,,, ", {"a,,,", ""}},
        {",,,", {""}},
        {"a\tb c", {"a\tb", "c"}},
        {"  x\r\n y", {"x\r\n", "y"}},
    };
    for (const Tokens& c : cases) EXPECT_EQ(split(c.line), c.tokens) << c.line;
}

// The command word is cut to 63 characters and a token to 255. The next token read after a cut one
// is "next", not the leftover 't' characters.
TEST(LinkTokens, CommandWordsAndTokensAreCut) {
    const std::string longWord(70, 'C'), longToken(300, 't');
    const std::string line = longWord + " " + longToken + " next";
    elLinkTokenReader reader(line.c_str());
    std::string t;
    ASSERT_TRUE(reader.command(t));
    EXPECT_EQ(t, std::string(63, 'C'));
    ASSERT_TRUE(reader.next(t));
    EXPECT_EQ(t, std::string(255, 't'));
    // The rest of a cut token is dropped, not read as the next one.
    ASSERT_TRUE(reader.next(t));
    EXPECT_EQ(t, "next");
    EXPECT_FALSE(reader.next(t));
}

// Both readers take the number at the start of the token and read 0 when there is none. An integer
// outside int32 saturates to INT32_MAX or INT32_MIN, while the float reads ±1e11.
TEST(LinkTokens, NumbersReadFromTheStartOfTheirToken) {
    const struct {
        const char* token;
        int32_t i;
        float f;
    } cases[] = {
        {"12abc", 12, 12.0f}, {"abc", 0, 0.0f},          {"-3.5x", -3, -3.5f},      {"", 0, 0.0f},
        {"1,", 1, 1.0f},      {"99999999999", INT32_MAX, 1e11f}, {"-99999999999", INT32_MIN, -1e11f},
        {"+7", 7, 7.0f},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(elLinkTokenInt(c.token), c.i) << c.token;
        EXPECT_FLOAT_EQ(elLinkTokenFloat(c.token), c.f) << c.token;
    }
}

// Floats print with two decimals; 1.005f is stored just below 1.005, so it prints "1.00". A vector
// of 1e30 values is cut to 63 characters.
TEST(LinkDebugText, FloatAndVectorTexts) {
    EXPECT_EQ(floatToText(1.005f), "1.00");
    EXPECT_EQ(floatToText(-2.5f), "-2.50");
    EXPECT_EQ(vec3ToText(elVec3(0, 2, -7)), "(0.00, 2.00, -7.00)");
    EXPECT_EQ(vec3ToText(elVec3(1e30f, 1e30f, 0)).size(), 63u) << "cut to the 64-character buffer";
}

// A link that counts its hierarchy changes and has one parameter of each type.
class CountingLink : public elLink {
public:
    // Registers one parameter of each type in this order, so their indices run from 0 (b) to 8
    // (s). A second parameter is also named "f", and a last one has an unknown type and no
    // storage.
    explicit CountingLink(const char* n) : elLink(n) {
        addParam(&b, elLinkParamType::Bool, "b", 0);
        addParam(&f, elLinkParamType::Float, "f", 0);
        addParam(&i, elLinkParamType::Int, "i", 0);
        addParam(&e, elLinkParamType::Enum, "e", 0);
        addParam(&v2, elLinkParamType::Vec2, "v2", 0);
        addParam(&v3, elLinkParamType::Vec3, "v3", 0);
        addParam(&c, elLinkParamType::Colour, "c", 0);
        addParam(&m, elLinkParamType::Matrix, "m", 0);
        addParam(&s, elLinkParamType::String, "s", 0);
        addParam(&f2, elLinkParamType::Float, "f", 0);
        addParam(nullptr, static_cast<elLinkParamType>(42), "odd", 0);
    }
    void onHierarchyChanged() override { ++hierarchyChanges; }
    void onParamChanged(const elLinkParam& p) override { changed.push_back(p.name); }
    int hierarchyChanges = 0;
    std::vector<std::string> changed;
    bool b = false;
    float f = 0, f2 = 0;
    int32_t i = 0, e = 0;
    elVec2 v2;
    elVec3 v3;
    elVec4 c;
    elMatrix43 m;
    std::string s;
};

using LinkTree = LinkFixture;

// When "b" is created, only the first orphan waiting for "b" is adopted; the second keeps its
// pending name. The manager holds all three links.
TEST_F(LinkTree, ACreatedLinkAdoptsTheFirstOrphanWaitingForItsName) {
    elSSP<CountingLink> a(new CountingLink("a")), c(new CountingLink("c"));
    a->pendingParent = "b";
    c->pendingParent = "b";
    elSSP<CountingLink> b(new CountingLink("b"));
    EXPECT_EQ(a->parent, b.get());
    EXPECT_TRUE(a->pendingParent.empty());
    EXPECT_EQ(c->parent, nullptr) << "a second orphan keeps waiting";
    EXPECT_EQ(c->pendingParent, "b");
    EXPECT_EQ(b->children, (std::vector<elLink*>{a.get()}));
    EXPECT_EQ(links().links.size(), 3u);
    EXPECT_EQ(links().findLink("c"), c.get());
    EXPECT_EQ(links().findLink("C"), nullptr) << "names are case-sensitive";
}

// setParent(nullptr) on a root clears any pending parent name and still counts as one hierarchy
// change. Each later move counts too, giving 3, and leaves the old parent without the child.
TEST_F(LinkTree, ParentsMoveAndNullOnlyClearsOnARoot) {
    elSSP<CountingLink> a(new CountingLink("a")), b(new CountingLink("b")), child(new CountingLink("child"));
    child->pendingParent = "later";
    child->setParent(nullptr);
    EXPECT_TRUE(child->pendingParent.empty());
    EXPECT_EQ(child->hierarchyChanges, 1);
    EXPECT_EQ(child->parent, nullptr);

    child->setParent(a.get());
    child->setParent(b.get());
    EXPECT_TRUE(a->children.empty());
    EXPECT_EQ(b->children, (std::vector<elLink*>{child.get()}));
    EXPECT_EQ(child->parent, b.get());
    EXPECT_EQ(child->hierarchyChanges, 3);

    // A parent below the link would close a loop: the link becomes a root.
    b->setParent(child.get());
    EXPECT_EQ(b->parent, nullptr);
    EXPECT_TRUE(child->children.empty());
}

// Removing middle from the manager takes it out of root's children and clears leaf's parent. That
// clearing counts as leaf's second change; its first was the setParent call.
TEST_F(LinkTree, ALinkThatGoesLeavesNoPointerBehind) {
    elSSP<CountingLink> root(new CountingLink("root")), leaf(new CountingLink("leaf"));
    {
        elSSP<CountingLink> middle(new CountingLink("middle"));
        middle->setParent(root.get());
        leaf->setParent(middle.get());
        links().removeLink(middle.get());
    }
    EXPECT_TRUE(root->children.empty());
    EXPECT_EQ(leaf->parent, nullptr);
    EXPECT_EQ(leaf->hierarchyChanges, 2);
}

// An unknown name returns false and still sets the group to "General". Asking for parameter index
// 1 gives null.
TEST_F(LinkTree, ParamGroupsAndUnknownNames) {
    elSSP<elVisualLink> model(new elVisualLink("car"));
    std::string group;
    EXPECT_TRUE(model->getParamGroup(group, "Model_File"));
    EXPECT_EQ(group, "FixME!");
    EXPECT_FALSE(model->getParamGroup(group, "Nothing"));
    EXPECT_EQ(group, "General");
    EXPECT_EQ(model->getParam(1), nullptr);
}

// Each parameter type reads its text in its own way. A bool reads one integer and an enum reads 0
// from text without a number. Vectors read 0 for any missing component, and a string keeps only
// its first token.
TEST_F(LinkTree, WritesReadEveryTypeAndRefuseNonFiniteNumbers) {
    elSSP<CountingLink> l(new CountingLink("l"));
    EXPECT_TRUE(elLinkManager::writeParam(*l, "b", "2"));
    EXPECT_TRUE(l->b);
    EXPECT_TRUE(elLinkManager::writeParam(*l, "b", "0.9"));
    EXPECT_FALSE(l->b) << "one integer; 0.9 reads 0";
    EXPECT_TRUE(elLinkManager::writeParam(*l, "i", "42abc"));
    EXPECT_EQ(l->i, 42);
    EXPECT_TRUE(elLinkManager::writeParam(*l, "e", "x"));
    EXPECT_EQ(l->e, 0);
    EXPECT_TRUE(elLinkManager::writeParam(*l, "v2", "1, 2"));
    EXPECT_EQ(l->v2, elVec2(1, 2));
    EXPECT_TRUE(elLinkManager::writeParam(*l, "v3", "1 2"));
    EXPECT_EQ(l->v3, elVec3(1, 2, 0)) << "a missing number reads 0";
    EXPECT_TRUE(elLinkManager::writeParam(*l, "c", "0.1 0.2 0.3 0.4"));
    EXPECT_FLOAT_EQ(l->c.w, 0.4f);
    EXPECT_TRUE(elLinkManager::writeParam(*l, "m", "1 2 3 4 5 6 7 8 9 10 11 12"));
    EXPECT_EQ(l->m.row[3], elVec3(10, 11, 12));
    EXPECT_TRUE(elLinkManager::writeParam(*l, "s", "name more"));
    EXPECT_EQ(l->s, "name") << "a string is one token";
    // Both parameters named "f" are written.
    EXPECT_TRUE(elLinkManager::writeParam(*l, "f", "1.5"));
    EXPECT_FLOAT_EQ(l->f, 1.5f);
    EXPECT_FLOAT_EQ(l->f2, 1.5f);
    // Not read, still reported as changed.
    l->changed.clear();
    // The parameter of unknown type takes no value, yet the write returns true and reports the
    // change.
    EXPECT_TRUE(elLinkManager::writeParam(*l, "odd", "1"));
    EXPECT_EQ(l->changed, (std::vector<std::string>{"odd"}));

    // NaN, infinities and 1e39, which lies past the float range, are refused for the float. A
    // colour holding any of them is refused whole. Both earlier values stay as they were.
    const char* refused[] = {"nan", "inf", "-inf", "1e39", "INFINITY"};
    for (const char* text : refused) {
        EXPECT_FALSE(elLinkManager::writeParam(*l, "f", text)) << text;
        EXPECT_FALSE(elLinkManager::writeParam(*l, "c", (std::string("1 1 ") + text).c_str())) << text;
    }
    EXPECT_FLOAT_EQ(l->f, 1.5f);
    EXPECT_FLOAT_EQ(l->c.w, 0.4f);
    EXPECT_FALSE(elLinkManager::writeParam(*l, "F", "1")) << "parameter names are case-sensitive";
}

TEST_F(LinkTree, ValueTextsByType) {
    elSSP<CountingLink> l(new CountingLink("l"));
    elLinkManager::writeParam(*l, "b", "1");
    elLinkManager::writeParam(*l, "f", "0.25");
    elLinkManager::writeParam(*l, "i", "-3");
    elLinkManager::writeParam(*l, "v2", "1 2");
    elLinkManager::writeParam(*l, "v3", "1 2 3");
    elLinkManager::writeParam(*l, "c", "1 0 0 1");
    elLinkManager::writeParam(*l, "s", "abc");
    const struct {
        int index;
        const char* text;
    } cases[] = {
        {0, "1\r\n"},
        {1, "0.250000\r\n"},
        {2, "-3\r\n"},
        {3, "0\r\n"},
        {4, "1.000000 2.000000\r\n"},
        {5, "1.000000 2.000000 3.000000\r\n"},
        {6, "1.000000 0.000000 0.000000 1.000000\r\n"},
        {7, "TODO!\r\n"},
        {8, "abc\r\n"},
    };
    for (const auto& c : cases) EXPECT_EQ(elLinkManager::formatParamValue(*l->getParam(c.index)), c.text);
    l->s = std::string(400, 'x');
    // A 400-character string prints as 255 characters.
    EXPECT_EQ(elLinkManager::formatParamValue(*l->getParam(8)).size(), 255u) << "cut to 256 characters";
}

// Creating a model link adds one visual to the view. An accepted Model_File loads through the
// device once. Each refused name returns a refusal text, loads nothing and leaves the model
// unchanged.
TEST_F(LinkTree, ModelLinksLoadOnlyPackResourceNames) {
    elVisualLink* car = static_cast<elVisualLink*>(elVisualLinkManager::instance()->create("car"));
    ASSERT_TRUE(car->visual);
    EXPECT_EQ(view->visuals.size(), 1u);
    EXPECT_TRUE(elLinkManager::writeParam(*car, "Model_File", "vehicles/qmx/lod0"));
    EXPECT_EQ(device.models, (std::vector<std::string>{"vehicles/qmx/lod0"}));
    EXPECT_STREQ(car->visual->model.c_str(), "vehicles/qmx/lod0");
    const char* refused[] = {"raw:/etc/passwd", "hst:x", "/abs/model", "../up", "a/../../b", "a\\b", "c:model", ""};
    for (const char* name : refused) {
        std::string refusal;
        EXPECT_FALSE(elLinkManager::writeParam(*car, "Model_File", name, &refusal)) << name;
        EXPECT_FALSE(refusal.empty()) << name;
        EXPECT_EQ(device.models.size(), 1u) << name;
    }
    EXPECT_STREQ(car->visual->model.c_str(), "vehicles/qmx/lod0");

    // Transforms: a child's world transform combines its parent's.
    elVisualLink* wheel = static_cast<elVisualLink*>(elVisualLinkManager::instance()->create("wheel"));
    wheel->setParent(car);
    elMatrix43 m;
    m.row[3] = elVec3(1, 2, 3);
    car->setTransform(m);
    m.row[3] = elVec3(0, 1, 0);
    wheel->setTransform(m);
    elMatrix43 world;
    wheel->getWorldTransform(world);
    // The parent's translation (1,2,3) plus the child's (0,1,0) gives (1,3,3).
    EXPECT_EQ(world.row[3], elVec3(1, 3, 3));

    // After unregister, the car link no longer has a visual. The view goes from two visuals, car
    // and wheel, to one.
    car->unregister();
    EXPECT_EQ(view->visuals.size(), 1u);
    EXPECT_FALSE(car->visual);
}

// PERFBAR drives bit 0x2 and MEMSTAT bit 0x10. A positive integer sets the bit, while 0, 0.5 and
// -2 clear it. A command with no value, or a token without a number, is handled and leaves the
// flag as it was.
TEST_F(LinkTree, TheEngineListenerSwitchesTheOverlays) {
    bool handled = false;
    run("PERFBAR 1", &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(device.debugFlags, 0x2u);
    run("PERFBAR", &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(device.debugFlags, 0x2u) << "alone: handled, nothing changes";
    run("MEMSTAT 5");
    EXPECT_EQ(device.debugFlags, 0x12u);
    run("MEMSTAT 0");
    run("PERFBAR 0.5");
    EXPECT_EQ(device.debugFlags, 0u);
    run("PERFBAR nan");
    EXPECT_EQ(device.debugFlags, 0u);
    run("MEMSTAT 1");
    run("MEMSTAT abc", &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(device.debugFlags, 0x10u) << "a token without a number leaves the flag";
    run("MEMSTAT -2");
    EXPECT_EQ(device.debugFlags, 0u);

    // Without a value "mipbias" is not handled and reaches the next listener.
    struct Next : elSceneLink::listener {
        bool handleCommand(const char* line) override {
            heard.push_back(line);
            return true;
        }
        std::vector<std::string> heard;
    } next;
    // A mipbias line with no value is passed on to Next. With a value, the device records
    // "name=value" and Next does not receive the line.
    run("mipbias wheel_mat", &handled);
    EXPECT_EQ(next.heard, (std::vector<std::string>{"mipbias wheel_mat"}));
    run("mipbias wheel_mat -1.5", &handled);
    EXPECT_TRUE(handled);
    EXPECT_EQ(device.mipBiases, (std::vector<std::string>{"wheel_mat=-1.500000"}));
    EXPECT_EQ(next.heard.size(), 1u) << "the first listener that handles a line ends its way";
}

}  // namespace
