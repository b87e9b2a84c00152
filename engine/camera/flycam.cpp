#include "engine/camera/flycam.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/input/inputdevice.h"
#include "engine/input/inputdevicepc.h"
#include "engine/input/inputmanager.h"

namespace {

constexpr unsigned kFastButton = 0x1;
constexpr unsigned kSlowButton = 0x2;
constexpr unsigned kRollResetButton = 0x4;
constexpr unsigned kRollDownButton = 0x100;
constexpr unsigned kRollUpButton = 0x200;

constexpr int kPad8 = 0x68, kPad2 = 0x62, kPad4 = 0x64, kPad6 = 0x66, kPad9 = 0x69, kPad7 = 0x67;
constexpr int kDigit1 = 0x31, kDigit2 = 0x32, kDigit3 = 0x33, kDigit4 = 0x34;

// Analogue dead zone: nothing up to 0.05, full deflection from `full` on.
float deadZone(float v, float full) {
    const float a = std::fabs(v);
    if (a <= 0.05f) return 0.0f;
    const float sign = v < 0.0f ? -1.0f : 1.0f;
    if (a >= full) return sign;
    return sign * (a - 0.05f) / (full - 0.05f);
}

// Splits off the next space-separated word; false at the end of the line.
bool nextWord(const char*& p, const char*& word, size_t& len) {
    while (*p == ' ') ++p;
    if (!*p) return false;
    word = p;
    while (*p && *p != ' ') ++p;
    len = size_t(p - word);
    return true;
}

// A word as a float; a word that is not a number reads as 0.
float wordValue(const char* word, size_t len) {
    char buf[64];
    if (len >= sizeof(buf)) len = sizeof(buf) - 1;
    std::memcpy(buf, word, len);
    buf[len] = 0;
    return std::strtof(buf, nullptr);
}

}  // namespace

bool elFlyCam::handleCommand(const char* line) {
    if (!line || std::strlen(line) > kMaxCommandLength) return false;
    const char* p = line;
    const char* word = nullptr;
    size_t len = 0;
    // The first word runs to the first space and is compared exactly.
    const char* space = std::strchr(line, ' ');
    const size_t firstLen = space ? size_t(space - line) : std::strlen(line);
    auto is = [&](const char* name) { return firstLen == std::strlen(name) && std::strncmp(line, name, firstLen) == 0; };

    if (is("camPos")) {
        p = line + firstLen;
        float v[6] = {0, 0, 0, 0, 0, 0};
        int count = 0;
        while (count < 6 && nextWord(p, word, len)) v[count++] = wordValue(word, len);
        // Nothing after the name, or nothing after the position: no change.
        if (count <= 3) return true;
        for (float f : v)
            if (!std::isfinite(f)) return true;
        // Only the direction counts: one whose squared length leaves the float
        // range (a part past about 1e19) is scaled by its largest part first,
        // or normalising it would give a transform of infinities and NaNs.
        elVec3 look(v[3], v[4], v[5]);
        if (!std::isfinite(look.lengthSquared())) {
            const float largest = std::max({std::fabs(look.x), std::fabs(look.y), std::fabs(look.z)});
            look = elVec3(look.x / largest, look.y / largest, look.z / largest);
        }
        transform.setLookDirection(look, elVec3(0, 1, 0));
        transform.row[3] = elVec3(v[0], v[1], v[2]);
        // Every line is answered; a refused one above gets the link's error reply.
        elSceneLink::send("OK\r\n;");
        return true;
    }
    if (is("camPosGet")) {
        char reply[256];
        const elVec3& t = transform.row[3];
        const elVec3& f = transform.row[2];
        std::snprintf(reply, sizeof(reply), "%.2f,%.2f,%.2f,%.2f,%.2f,%.2f;", t.x, t.y, t.z, f.x, f.y, f.z);
        elSceneLink::send(reply);
        return true;
    }
    return false;
}

void elFlyCam::approachChannel(int channel, float rate, float target) {
    float& c = speed[channel];
    float step = rate * frameTime;
    // Slowing down or reversing: (target - c) and (0 - c) share a sign.
    if ((target - c) * (0.0f - c) > 0.0f) step *= 5.0f;
    if (c < target)
        c = (c + step > target) ? target : c + step;
    else if (c > target)
        c = (c - step < target) ? target : c - step;
}

