// Runs one of the sample-data writers on a manifest written into a fresh folder
// and keeps its exit status and what it printed on stderr.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

struct writerRun {
    int status = -1;
    std::string errors;
};

// `program` takes the manifest and the stage folder, `dir`/stage.
inline writerRun runManifestWriter(const std::string& program, const std::filesystem::path& dir,
                                   const std::string& manifestName, const std::string& manifest) {
    std::ofstream(dir / manifestName) << manifest;
    const std::string command = program + " " + (dir / manifestName).string() + " " + (dir / "stage").string() +
                                " 2>" + (dir / "errors.txt").string();
    writerRun r;
    r.status = std::system(command.c_str());
    std::ifstream in(dir / "errors.txt");
    r.errors.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return r;
}

// A test with a folder of its own under /tmp, removed afterwards.
class writerFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/pelmar-writer-XXXXXX";
        ASSERT_NE(nullptr, mkdtemp(pattern));
        dir = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    std::filesystem::path dir;
};
