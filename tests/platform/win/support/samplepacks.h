// The sample data the build packs into its run folder, mounted as the game
// mounts it, for tests that read the packed models, animations and physics files.
#pragma once

#include <gtest/gtest.h>

#include <memory>

#include "platform/win/core/filemanager.h"

// The file manager with the run folder's packs mounted; a failure, and null,
// when the build's folder is not named or the packs do not mount.
std::unique_ptr<wsFileManager> mountSamplePacks();

// A test reading the mounted packs; the models and animations it loaded are
// freed before the packs go.
class SamplePacksTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    std::unique_ptr<wsFileManager> fm;
};
