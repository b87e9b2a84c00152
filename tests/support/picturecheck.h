#pragma once
// The checks every window picture of an end-to-end run gets: the picture and
// its draw list are kept in the build tree ("e2e-pictures/<test>/<screen>.bmp"
// and ".draw.txt") for a reviewer to open, the draw list is audited and the
// picture holds no missing-texture colour.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/drawlistaudit.h"
#include "support/gamerun.h"

namespace e2e {

// Where the pictures of `test` are kept after its run.
inline std::string keptPicturesDir(const std::string& test) { return binaryDir() + "/e2e-pictures/" + test; }

struct CheckedPicture {
    capturetest::CapturedBmp picture;
    drawaudit::DrawList drawList;
};

// Keeps the picture `name` of a run folder's run/ and audits it; every fault
// fails the test, named after the screen.
inline CheckedPicture checkPicture(const std::string& work, const std::string& test, const std::string& name,
                                   const std::vector<drawaudit::Stacked>& stacked = {}) {
    namespace fs = std::filesystem;
    CheckedPicture out;
    const std::string from = work + "/run/" + name;
    const std::string keep = keptPicturesDir(test);
    std::error_code ec;
    fs::create_directories(keep, ec);
    for (const char* suffix : {".bmp", ".draw.txt"})
        fs::copy_file(from + suffix, keep + "/" + name + suffix, fs::copy_options::overwrite_existing, ec);
    out.picture = capturetest::readCapturedBmp(from + ".bmp");
    out.drawList = drawaudit::readDrawList(from + ".draw.txt");
    EXPECT_FALSE(out.picture.empty()) << name;
    for (const std::string& fault : drawaudit::audit(out.drawList, stacked)) ADD_FAILURE() << name << ": " << fault;
    EXPECT_LT(drawaudit::missingTextureColour(out.picture), 20) << name << ": the missing-texture colour shows";
    return out;
}

}  // namespace e2e
