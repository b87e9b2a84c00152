// Subtitle scripts: time tags, page blocks, numbers, text runs, faults passed over,
// and the timed lines with their visuals.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "game/audio/audiogame.h"
#include "game/audio/subtitle.h"
#include "game/audio/subtitlelexer.h"

namespace {

// Only the subtitles-wanted answer is overridden; a test flips it to see loading and showing
// refused.
struct wantedLink : gaAudioGame {
    bool wanted = true;
    bool subtitlesWanted() override { return wanted; }
};

class Subtitles : public ::testing::Test {
protected:
    void SetUp() override {
        // The link is installed before create.
        gaSetAudioGameLink(&link);
        subtitle = gaSubtitle::create();
    }
    void TearDown() override {
        gaSubtitle::destroy();
        gaSetAudioGameLink(nullptr);
    }
    void read(const std::string& script) {
        // Clears first so lines from an earlier script do not pile up.
        subtitle->clear();
        subtitle->loadScript(script.data(), script.size());
    }
    std::vector<std::pair<std::string, float>> lines() const {
        std::vector<std::pair<std::string, float>> out;
        for (const gaSubtitle::Line& l : subtitle->lines) out.emplace_back(l.text, l.start);
        return out;
    }
    wantedLink link;
    gaSubtitle* subtitle = nullptr;
};

using Lines = std::vector<std::pair<std::string, float>>;

// Text before any tag starts at 0. A hex tag such as 0x12 reads as 0, and a tag whose number is
// malformed keeps the next number read.
TEST_F(Subtitles, ScriptsGiveTimedLines) {
    const struct {
        const char* script;
        Lines expected;
    } cases[] = {
        {"<0.5>Ready<2>Turn left", {{"Ready", 0.5f}, {"Turn left", 2.0f}}},
        {"Untagged<1>Tagged", {{"Untagged", 0.0f}, {"Tagged", 1.0f}}},
        // A leading number outside a tag is dropped.
        {"12 apples", {{"apples", 0.0f}}},
        // Letters in a tag are text; the tag stays open for the next number.
        {"<abc>\n5 Go", {{"abc>", 0.0f}, {"Go", 5.0f}}},
        {"<1e+5>Far", {{"Far", 100000.0f}}},
        {"<1E-1>Near", {{"Near", 0.1f}}},
        // The malformed number is passed over; the 3 after it is read.
        {"<1e+5-3>X", {{"X", 3.0f}}},
        {"<2.5f>A", {{"A", 2.5f}}},
        {"<5>B<0x12>A", {{"B", 5.0f}, {"A", 0.0f}}},
        {"<0x>A", {{"A", 0.0f}}},
        {"<1>Left, then right. Go!<2>Next", {{"Left, then right. Go!", 1.0f}, {"Next", 2.0f}}},
        {"<1>\"Quoted <text>\"", {{"Quoted <text>", 1.0f}}},
        {"<.5>Point", {{"Point", 0.5f}}},
        {"-- a comment\n<1>After", {{"After", 1.0f}}},
        {"--[[ block\n<9>Hidden ]]<1>Shown", {{"Shown", 1.0f}}},
        // Runs end at the next stop after whatever came before them: stops inside a
        // quote or a comment that was passed over do not end a later run.
        {"<1>\"q <x [y\" tail [2] more<3>B", {{"q <x [y", 1.0f}, {"tail ", 0.0f}, {"more", 0.0f}, {"B", 3.0f}}},
        {"--[[ < [ ]]<1>A\rB\r\n[4]C", {{"A", 1.0f}, {"B", 0.0f}, {"C", 0.0f}}},
    };
    for (const auto& c : cases) {
        read(c.script);
        EXPECT_EQ(lines(), c.expected) << c.script;
    }
}

// Past the listed pages, each page adds 3 s to the last entry: page 3 gives 7 + 3 = 10 and page 5
// gives 16. With no pages the time is 0.5 + 3·page, so page 2 gives 6.5.
TEST_F(Subtitles, PageBlocksTimeThePictures) {
    read("[1 4 7]<0>Look");
    ASSERT_EQ(subtitle->pageTimes, (std::vector<float>{1, 4, 7}));
    EXPECT_FLOAT_EQ(subtitle->getPageTime(1), 4.0f);
    EXPECT_FLOAT_EQ(subtitle->getPageTime(3), 10.0f);
    EXPECT_FLOAT_EQ(subtitle->getPageTime(5), 16.0f);
    read("<0>No pages");
    EXPECT_FLOAT_EQ(subtitle->getPageTime(0), 0.5f);
    EXPECT_FLOAT_EQ(subtitle->getPageTime(2), 6.5f);
}

// Each script must finish with the given line count; a bad quote, comment, symbol or byte ends or
// skips text rather than stopping the read.
TEST_F(Subtitles, FaultsArePassedOverAndNeverHang) {
    const struct {
        std::string script;
        size_t lineCount;
    } cases[] = {
        {"<1>\"unterminated\n<2>B", 1},
        {"<1>A\"quote inside a text run\n<2>B", 2},
        {"<1>A\n--[[ never closed <2>B", 1},
        {"~x<1>A", 2},
        {std::string("<1>\xc3\xa9t\xe9\x80\xff<2>B"), 2},
        {std::string("<1>A\0B", 6), 1},
        {"<<<>>>[[[]]]...~=~", 0},
    };
    for (const auto& c : cases) {
        read(c.script);
        EXPECT_EQ(subtitle->lines.size(), c.lineCount) << c.script;
    }
}

TEST_F(Subtitles, LexerReportsWhereAFaultIs) {
    const struct {
        const char* script;
        const char* message;
    } cases[] = {
        {"ab\n  \"open", "Missing close double-quote to match opening quote in string on line 2, character 3"},
        {"x\n--[[ open", "Missing close block comment to match opening block comment on line 2, character 1"},
        {"~x", "Unexpected symbol on line 1, character 2: 'x'. Expected '=' to follow '~'"},
        {" 1e+5-3", "Malformatted number on line 1, character 6"},
        {"1.2.3", "Malformatted number on line 1, character 4"},
        {"0x1.5", "Malformatted number on line 1, character 4"},
        {"2ff", "Malformatted number on line 1, character 3"},
    };
    for (const auto& c : cases) {
        const std::string s = c.script;
        gaSubtitleLexer lexer(s.data(), s.size());
        gaSubtitleToken token;
        // After 100 tokens the loop gives up, so a lexer that never reaches kEnd fails the test
        // instead of hanging.
        int guard = 0;
        do lexer.next(token);
        while (token.kind != gaSubtitleLexer::kEnd && ++guard < 100);
        EXPECT_EQ(lexer.errorMessage(), c.message) << c.script;
    }
}

// Length is the number of characters taken. "0x1A" stops after three with value 0, "7-2" stops
// before the minus, and "1e+5-3" is a one-character error.
TEST_F(Subtitles, NumberTokens) {
    const struct {
        const char* text;
        int32_t kind;
        size_t length;
        double value;
    } cases[] = {
        {"1e+5", gaSubtitleLexer::kNumber, 4, 1e5},
        {"3.25f", gaSubtitleLexer::kNumber, 5, 3.25},
        {"0x1A", gaSubtitleLexer::kNumber, 3, 0.0},  // the "A" ends it
        {"7-2", gaSubtitleLexer::kNumber, 1, 7.0},
        {"1e+5-3", gaSubtitleLexer::kError, 1, 0.0},
    };
    for (const auto& c : cases) {
        const std::string s = c.text;
        gaSubtitleLexer lexer(s.data(), s.size());
        gaSubtitleToken token;
        lexer.next(token);
        EXPECT_EQ(token.kind, c.kind) << c.text;
        EXPECT_EQ(token.length, c.length) << c.text;
        if (c.kind == gaSubtitleLexer::kNumber) EXPECT_DOUBLE_EQ(lexer.numberValue(token), c.value) << c.text;
    }
}

// Values must equal strtod's exactly, with a trailing f removed first. 9007199254740993 is 2^53 +
// 1, which a double cannot hold, so rounding must match too.
TEST_F(Subtitles, NumberValuesAreStrtodsForEveryForm) {
    // Short plain decimals take a quicker path than strtod; every value must be the
    // same double, including where that path hands over (past 2^53, long fractions).
    const char* const texts[] = {"0",
                                 "7",
                                 "0.1",
                                 "10.5",
                                 "3.14159",
                                 ".5",
                                 "5.",
                                 "123456.789",
                                 "9007199254740991",
                                 "9007199254740993",
                                 "1234567890.0987654321",
                                 "0.1234567890123456789012345",
                                 "0.0000000000000000000001",
                                 "0.00000000000000000000001",
                                 "1.5e3",
                                 "2.25f"};
    for (const char* text : texts) {
        const std::string s = text;
        gaSubtitleLexer lexer(s.data(), s.size());
        gaSubtitleToken token;
        lexer.next(token);
        ASSERT_EQ(token.kind, gaSubtitleLexer::kNumber) << text;
        ASSERT_EQ(token.length, s.size()) << text;
        std::string digits = s;
        if (digits.back() == 'f') digits.pop_back();
        EXPECT_EQ(lexer.numberValue(token), std::strtod(digits.c_str(), nullptr)) << text;
    }
}

TEST_F(Subtitles, LongScriptsAreCapped) {
    // A 600-character line is cut to kMaxLineChars, and 100000 lines are cut to kMaxLines.
    read("<1>" + std::string(600, 'a'));
    ASSERT_EQ(subtitle->lines.size(), 1u);
    EXPECT_EQ(std::string(subtitle->lines[0].text).size(), gaSubtitle::kMaxLineChars);
    std::string many;
    for (int i = 0; i < 100000; ++i) many += "line\n";
    read(many);
    EXPECT_EQ(subtitle->lines.size(), gaSubtitle::kMaxLines);
}

TEST_F(Subtitles, UpdateShowsOneLineAtATimeInScriptOrder) {
    // "Late" starts at 1 s, earlier than "Turn left", but comes last in the script.
    read("<0.5>Ready<2>Turn left<1>Late");
    subtitle->update(0.1f);  // before show: no visuals, no fault
    EXPECT_EQ(subtitle->currentLine, -1);
    subtitle->clock = 0.0f;
    // Show makes one text visual and one shadow visual per line, all hidden at first.
    subtitle->show(nullptr);
    ASSERT_EQ(subtitle->textVisuals.size(), 3u);
    EXPECT_EQ(subtitle->textVisuals[0]->renderOrder, gaSubtitle::kTextOrder);
    EXPECT_EQ(subtitle->shadowVisuals[0]->renderOrder, gaSubtitle::kShadowOrder);
    EXPECT_EQ(subtitle->textVisuals[0]->shown, 0);
    // A jump to 3 s passes "Ready" and "Turn left": the last due line wins.
    subtitle->update(3.0f);
    // At 3 s every line is due. Script order decides, so index 2 ("Late") is shown, not the latest
    // start time.
    EXPECT_EQ(subtitle->currentLine, 2);
    EXPECT_EQ(subtitle->textVisuals[0]->shown, 0);
    EXPECT_EQ(subtitle->textVisuals[2]->shown, 1);
    EXPECT_EQ(subtitle->shadowVisuals[2]->shown, 1);
    // Visibility hides and shows both visuals of the current line.
    subtitle->setVisible(false);
    EXPECT_EQ(subtitle->textVisuals[2]->shown, 0);
    subtitle->setVisible(true);
    EXPECT_EQ(subtitle->shadowVisuals[2]->shown, 1);
    // After clear there are no visuals, and later setVisible and update calls must do nothing.
    subtitle->clear();
    EXPECT_TRUE(subtitle->textVisuals.empty());
    subtitle->setVisible(true);
    subtitle->update(1.0f);
}

TEST_F(Subtitles, UnwantedSubtitlesLoadAndShowNothing) {
    link.wanted = false;
    // While subtitles are unwanted, load leaves the line list empty.
    subtitle->load("VOGOS1", false);
    EXPECT_TRUE(subtitle->lines.empty());
    link.wanted = true;
    subtitle->load("VOGOS1", false);  // no string table: the placeholder script
    ASSERT_EQ(subtitle->lines.size(), 3u);
    // The third line of the placeholder script starts at 10.5 s.
    EXPECT_FLOAT_EQ(subtitle->lines[2].start, 10.5f);
    link.wanted = false;
    // Show also checks the link, so lines already loaded get no visuals while subtitles are
    // unwanted.
    subtitle->show(nullptr);
    EXPECT_TRUE(subtitle->textVisuals.empty());
}

}  // namespace
