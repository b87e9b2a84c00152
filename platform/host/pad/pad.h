#pragma once
// Game pads for the input layer: four player slots read like the classic
// console pad (button word, two sticks, two trigger bytes, packet number),
// backed by SDL game controllers. A pad keeps its slot while it stays
// plugged in; a newly plugged pad takes the lowest free slot.
#include <cstdint>

namespace hostpad {

constexpr int kSlots = 4;

// Button word bits.
enum : uint16_t {
    kDpadUp = 0x0001,
    kDpadDown = 0x0002,
    kDpadLeft = 0x0004,
    kDpadRight = 0x0008,
    kStart = 0x0010,
    kBack = 0x0020,
    kLeftThumb = 0x0040,
    kRightThumb = 0x0080,
    kLeftShoulder = 0x0100,
    kRightShoulder = 0x0200,
    kA = 0x1000,
    kB = 0x2000,
    kX = 0x4000,
    kY = 0x8000,
};

struct PadState {
    uint32_t packet = 0;  // changes whenever the readings change; never 0 while connected
    uint16_t buttons = 0;
    uint8_t leftTrigger = 0;   // 0..255
    uint8_t rightTrigger = 0;  // 0..255
    int16_t thumbLX = 0, thumbLY = 0;  // y positive up
    int16_t thumbRX = 0, thumbRY = 0;
};

enum BatteryType : uint8_t {
    kBatteryDisconnected = 0,
    kBatteryWired = 1,
    kBatteryAlkaline = 2,
    kBatteryUnknown = 0xFF,
};

struct BatteryInfo {
    uint8_t type = kBatteryDisconnected;
    uint8_t level = 0;  // 0 empty, 1 low, 2 medium, 3 full
};

// The source of pad readings. The SDL one is the default; tests may install
// their own to script what the pads report.
class Backend {
public:
    virtual ~Backend() = default;
    virtual bool getState(int slot, PadState& out) = 0;
    virtual bool setVibration(int slot, uint16_t left, uint16_t right) = 0;
    virtual bool getBattery(int slot, BatteryInfo& out) = 0;
    virtual void enable(bool on) = 0;
};

// Starts the controller subsystem. Call once on the primary thread before the
// first read; later calls do nothing. False when no pad can ever be read.
bool initialise();

// False when no pad sits in the slot (or the slot is out of range).
// While pads are disabled a connected pad reads neutral.
bool getState(int slot, PadState& out);
// Motor speeds, left (low frequency) and right (high frequency).
bool setVibration(int slot, uint16_t left, uint16_t right);
bool getBattery(int slot, BatteryInfo& out);
// Disabled pads read neutral and do not vibrate; enabling again restores
// the last requested motor speeds.
void enable(bool on);

// The battery report for a controller power level (SDL_JoystickPowerLevel
// value); false when the level is unknown.
bool batteryFromPowerLevel(int powerLevel, BatteryInfo& out);

// Installs another backend (null restores the SDL one). Not thread-safe:
// for tests and start-up only.
void setBackend(Backend* backend);
Backend& sdlBackend();

}  // namespace hostpad
