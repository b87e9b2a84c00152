/*
 * Reads game pads through SDL's game-controller layer behind the Backend interface: the free
 * functions forward to a backend set with setBackend, or else to one SdlBackend made on first use.
 * Each SdlBackend call takes one mutex, starts the subsystem lazily and refreshes the kSlots seats
 * before acting. Each slot keeps its last state and motor settings; a state gets a new packet
 * number only when its readings change, and enable switches reading and rumble off without
 * forgetting the motor settings.
 */
#include "platform/host/pad/pad.h"

#include <SDL.h>

#include <mutex>

namespace hostpad {
namespace {

class SdlBackend final : public Backend {
public:
    bool initialise() {
        std::lock_guard<std::mutex> lock(mutex_);
        return initialiseLocked();
    }

    bool getState(int slot, PadState& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The slot is checked first, so an out-of-range slot never starts SDL.
        if (slot < 0 || slot >= kSlots || !initialiseLocked()) return false;
        refresh();
        Slot& s = slots_[slot];
        if (!s.controller) return false;
        PadState now;
        // While disabled, the default-constructed state stands in for the pad's readings.
        if (enabled_) read(s.controller, now);
        // A slot's first reading always gets a number because its last packet is 0; after that the
        // number moves only when buttons, triggers or sticks change, e.g. two equal readings both
        // report the same packet.
        if (!sameReadings(now, s.last) || s.last.packet == 0) {
            // 0 is skipped on wrap-around, so it keeps meaning never read.
            if (++packet_ == 0) ++packet_;
            now.packet = packet_;
            s.last = now;
        }
        out = s.last;
        return true;
    }

    bool setVibration(int slot, uint16_t left, uint16_t right) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot < 0 || slot >= kSlots || !initialiseLocked()) return false;
        refresh();
        Slot& s = slots_[slot];
        if (!s.controller) return false;
        s.motorLeft = left;
        // Settings are stored even while disabled, so enable(true) sends them then.
        s.motorRight = right;
        if (enabled_) sendRumble(s);
        return true;
    }

    bool getBattery(int slot, BatteryInfo& out) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slot < 0 || slot >= kSlots || !initialiseLocked()) return false;
        refresh();
        Slot& s = slots_[slot];
        if (!s.controller) return false;
        return hostpad::batteryFromPowerLevel(SDL_JoystickCurrentPowerLevel(SDL_GameControllerGetJoystick(s.controller)), out);
    }

    void enable(bool on) override {
        std::lock_guard<std::mutex> lock(mutex_);
        if (enabled_ == on) return;
        enabled_ = on;
        if (!initialised_) return;
        for (Slot& s : slots_) {
            if (!s.controller) continue;
            if (on) {
                sendRumble(s);
            } else {
                // Stops the motors only; motorLeft and motorRight stay for the next enable(true).
                SDL_GameControllerRumble(s.controller, 0, 0, 0);
            }
        }
    }

