#pragma once
// The checks every window picture of an end-to-end run gets: the picture and
// its draw list are kept in the build tree ("e2e-pictures/<test>/<screen>.bmp"
// and ".draw.txt") for a reviewer to open, the draw list is audited and the
// picture holds no missing-texture colour, no flat white blocks and no text
// that does not stand out from what lies behind it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "support/capturedbmp.h"
#include "support/drawlistaudit.h"
#include "support/gamerun.h"

namespace e2e {

// Where the pictures of `test` are kept after its run.
inline std::string keptPicturesDir(const std::string& test) { return binaryDir() + "/e2e-pictures/" + test; }

// Faults of a text on a screen that are known and still open, so the audit
// reports them without failing while every other fault of the same picture
// (and any other kind of fault of the listed texts: a missing glyph, a texture
// not found, a missing string, the missing-texture colour) still fails. Each
// entry leaves the list when its screen is mended; the list ends empty.
struct OpenTextFault {
    const char* screen;
    const char* why;
};
inline const std::vector<OpenTextFault>& openTextFaults() {
    static const std::vector<OpenTextFault> open = {
        // The control options draw each row again below it as a faded
        // reflection, upside down on purpose; the rows themselves are checked
        // by the menu pictures' own label checks.
        {"controls", "the option rows' reflections are drawn upside down on purpose"},
    };
    return open;
}

// Faults of the later rules (flat white blocks, units without a figure, texts
// drawn twice, outside the safe frame, hard to read) that are known and still open on a
// screen: the audit reports a fault of `screen` by `rule` whose line holds
// `what` without failing. Like the list above it ends empty.
struct OpenRuleFault {
    const char* screen;
    const char* rule;
    const char* what;
    const char* why;
};
inline const std::vector<OpenRuleFault>& openRuleFaults() {
    static const std::vector<OpenRuleFault> open = {};
    return open;
}

// A screen's open fault holds for each of its pictures: the screen's name and
// those named after it ("eventselect_walk1").
inline const char* openRuleFault(const std::string& name, const std::string& fault) {
    for (const OpenRuleFault& o : openRuleFaults())
        if ((name == o.screen || name.rfind(std::string(o.screen) + "_", 0) == 0) &&
            fault.find(o.rule) != std::string::npos && fault.find(o.what) != std::string::npos)
            return o.why;
    return nullptr;
}

// Whether `fault` of screen `name` is a listed open fault: a text's placement
// or facing (turned, outside the screen, over another text).
inline const char* openTextFault(const std::string& name, const std::string& fault) {
    if (fault.rfind("text \"", 0) != 0) return nullptr;
    const bool placement = fault.find(": mirrored") != std::string::npos ||
                           fault.find(": upside down") != std::string::npos ||
                           fault.find(": not inside the screen") != std::string::npos ||
                           fault.find(" overlaps ") != std::string::npos;
    if (!placement) return nullptr;
    for (const OpenTextFault& o : openTextFaults())
        if (name == o.screen) return o.why;
    return nullptr;
}

struct CheckedPicture {
    capturetest::CapturedBmp picture;
    drawaudit::DrawList drawList;
};

// Keeps the picture `name` of a run folder's run/ and audits it; every fault
// fails the test, named after the screen.
inline CheckedPicture checkPicture(const std::string& work, const std::string& test, const std::string& name,
                                   const drawaudit::Rules& rules = {}) {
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
    std::vector<std::string> faults = drawaudit::audit(out.drawList, rules);
    for (const std::string& fault : drawaudit::whiteBlocks(out.drawList, out.picture)) faults.push_back(fault);
    for (const std::string& fault : drawaudit::unreadableTexts(out.drawList, out.picture)) faults.push_back(fault);
    for (const std::string& fault : faults) {
        const char* why = openTextFault(name, fault);
        if (!why) why = openRuleFault(name, fault);
        if (why)
            std::printf("open screen fault (%s): %s: %s\n", why, name.c_str(), fault.c_str());
        else
            ADD_FAILURE() << name << ": " << fault;
    }
    EXPECT_LT(drawaudit::missingTextureColour(out.picture), 20) << name << ": the missing-texture colour shows";
    return out;
}

// The share of a box's pixels within 40 of a colour, reading every `step`-th
// pixel each way (the box clipped to the 1280 x 720 window).
inline float boxShareNear(const capturetest::CapturedBmp& p, const drawaudit::Item& box, uint32_t colour,
                          float step = 1.0f) {
    int n = 0, near = 0;
    for (float y = std::max(box.top, 0.0f) + 0.5f; y < std::min(box.bottom, 720.0f); y += step)
        for (float x = std::max(box.left, 0.0f) + 0.5f; x < std::min(box.right, 1280.0f); x += step) {
            ++n;
            near += p.near(uint32_t(x), uint32_t(y), colour, 40) ? 1 : 0;
        }
    return n ? float(near) / float(n) : 0.0f;
}

}  // namespace e2e
