// A cube capture whose faces are too large to assemble is refused when the
// capture list is read, with a message naming the size and the largest one,
// so the run stops before any face is written.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/win/graphics/capture/capture.h"
#include "platform/win/graphics/capture/capturerequests.h"

TEST(CubeCaptureSize, FacesTooLargeToAssembleAreRefused) {
    const struct {
        const char* text;
        bool accepted;
    } cases[] = {
        {"cube:c@60/4096", true},
        {"cube:c@60/4097", false},
        {"cube:c@60/8192", false},
        {"cube:c@60/16384", false},
        {"title@30,cube:c@60/8192", false},
    };
    for (const auto& c : cases) {
        std::vector<wsCaptureRequest> requests;
        std::string error;
        EXPECT_EQ(c.accepted, parseCaptureRequests(c.text, requests, error)) << c.text;
        if (c.accepted) {
            ASSERT_EQ(1u, requests.size());
            EXPECT_EQ(kCaptureMaxCubeFace, requests[0].size);
        } else {
            EXPECT_TRUE(requests.empty());
            EXPECT_NE(std::string::npos, error.find("too large to assemble; the largest is 4096")) << error;
        }
    }
}