private:
    struct Slot {
        SDL_GameController* controller = nullptr;
        SDL_JoystickID id = -1;
        PadState last;
        uint16_t motorLeft = 0, motorRight = 0;
    };

    bool initialiseLocked() {
        if (initialised_) return true;
        // A failed SDL start is remembered and never retried, so later calls fail at once.
        if (failed_) return false;
        // Pads keep reporting while the window is in the background; the
        // input layer decides what an inactive window may read.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
            failed_ = true;
            return false;
        }
        initialised_ = true;
        return true;
    }

    // Drops detached pads and seats new ones in the lowest free slot, so a
    // pad plugged in at any time is found and no pad changes slot.
    void refresh() {
        SDL_GameControllerUpdate();
        for (Slot& s : slots_) {
            if (s.controller && !SDL_GameControllerGetAttached(s.controller)) {
                SDL_GameControllerClose(s.controller);
                s.controller = nullptr;
                s.id = -1;
                // The slot is emptied fully, so the next pad seated there starts with packet 0 and
                // no motor setting.
                s.last = PadState{};
                s.motorLeft = s.motorRight = 0;
            }
        }
        const int count = SDL_NumJoysticks();
        for (int i = 0; i < count; ++i) {
            if (!SDL_IsGameController(i)) continue;
            const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(i);
            // Instance ids already seated are skipped, so a pad keeps its slot across refreshes.
            if (id < 0 || seated(id)) continue;
            Slot* free = nullptr;
            for (Slot& s : slots_) {
                if (!s.controller) {
                    free = &s;
                    break;
                }
            }
            // With every slot taken the remaining pads stay unseated until one is freed.
            if (!free) return;
            SDL_GameController* controller = SDL_GameControllerOpen(i);
            // A pad that fails to open is passed over and tried again on the next refresh.
            if (!controller) continue;
            free->controller = controller;
            free->id = id;
            free->last = PadState{};
        }
    }

    bool seated(SDL_JoystickID id) const {
        for (const Slot& s : slots_) {
            if (s.controller && s.id == id) return true;
        }
        return false;
    }

    // SDL reports down as positive; negating flips it, and negating -32768 would overflow int16,
    // so it becomes 32767.
    static int16_t flipY(Sint16 v) { return v == -32768 ? int16_t(32767) : int16_t(-v); }

    // Triggers come as 0..32767 and are reduced to a byte.
    static uint8_t triggerByte(Sint16 v) { return v <= 0 ? uint8_t(0) : uint8_t(v >> 7); }

    static void read(SDL_GameController* c, PadState& out) {
        static const struct {
            SDL_GameControllerButton button;
            uint16_t bit;
        } kButtons[] = {
            {SDL_CONTROLLER_BUTTON_DPAD_UP, kDpadUp},
            {SDL_CONTROLLER_BUTTON_DPAD_DOWN, kDpadDown},
            {SDL_CONTROLLER_BUTTON_DPAD_LEFT, kDpadLeft},
            {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, kDpadRight},
            {SDL_CONTROLLER_BUTTON_START, kStart},
            {SDL_CONTROLLER_BUTTON_BACK, kBack},
            {SDL_CONTROLLER_BUTTON_LEFTSTICK, kLeftThumb},
            {SDL_CONTROLLER_BUTTON_RIGHTSTICK, kRightThumb},
            {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, kLeftShoulder},
            {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, kRightShoulder},
            {SDL_CONTROLLER_BUTTON_A, kA},
            {SDL_CONTROLLER_BUTTON_B, kB},
            {SDL_CONTROLLER_BUTTON_X, kX},
            {SDL_CONTROLLER_BUTTON_Y, kY},
        };
        uint16_t buttons = 0;
        for (const auto& b : kButtons) {
            if (SDL_GameControllerGetButton(c, b.button)) buttons |= b.bit;
        }
        out.buttons = buttons;
        out.thumbLX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX);
        out.thumbLY = flipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTY));
        out.thumbRX = SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTX);
        out.thumbRY = flipY(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_RIGHTY));
        // E.g. 32767 >> 7 = 255 and 16384 gives 128.
        out.leftTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT));
        out.rightTrigger = triggerByte(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT));
    }

    // packet is left out, so only the readings decide whether a number is issued.
    static bool sameReadings(const PadState& a, const PadState& b) {
        return a.buttons == b.buttons && a.leftTrigger == b.leftTrigger && a.rightTrigger == b.rightTrigger &&
               a.thumbLX == b.thumbLX && a.thumbLY == b.thumbLY && a.thumbRX == b.thumbRX && a.thumbRY == b.thumbRY;
    }

    // A motor setting holds until the next one, so it is sent with the
    // longest duration the controller layer takes.
    static void sendRumble(Slot& s) {
        const bool running = s.motorLeft != 0 || s.motorRight != 0;
        // 0xFFFF milliseconds is the longest duration; with both motors at 0 a zero duration stops
        // them.
        SDL_GameControllerRumble(s.controller, s.motorLeft, s.motorRight, running ? 0xFFFFu : 0u);
    }

    std::mutex mutex_;
    bool initialised_ = false;
    bool failed_ = false;
    // Starts true, so pads read and rumble without any enable call.
    bool enabled_ = true;
    uint32_t packet_ = 0;  // one counter for all slots, so a new pad never repeats an old number
    Slot slots_[kSlots];
};

SdlBackend& sdl() {
    static SdlBackend* backend = new SdlBackend;  // lives until the process ends
    return *backend;
}

Backend* current = nullptr;

// A backend set through setBackend takes every call until it is set back to null.
Backend& active() { return current ? *current : sdl(); }

}  // namespace

bool batteryFromPowerLevel(int powerLevel, BatteryInfo& out) {
    switch (powerLevel) {
        // A wired pad reports the wired type at level 3; the battery levels map empty to full onto
        // 0 to 3 with the type unknown.
        case SDL_JOYSTICK_POWER_WIRED: out = {kBatteryWired, 3}; return true;
        case SDL_JOYSTICK_POWER_EMPTY: out = {kBatteryUnknown, 0}; return true;
        case SDL_JOYSTICK_POWER_LOW: out = {kBatteryUnknown, 1}; return true;
        case SDL_JOYSTICK_POWER_MEDIUM: out = {kBatteryUnknown, 2}; return true;
        case SDL_JOYSTICK_POWER_FULL: out = {kBatteryUnknown, 3}; return true;
        default: return false;  // no level known
    }
}

// With another backend set, initialise reports success without starting SDL.
bool initialise() { return current ? true : sdl().initialise(); }
bool getState(int slot, PadState& out) { return active().getState(slot, out); }
bool setVibration(int slot, uint16_t left, uint16_t right) { return active().setVibration(slot, left, right); }
bool getBattery(int slot, BatteryInfo& out) { return active().getBattery(slot, out); }
void enable(bool on) { active().enable(on); }
void setBackend(Backend* backend) { current = backend; }
Backend& sdlBackend() { return sdl(); }

}  // namespace hostpad
