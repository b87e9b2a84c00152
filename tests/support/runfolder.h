#pragma once
// A fixture for end-to-end runs: each test gets a fresh work folder holding
// run/ with the sample packs and a private runtime folder, removed afterwards.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "support/gamerun.h"

namespace e2e {

class runFolderTest : public ::testing::Test {
protected:
    // `kind` names the temporary folder, so that a left-over one says which test made it.
    explicit runFolderTest(const char* kind) : kind_(kind) {}

    void SetUp() override {
        namespace fs = std::filesystem;
        std::string pattern = "/tmp/pelmar-" + kind_ + "-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern.data()));
        work = pattern;
        fs::create_directories(work + "/run");
        fs::create_directories(work + "/runtime");
        fs::permissions(work + "/runtime", fs::perms::owner_all, fs::perm_options::replace);
        for (const char* name : {"vfs.zip", "vfs.dat", "vfs.bin"})
            fs::copy_file(binaryDir() + "/run/" + name, work + "/run/" + name);
        // Loose files beside the packs (the sample movies).
        if (fs::is_directory(binaryDir() + "/run/movies"))
            fs::copy(binaryDir() + "/run/movies", work + "/run/movies", fs::copy_options::recursive);
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(work, ec);
    }

    std::string work;

private:
    std::string kind_;
};

}  // namespace e2e