void elFlyCam::readInput() {
    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    if (!device) return;

    const elVec2 left = device->getStick(0);
    const elVec2 right = device->getStick(1);
    const float t0 = deadZone(device->getAxis(0), 0.75f);
    const float t1 = deadZone(device->getAxis(1), 0.75f);
    approachChannel(Sideways, 25.0f, -100.0f * deadZone(left.x, 1.0f));
    approachChannel(Forward, 25.0f, 100.0f * deadZone(left.y, 1.0f));
    approachChannel(Vertical, 25.0f, 100.0f * (t1 - t0));
    approachChannel(Pitch, 2.5f, -3.0f * deadZone(right.y, 1.0f));
    approachChannel(Yaw, 2.5f, 3.0f * deadZone(right.x, 1.0f));

    if (device->isDown(kRollUpButton)) roll += frameTime;
    if (device->isDown(kRollDownButton)) roll -= frameTime;
    if (device->isDown(kRollResetButton)) roll = 0.0f;

    if (elInputDevicePC* keys = device->getPCInput()) {
        struct Pair {
            int plus, minus, channel;
            float scale, rate;
        };
        static const Pair pairs[] = {
            {kPad4, kPad6, Sideways, 300.0f, 75.0f}, {kPad8, kPad2, Forward, 300.0f, 75.0f},
            {kPad7, kPad9, Vertical, 300.0f, 75.0f}, {kDigit2, kDigit1, Pitch, 9.0f, 7.5f},
            {kDigit4, kDigit3, Yaw, 9.0f, 7.5f},
        };
        for (const Pair& pair : pairs) {
            const float plus = keys->isDown(pair.plus) ? 1.0f : 0.0f;
            const float minus = keys->isDown(pair.minus) ? 1.0f : 0.0f;
            if (plus == 0.0f && minus == 0.0f) continue;
            approachChannel(pair.channel, pair.rate, pair.scale * (plus - minus));
        }
    }
}

// A turn about the world vertical axis, then about the camera's own first
// axis; the translation is kept.
void elFlyCam::turn(float yaw, float pitch) {
    transform.rotateWorldY(yaw);
    transform.rotateLocalX(pitch);
}

void elFlyCam::update(float dt, bool level, const elVec3* point, bool orbit) {
    if (!active) return;
    frameTime = dt;
    readInput();

    elInputManager* input = elInputManager::instance();
    elInputDevice* device = input ? input->getDevice(0) : nullptr;
    const bool fast = device && device->isDown(kFastButton);
    const bool slow = device && device->isDown(kSlowButton);
    const elVec3 up(0, 1, 0);

    if (orbit && point) {
        turn(speed[Yaw] * dt, -speed[Pitch] * dt);
        orbitDistance -= speed[Forward] * dt;
        if (orbitDistance < 2.0f) {
            orbitDistance = 2.0f;
            speed[Forward] = 0.0f;
        }
        const elVec3 eye = *point - transform.row[2] * orbitDistance;
        matrix43LookAt(*point, eye, transform, up);
        transform.rotateAboutOwnZAxis(roll);
        return;
    }

    const float m = slow ? 0.025f : (fast ? 5.0f : 1.0f);
    elVec3 v = transform.row[0];
    if (level) v.y = 0.0f;
    v.normalise();
    transform.row[3] += v * (m * speed[Sideways] * dt);

    elVec3 w = transform.row[2];
    if (level) w.y = 0.0f;
    w.normalise();
    transform.row[3].y += speed[Vertical] * dt;

    // Rebuild the rows without roll.
    const elVec3 forward = transform.row[2];
    transform.row[0] = elVec3::cross(up, forward).normalised();
    transform.row[1] = elVec3::cross(forward, transform.row[0]);
    transform.row[2] = elVec3::cross(transform.row[0], transform.row[1]);

    transform.row[3] += w * (m * speed[Forward] * dt);
    turn(-speed[Yaw] * dt, speed[Pitch] * dt);
    transform.rotateAboutOwnZAxis(roll);
    if (point) matrix43LookAt(*point, transform.row[3], transform, up);
}
