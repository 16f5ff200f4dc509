// A door on what the program reads from the platform: keys, mouse, joysticks, typed characters,
// the close request, the clock and the calendar. Whatever is installed behind it sees every such
// value before the caller does and may hand back another one: a recorder keeps them, a player
// returns kept ones, so a game can run again exactly. Without a tap, reads go straight through.
// The platform's own timing (frame pacing, input refresh, voice timing) never passes the door.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What was read. The numbers are stored in replays: never renumber them.
enum class ReadKind : std::uint8_t {
    KeyDown = 1,
    KeyHit = 2,
    Char = 3,
    MouseX = 4,
    MouseY = 5,
    MouseDown = 6,
    MouseHit = 7,
    Wheel = 8,
    CloseRequested = 9,
    JoyCount = 10,
    JoyButtonCount = 11,
    JoyAxis = 12,  // the float's bits
    JoyHat = 13,   // the float's bits
    JoyDown = 14,
    Clock = 15,
    Date = 16,
    Time = 17,
    JoyName = 18,
};
inline constexpr int LastReadKind = 18;

class ReadTap {
  public:
    virtual ~ReadTap() = default;
    // The number a read of this kind returns; live() takes the platform's own reading (and,
    // for counters such as KeyHit, consumes it), so a tap that replaces the value need not call it.
    virtual std::int32_t Number(ReadKind kind, const std::function<std::int32_t()>& live) = 0;
    // The same for texts (the calendar, joystick names).
    virtual std::string Text(ReadKind kind, const std::function<std::string()>& live) = 0;
};

// Installs the tap every read passes; nullptr removes it. The caller keeps ownership.
void InstallReadTap(ReadTap* tap);
// The installed tap, or nullptr.
ReadTap* InstalledReadTap();

}  // namespace platform
