// The first-start prompt of the real binary, answered by pad scripts: a first
// run creates the profile and reaches the race; a corrupted file is shown and
// made again; a save folder that cannot be made leads to playing without saves.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gamerun.h"
#include "support/picturecheck.h"
#include "support/runfolder.h"

namespace {

namespace fs = std::filesystem;

using e2e::binaryDir;
using e2e::gameRun;

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class firstStart : public e2e::runFolderTest {
protected:
    firstStart() : runFolderTest("first") {}
    // Three steps of 1/60 s to each drawn frame: the runs check the way to the
    // race, most of it the start-up logos, not the race itself.
    static constexpr const char* kStep = "PELMAR_FIXED_STEP=0.016667,3";
    static std::vector<std::string> env(const char* pad) {
        return {kStep, "PELMAR_PAD_SCRIPT=" + e2e::padScript(pad), "PELMAR_EVENT=tst_dragrace"};
    }
};

// From a session whose runtime folder is gone (as after su): the lock the game
// keeps lives in the save folder, so nothing of the session stands in the way.
TEST_F(firstStart, AnsweringTheCreatePromptMakesTheProfileAndReachesTheRace) {
    fs::remove_all(work + "/runtime");
    {
        gameRun game(work, env("answer_create.pad"), false);
        ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
        EXPECT_NE(std::string::npos, game.output.find("pelmar: prompt QueryCreateSave")) << game.output;
        EXPECT_EQ(0, game.closeAndWait());
    }
    const std::vector<uint8_t> made = readFile(e2e::savePath(work));
    ASSERT_FALSE(made.empty());
    // The next start loads it: no prompt, and the file stays as it is.
    gameRun again(work, {kStep, "PELMAR_EVENT=tst_dragrace"}, false);
    ASSERT_TRUE(again.waitFor("-> 28 gaRace", 200)) << again.output;
    EXPECT_EQ(std::string::npos, again.output.find("pelmar: prompt")) << again.output;
    EXPECT_EQ(made, readFile(e2e::savePath(work)));
}

TEST_F(firstStart, ACorruptedFileIsShownAndMadeAgain) {
    const std::vector<uint8_t>& good = e2e::firstStartProfile();
    ASSERT_FALSE(good.empty());
    std::vector<uint8_t> bad = good;
    bad[500] ^= 0x10;
    fs::create_directories(fs::path(e2e::savePath(work)).parent_path());
    std::ofstream(e2e::savePath(work), std::ios::binary)
        .write(reinterpret_cast<const char*>(bad.data()), static_cast<std::streamsize>(bad.size()));
    gameRun game(work, env("answer_create.pad"), false);
    ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
    const size_t damaged = game.output.find("pelmar: prompt NAND_07");
    ASSERT_NE(std::string::npos, damaged) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: prompt QueryCreateSave", damaged)) << game.output;
    // The default profile has every lesson seen; the one made again has none.
    EXPECT_EQ(good, e2e::withAllTutorialsSeen(readFile(e2e::savePath(work))));
}

TEST_F(firstStart, AFileWhereTheFolderShouldBeMeansPlayingWithoutSaves) {
    fs::create_directories(work + "/data");
    std::ofstream(work + "/data/Pelmar") << "not a folder";
    gameRun game(work, env("create_then_continue.pad"), false);
    ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
    // "Yes" fails to make the folder and asks again; "no", then "yes" to playing on.
    // The message says where and why.
    const size_t failed = game.output.find("pelmar: the save could not be written: " + work + "/data/Pelmar/Pelmar/: ");
    ASSERT_NE(std::string::npos, failed) << game.output;
    const size_t again = game.output.find("pelmar: prompt QueryCreateSave", failed);
    ASSERT_NE(std::string::npos, again) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: prompt QueryContinueWithoutSaves", again)) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: playing without saves")) << game.output;
    EXPECT_TRUE(fs::is_regular_file(work + "/data/Pelmar"));
    EXPECT_EQ(0, game.closeAndWait());
}

TEST_F(firstStart, ChoosingToPlayWithoutSavesWritesNothing) {
    gameRun game(work, env("continue_without_saves.pad"), false);
    ASSERT_TRUE(game.waitFor("-> 28 gaRace", 200)) << game.output;
    EXPECT_NE(std::string::npos, game.output.find("pelmar: playing without saves")) << game.output;
    EXPECT_FALSE(fs::exists(e2e::savePath(work)));
    EXPECT_EQ(0, game.closeAndWait());
}

// With a pad the prompt's hint is the word and, right of it on its line, the
// confirm button's picture, the pair under the answers inside the panel.
TEST_F(firstStart, WithAPadTheHintShowsTheConfirmButton) {
    std::ofstream(work + "/still.pad") << "0 0 0 0 0 0\n";
    gameRun game(work,
                 {"PELMAR_FIXED_STEP=0.016667", "PELMAR_PAD_SCRIPT=" + work + "/still.pad",
                  "PELMAR_CAPTURE=window:padprompt@1190"},
                 false);
    ASSERT_TRUE(game.waitFor("pelmar: captured padprompt.bmp", 300)) << game.output;
    EXPECT_EQ(0, game.closeAndWait());
    const e2e::CheckedPicture prompt = e2e::checkPicture(work, "firstStart", "padprompt");
    const std::vector<const drawaudit::Item*> hint = prompt.drawList.textsWith("Select");
    ASSERT_EQ(hint.size(), 1u);
    EXPECT_EQ(hint[0]->spelled.find('['), std::string::npos) << "a key named with a pad";
    const std::vector<const drawaudit::Item*> button = prompt.drawList.sprites("confirm_button");
    ASSERT_EQ(button.size(), 1u);
    const drawaudit::Item& b = *button[0];
    const drawaudit::Item& t = *hint[0];
    EXPECT_EQ(b.textureSet, "fe/common/buttons/xbox_buttons");
    // Drawn at the sample button's size, 32 x 32.
    EXPECT_NEAR(32.0f, b.right - b.left, 0.5f) << drawaudit::describe(b);
    EXPECT_NEAR(32.0f, b.bottom - b.top, 0.5f) << drawaudit::describe(b);
    // On the word's line, just right of it.
    const float middle = (b.top + b.bottom) / 2.0f;
    EXPECT_TRUE(middle > t.top && middle < t.bottom) << drawaudit::describe(b) << " / " << drawaudit::describe(t);
    EXPECT_GE(b.left, t.right) << drawaudit::describe(b);
    EXPECT_LT(b.left - t.right, 40.0f) << drawaudit::describe(b);
    // The pair stands under the answers, about the screen's middle.
    const std::vector<const drawaudit::Item*> yes = prompt.drawList.textsWith("Yes");
    ASSERT_EQ(yes.size(), 1u);
    EXPECT_GT(t.top, yes[0]->bottom);
    EXPECT_LT(std::abs((t.left + b.right) / 2.0f - 640.0f), 40.0f) << drawaudit::describe(t);
}

}  // namespace
