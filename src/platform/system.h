// Process services: caption, standard output, memory statistics, the executable's folder,
// termination signals and ending the process.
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
// Takes over the termination signals: SIGTERM (a desktop logout, a service stop, kill) and SIGINT
// (Ctrl+C in a terminal) no longer end the process on the spot but are noted for
// TerminationRequested, so the program can save and end at its next safe point. SDL is kept
// from turning them into a window-close request. A signal the process was started with ignored
// (SIGINT in a script's background job) stays ignored. A second signal, while the first is still
// unanswered, ends the process the default way, so a program stuck somewhere can still be stopped.
void CatchTerminationSignals();
// Whether a termination signal arrived since CatchTerminationSignals. It is never cleared: the
// program is to save and end. While it is set the real clock's Delay returns at once.
bool TerminationRequested();
// Gives the signals back to the handling CatchTerminationSignals found and forgets a noted
// signal (for tests, which catch signals more than once in one process).
void ReleaseTerminationSignals();

// Ends the process with the status. Under the headless back-ends this throws ProcessEnded. After
// a termination signal only the display is closed first; the rest is left to the system.
[[noreturn]] void EndProcess(int status);

// Thrown by EndProcess under the headless back-ends, so tests can run a whole program.
struct ProcessEnded {
    int status;
};

}  // namespace platform
