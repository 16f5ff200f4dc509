// Process services: caption, standard output, memory statistics, the executable's folder and
// ending the process.
#pragma once

#include <string>

namespace platform {

// Sets the window caption (also applied to any window opened later).
void SetCaption(const std::string& title);
std::string Caption();
// One line on standard output (diagnostics only).
void Print(const std::string& text);
// One line on standard error, for what a player starting the program from a terminal must read.
void PrintError(const std::string& text);

// Whether the program can expect a display to open: a desktop session (DISPLAY or
// WAYLAND_DISPLAY) or a video driver named in SDL_VIDEODRIVER (tests name "offscreen" or
// "dummy"). Without any, SDL would quietly draw off screen, where no player sees the game.
bool DisplayAvailable();

// Bytes currently in use by the program's heap.
long long MemoryInUse();
// Switches automatic reclaiming of unreferenced objects on or off.
void SetAutoReclaim(bool on);
// Reclaims objects no longer referenced; returns how many were released since the last call.
int Reclaim();

// Keeps freed heap memory in the process instead of trimming it and faulting it back in every
// frame (large trim and mmap thresholds). Called once at start-up.
void TuneHeap();

// The player's own folder for the application's files: $XDG_DATA_HOME/<app>/, or
// ~/.local/share/<app>/ when the variable is unset; created when missing. Ends in '/'; empty when
// it cannot be made.
std::string UserDataFolder(const std::string& app);

// Makes the folder holding the executable current (the real one: a link to the executable is
// followed). Called by main before anything else.
void EnterExecutableFolder();
// Ends the process with the status. Under the headless back-ends this throws ProcessEnded.
[[noreturn]] void EndProcess(int status);

// Thrown by EndProcess under the headless back-ends, so tests can run a whole program.
struct ProcessEnded {
    int status;
};

}  // namespace platform
