// The listener placed at a view's camera, as the level's sounds place it: a
// positional sound that the view's projection puts on the right half of the
// screen is louder in the right channel of the rendered mix, and one on the left
// half in the left channel.
#include <cmath>
#include <vector>

#include "audiofixture.h"
#include "engine/camera/camera.h"
#include "engine/visual/viewports/viewport.h"
#include "platform/win/graphics/graphicsdevice.h"

namespace {

using ListenerPan = AudioFixture;

// Root-mean-square level of each channel of an interleaved stereo render.
void channelLevels(const std::vector<float>& frames, double& left, double& right) {
    left = right = 0.0;
    const size_t n = frames.size() / 2;
    for (size_t i = 0; i < n; ++i) {
        left += double(frames[2 * i]) * frames[2 * i];
        right += double(frames[2 * i + 1]) * frames[2 * i + 1];
    }
    left = std::sqrt(left / double(n));
    right = std::sqrt(right / double(n));
}

TEST_F(ListenerPan, ASoundOnTheRightOfTheScreenIsLouderOnTheRight) {
    start(2, 48000);
    ASSERT_TRUE(initialised);
    addBatch("audio/test/audio.wavebatch", {pcmEntry("tone", makeTone(48000, 1, 0.5f, 300.0f, 0.5f), 1, 48000)});

    // A camera turned away from the axes, looking down a little.
    elSSP<elCamera> camera(new elCamera());
    const elVec3 eye(5.0f, 2.0f, -3.0f);
    camera->transform.setPositionAndLookDirection(eye, elVec3(0.6f, -0.1f, 0.8f).normalised(), elVec3(0, 1, 0));
    elSSP<elViewport> view(new elViewport("pan", 0, 16, 0, 3));
    view->setRect(0, 0, 640, 360);
    view->camera = camera;
    wsGraphicsDevice device;

    manager->setListenerCount(1);
    manager->setListener(0, camera->transform);

    // Two points ahead of the camera, one to each side of its forward axis.
    const elVec3 ahead = eye + camera->transform.row[2] * 15.0f;
    const elVec3 side = camera->transform.row[0] * 4.0f;
    int checked = 0;
    for (const elVec3& at : {ahead + side, ahead - side}) {
        float x = 0.0f, y = 0.0f;
        ASSERT_TRUE(device.worldToScreen(*camera, at, x, y, *view)) << "on the screen";
        const bool onRight = x > 320.0f;
        wsAudio* s = sound("test/tone", 1);
        s->looped = true;
        s->position = at;
        s->play();
        manager->update(1, 1.0f / 60);
        double left = 0.0, right = 0.0;
        channelLevels(render(4800), left, right);
        s->stop();
        manager->update(1, 1.0f / 60);
        render(480);
        ASSERT_GT(left + right, 0.01);
        if (onRight)
            EXPECT_GT(right, left * 1.2) << "screen x " << x;
        else
            EXPECT_GT(left, right * 1.2) << "screen x " << x;
        checked += onRight ? 1 : 2;
    }
    EXPECT_EQ(checked, 3) << "one point on each half";
}

}  // namespace
