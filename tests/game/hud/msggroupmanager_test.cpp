// The level's message groups: reading the script, enabling types for the
// event, priorities and shared groups, and bad entries in the script.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/core/names/token.h"
#include "engine/core/scripts/scriptcontext.h"
#include "engine/core/scripts/scriptref.h"
#include "game/stats/msggroupmanager.h"

namespace {

void loadSource(gaMsgGroupManager& groups, const std::string& source) {
    elScriptContext::initPool();
    elSSP<elScriptContext> c = elScriptContext::create(elResource(""));
    ASSERT_TRUE(c->runChunk(source.data(), source.size(), "hud_messages"));
    groups.loadFrom(c->getGlobal("MsgGroups"));
}

// Groups as an array keep their order, so the group numbers are known.
const char* const kTwoGroups = R"(
MsgGroups = {
  { { msgType = 10, priority = 3, events = { "Ev_A" } },
    { msgType = 11, priority = 2, events = { "ev_a" } } },
  { { msgType = 10, priority = 1, events = { "ev_b" } },
    { msgType = 12, events = { "ev_b" } },
    { msgType = 12, events = { "ev_c" } } },
  { { msgType = 20, priority = 0 } },
}
)";

TEST(MsgGroups, ATypeInTwoGroupsKeepsItsFirstPriorityAndBothEventLists) {
    gaMsgGroupManager groups;
    loadSource(groups, kTwoGroups);
    EXPECT_EQ(3, groups.getPriority(10));
    EXPECT_EQ(0, groups.getPriority(12));  // no priority given
    EXPECT_EQ(-1, groups.getPriority(13));  // no record
    EXPECT_EQ((std::vector<int32_t>{0, 1}), groups.getGroups(10));
    // Named twice in one group: that group's number twice.
    EXPECT_EQ((std::vector<int32_t>{1, 1}), groups.getGroups(12));
    EXPECT_TRUE(groups.isInGroup(10, 1));
    EXPECT_FALSE(groups.isInGroup(11, 1));
    EXPECT_TRUE(groups.shareGroup(10, 11));
    EXPECT_TRUE(groups.shareGroup(10, 12));
    EXPECT_FALSE(groups.shareGroup(11, 12));
    EXPECT_TRUE(groups.shareGroup(20, 20));
    EXPECT_FALSE(groups.shareGroup(13, 13));
    EXPECT_FALSE(groups.shareGroup(10, 13));

    struct Case {
        const char* event;
        std::vector<int32_t> on;
    } cases[] = {
        {"ev_a", {10, 11}},  // "Ev_A" in the script still matches
        {"ev_b", {10, 12}},  // the second entry of 10 enables it too
        {"ev_c", {12}},
        {"none", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        gaMsgGroupManager fresh;
        loadSource(fresh, kTwoGroups);
        fresh.enableForEvent(c.event);
        EXPECT_EQ(static_cast<int32_t>(c.on.size()), fresh.enabledCount);
        for (int32_t t : c.on) EXPECT_TRUE(fresh.isEnabled(t)) << t;
        // A second call recounts instead of adding.
        fresh.enableForEvent(c.event);
        EXPECT_EQ(static_cast<int32_t>(c.on.size()), fresh.enabledCount);
    }
}

TEST(MsgGroups, ClearEmptiesTheRecords) {
    gaMsgGroupManager groups;
    loadSource(groups, kTwoGroups);
    groups.clear();
    EXPECT_TRUE(groups.records.empty());
    EXPECT_EQ(-1, groups.getPriority(10));
    EXPECT_EQ(0, groups.hasRecord[10]);
    EXPECT_FALSE(groups.isEnabled(107));
    EXPECT_FALSE(groups.isEnabled(-1));
}

TEST(MsgGroups, LowerCasingCoversLatinOneCapitals) {
    std::string text = "AbZ\xC0\xDE\xD7\x8C\x9C";
    gaMsgGroupLowerCase(text);
    EXPECT_EQ(std::string("abz\xE0\xFE\xD7\x9C\x9C"), text);
}

TEST(MsgGroups, MissingOrEmptyTableEnablesNothing) {
    for (const char* source : {"x = 1", "MsgGroups = {}", "MsgGroups = 5"}) {
        gaMsgGroupManager groups;
        loadSource(groups, source);
        groups.enableForEvent("ev_a");
        EXPECT_EQ(0, groups.enabledCount) << source;
        EXPECT_TRUE(groups.records.empty()) << source;
    }
}

TEST(MsgGroups, BadEntriesAreSkippedAndNothingElseIsLost) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(nullptr, root);
    std::ifstream in(std::string(root) + "/tests/game/hud/fixtures/hud_messages_bad.lua");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    gaMsgGroupManager groups;
    loadSource(groups, text.str());
    // 3 and 6 and 8 have records; 4 too (its events are not an array); nothing else.
    std::vector<int32_t> types;
    for (const auto& r : groups.records) types.push_back(r.msgType);
    EXPECT_EQ((std::vector<int32_t>{3, 4, 6, 8}), types);
    EXPECT_EQ(0, groups.getPriority(6));  // a NaN priority reads 0
    // Over 256 names on one type: the rest are ignored, a later group's too.
    const auto& eight = groups.records[3];
    EXPECT_EQ(gaMsgGroupManager::kMaxEventsPerType, eight.events.size());
    EXPECT_EQ((std::vector<int32_t>{2, 3}), eight.groups);
    groups.enableForEvent("good");
    EXPECT_EQ(2, groups.enabledCount);
    EXPECT_TRUE(groups.isEnabled(3));
    EXPECT_TRUE(groups.isEnabled(6));
    EXPECT_FALSE(groups.isEnabled(4));
}

TEST(MsgGroups, TheSampleTableReads) {
    const char* root = std::getenv("PELMAR_SOURCE_DIR");
    ASSERT_NE(nullptr, root);
    std::ifstream in(std::string(root) + "/data/config/hud_messages.lua");
    ASSERT_TRUE(in.good());
    std::stringstream text;
    text << in.rdbuf();
    gaMsgGroupManager groups;
    loadSource(groups, text.str());
    groups.enableForEvent("tst_dragrace");
    EXPECT_GT(groups.enabledCount, 10);
    EXPECT_TRUE(groups.isEnabled(95));  // named in capitals
    EXPECT_TRUE(groups.isEnabled(101));
    EXPECT_TRUE(groups.shareGroup(7, 95));
    EXPECT_FALSE(groups.shareGroup(0, 54));
}

}  // namespace
