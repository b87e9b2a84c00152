// Window messages and stored key codes are outside data for the input layer:
// any sequence of them must leave the state in range and never crash.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "input_fakes.h"
#include "platform/win/input/input.h"
#include "platform/win/input/inputmanager.h"
#include "platform/win/input/inputpc.h"
#include "platform/win/input/inputx360.h"

namespace {

// Reads the fuzzer's bytes as six-byte records and hands each one to the input manager as a key or
// mouse message, a frame update, a key binding, a pad reading, a focus change, a wheel setting or
// a round of queries, chosen by the first byte modulo 8. After every record it aborts if any
// readable state has left its range. The fakes are declared before the manager, so the pad backend
// and window host stay installed for the manager's whole life. word joins four bytes lowest first,
// so the same input means the same value on any host.
uint32_t word(const uint8_t* p) { return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24; }

// Aborting rather than returning makes the fuzzer report an out-of-range state as a crash,
// together with the input that caused it.
void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakePads pads;
    FakeHost host;
    wsInputManager manager;
    manager.createDevices();
    manager.activate();
    // 0xF makes players 0 to 3 active, so each update reaches every device the checks below read.
    manager.setActiveDevices(0xF);

    // Records of 6 bytes: kind, selector, 4-byte value.
    for (size_t at = 0; at + 6 <= size; at += 6) {
        // A trailing record shorter than six bytes fails the loop bound and is dropped.
        const uint8_t kind = data[at];
        const uint8_t sel = data[at + 1];
        const uint32_t value = word(data + at + 2);
        switch (kind % 8) {
            // The selector's low three bits give message numbers 0x100 to 0x107, while the full
            // 32-bit value is the key code, so codes far beyond the key table occur.
            case 0: manager.onKeyMessage(0x100 + (sel & 7), value); break;
            case 1: manager.onMouseMessage(0x200 + (sel & 15), value); break;
            case 2: manager.update(float(sel) / 64.0f); break;
            // The bit is cut to 12 bits, so it is often not a single bit. The key is the same four
            // bytes XORed with a fixed mask, so it spans the whole int range, negatives included.
            case 3: manager.device(sel & 3)->pc()->setKeyBinding(value & 0xFFF, int(word(data + at + 2) ^ 0x5A5A5A5A)); break;
            case 4: {
                hostpad::PadState s;
                // The buttons are copied as raw bytes, so they depend on host byte order. The
                // selector picks both the pad slot and the right trigger.
                std::memcpy(&s.buttons, data + at + 2, 2);
                s.thumbLX = int16_t(value >> 16);
                s.thumbLY = int16_t(value);
                s.leftTrigger = uint8_t(value >> 8);
                s.rightTrigger = sel;
                pads.set(sel & 3, s);
                break;
            }
            case 5: (sel & 1) ? manager.activate() : manager.deactivate(); break;
            case 6:
                // Both unreadable settings and huge settings reach the wheel code.
                host.wheelSetting = value;
                host.wheelOk = sel & 1;
                break;
            case 7: {
                // Each query gets an arbitrary int code and its result is thrown away: only a
                // crash or a later failed check counts.
                wsInputPC& pc = *manager.device(sel & 3)->pc();
                const int code = int(value);
                (void)pc.isDown(code);
                (void)pc.wasPressed(code);
                (void)pc.wasReleased(code);
                (void)pc.isDoubleClicked(code);
                (void)pc.getWheel(code);
                break;
            }
        }
        // Limits checked after every record. The capture count is never negative, each wheel
        // remainder stays within one notch (±120), mouse buttons are 0 (up), 1 (down) or 2
        // (double-click), keys are 0 or 1, sticks lie in [-1, 1] and triggers in [0, 1].
        check(manager.captureCount() >= 0);
        for (int axis = 0; axis < 2; ++axis) {
            check(manager.wheelRemainder(axis) > -120 && manager.wheelRemainder(axis) < 120);
        }
        for (int b = 0; b < wsInputManager::kMouseButtons; ++b) {
            check(manager.mouseButton(b) >= 0 && manager.mouseButton(b) <= 2);
        }
        for (int k = 0; k < wsInputManager::kKeys; ++k) check(manager.key(k) <= 1);
        for (int p = 0; p < 4; ++p) {
            wsInput& d = *manager.device(p);
            for (int i = 0; i < 2; ++i) {
                check(d.getStick(i).x >= -1.0f && d.getStick(i).x <= 1.0f);
                check(d.getStick(i).y >= -1.0f && d.getStick(i).y <= 1.0f);
                check(d.getAxis(i) >= 0.0f && d.getAxis(i) <= 1.0f);
            }
        }
    }
    return 0;
}
