// Control keys and the control scheme come from the save profile, and pad
// readings from the outside: any mix of them must keep every control record
// in range and never crash.
#include <cstdint>
#include <cstdlib>

#include "game/input/inputmanager.h"
#include "game/input/inputservices.h"
#include "../../platform/win/input/input_fakes.h"
#include "platform/win/input/inputmanager.h"

namespace {

// Assembles four bytes little-endian into a signed value, e.g. bytes 01 00 00 80 give 0x80000001,
// which is negative; the caller's loop bound guarantees four readable bytes.
int32_t word(const uint8_t* p) {
    return int32_t(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
}

// Aborts rather than returning, so the fuzzer records any broken invariant as a crash with the
// input that caused it.
void check(bool ok) {
    if (!ok) std::abort();
}

// Range for the signed axes, -1 to 1 inclusive.
bool unit(float v) { return v >= -1.0f && v <= 1.0f; }
// Range for the pedal values, 0 to 1 inclusive.
bool positive(float v) { return v >= 0.0f && v <= 1.0f; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FakePads pads;
    FakeHost host;
    wsInputManager input;
    input.createDevices();
    input.activate();
    // Mask 0xF enables all four devices, so every pad slot the input can touch is read.
    input.setActiveDevices(0xF);
    gaInputManager manager;

    // Records of 6 bytes: kind, selector, 4-byte value.
    for (size_t at = 0; at + 6 <= size; at += 6) {
        // The loop bound skips a trailing record shorter than six bytes.
        const uint8_t kind = data[at];
        const uint8_t sel = data[at + 1];
        const int32_t value = word(data + at + 2);
        // Taking kind modulo 6 gives every byte one of the six actions, so no input is wasted.
        switch (kind % 6) {
            // The int8_t cast lets negative selectors reach setControlOption as negative indices.
            case 0: manager.setControlOption(int8_t(sel), value); break;
            case 1: manager.controlScheme = value; break;
            // The low bit of the selector picks key-up (0x101) or key-down (0x100), the Windows
            // message codes.
            case 2: input.onKeyMessage(sel & 1 ? 0x101 : 0x100, uint32_t(value)); break;
            case 3: {
                hostpad::PadState s;
                s.buttons = uint16_t(value);
                // The stick and trigger fields reuse overlapping bits of the same value, so one
                // record sets several readings at once.
                s.thumbLX = int16_t(value >> 16);
                s.thumbRY = int16_t(value >> 8);
                s.leftTrigger = sel;
                s.rightTrigger = uint8_t(value >> 24);
                // A set high bit unplugs the slot instead of setting it; sel & 3 keeps the slot
                // within 0 to 3.
                if (sel & 0x80) {
                    pads.unplug(sel & 3);
                } else {
                    pads.set(sel & 3, s);
                }
                break;
            }
            case 4:
                // The platform update runs before the manager's, the same order the tests' step()
                // uses.
                input.update(1.0f / 60.0f);
                manager.update();
                break;
            case 5:
                manager.resetControls();
                break;
        }
        // The records are checked after every record, not just at the end, so the first action
        // that breaks a range aborts.
        for (int p = 0; p < gaInputManager::kPlayers; ++p) {
            const gaPlayerControls& c = manager.controls(p);
            check(positive(c.accelerate) && positive(c.brake));
            check(unit(c.steer) && unit(c.pitch) && unit(c.leanPitch) && unit(c.roll));
            check(c.changeCamera <= 1 && c.drift <= 1 && c.trick1 <= 1 && c.trick2 <= 1 && c.action <= 1);
        }
        (void)manager.getKeyboardTurnAxis();
        (void)manager.getKeyboardPitchAxis();
    }
    return 0;
}
