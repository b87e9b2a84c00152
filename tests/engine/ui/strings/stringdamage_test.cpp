// A damaged or empty string file is named on stderr once, with what is wrong;
// the lookups keep their fallback texts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/stringmanager.h"
#include "engine/ui/strings/stringfixture.h"

namespace {

constexpr uint32_t kAllLanguages = 0x1FFFFu;

const char* kSource = R"(
key first 0
gb First
key second 0
gb Second
)";

size_t count(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

}  // namespace

TEST(StringDamage, ADamagedTokenTableIsNamedOnce) {
    stringFixture fixture;
    fixture.addSource(kSource);
    fixture.publish();
    fixture.files.add("strings/tokens.dat", std::vector<uint8_t>{1, 2, 3, 4, 5});
    elStringManager strings;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(strings.loadTokens(kAllLanguages, kLanguageGb));
    EXPECT_FALSE(strings.loadTokens(kAllLanguages, kLanguageGb));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(1u, count(said, "\"strings/tokens.dat\" not loaded: ")) << said;
    EXPECT_EQ(0, strings.getGroupCount());
}

TEST(StringDamage, AnEmptyOrCutGroupFileIsNamedOnceAndKeepsTheFallbacks) {
    stringFixture fixture;
    fixture.addSource(kSource);
    fixture.publish();
    const std::string group = fixture.table.groupNames[0];
    const std::string path = "strings/" + group + "/gb.str";
    const struct {
        std::vector<uint8_t> bytes;
        const char* what;
    } cases[] = {
        {{}, "holds no texts"},
        // The header and the first text, then the second text's length past the end.
        {{0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 'F', 9, 0, 0, 0}, "damaged after 1 of 2 texts"},
    };
    for (const auto& c : cases) {
        fixture.files.add(path, c.bytes);
        elStringManager strings;
        ASSERT_TRUE(strings.loadTokens(kAllLanguages, kLanguageGb));
        testing::internal::CaptureStderr();
        strings.loadGroups(1, kLanguageGb);
        strings.unloadGroups(1);
        strings.loadGroups(1, kLanguageGb);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(1u, count(said, "\"" + path + "\" not loaded: " + c.what)) << said;
        // A text the file lacks reads as the placeholder of a text not loaded.
        const std::string first = strings.getText("first"), second = strings.getText("second");
        EXPECT_TRUE(first == "(ERROR)" || second == "(ERROR)") << first << " " << second;
    }
}
