/*
 * Mounts the packs in the run folder under the build folder named by PELMAR_BINARY_DIR, answering
 * null with a failure when either is missing; SetUp makes that fatal.
 */
#include "platform/win/support/samplepacks.h"

#include <cstdlib>
#include <string>

#include "platform/win/visual/resources/animation.h"
#include "platform/win/visual/resources/model.h"

std::unique_ptr<wsFileManager> mountSamplePacks() {
    const char* binary = std::getenv("PELMAR_BINARY_DIR");
    EXPECT_TRUE(binary) << "PELMAR_BINARY_DIR names the build folder";
    if (!binary) return nullptr;
    auto fm = std::make_unique<wsFileManager>();
    fm->setDataRoot(std::string(binary) + "/run");
    const bool mounted = fm->mountPacks();
    EXPECT_TRUE(mounted) << "the run folder's packs";
    if (!mounted) return nullptr;
    return fm;
}

void SamplePacksTest::SetUp() {
    fm = mountSamplePacks();
    ASSERT_TRUE(fm);
}

void SamplePacksTest::TearDown() {
    // Loaded models and animations are freed before the file manager is reset.
    elResourceRegistry<wsModel>::instance().freeAll(true);
    elResourceRegistry<wsAnimation>::instance().freeAll(true);
    fm.reset();
}
