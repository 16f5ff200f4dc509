// Process services: the window caption, standard output, heap statistics, the released-object
// count behind Reclaim, the executable's folder, termination signals and ending the process.
#include "platform/system.h"

#include <SDL.h>
#include <malloc.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
// From the AddressSanitizer run-time (its header is not always installed).
extern "C" std::size_t __sanitizer_get_current_allocated_bytes();
#endif

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>

#include "platform/draw.h"
#include "platform/internal.h"

namespace platform {
namespace {

std::string caption;
bool auto_reclaim = true;
bool headless = false;
// Objects may be released wherever their last reference goes, so the counter is atomic.
std::atomic<int> released_since_reclaim{0};

// The program has one window; SDL numbers windows from 1, and a closed one leaves a gap.
void ApplyCaptionToWindows() {
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return;
    for (Uint32 id = 1; id <= 64; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) SDL_SetWindowTitle(window, caption.c_str());
    }
}

// The termination signal noted by the handler (0: none). The handler may run on any thread
// (the audio threads too), so it only touches this lock-free atomic.
std::atomic<int> termination_signal{0};
static_assert(std::atomic<int>::is_always_lock_free);

constexpr int kTerminationSignals[] = {SIGTERM, SIGINT};
// The handling found before CatchTerminationSignals, per entry of kTerminationSignals.
struct sigaction previous_actions[std::size(kTerminationSignals)];
bool signals_caught = false;

extern "C" void NoteTerminationSignal(int signal) {
    if (termination_signal.exchange(signal) == 0) return;
    // Asked twice: whatever the program is doing, the default action ends it now. Both calls
    // are async-signal-safe; the signal stays blocked until the handler returns.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace

void CatchTerminationSignals() {
    // SDL installs its own handlers (which post SDL_QUIT) when its event system starts, unless
    // told not to; a subsystem started earlier has installed them already and is overridden.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    struct sigaction action {};
    action.sa_handler = NoteTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i) {
        struct sigaction found {};
        sigaction(kTerminationSignals[i], nullptr, &found);
        if (!signals_caught) previous_actions[i] = found;
        if (found.sa_handler == SIG_IGN) continue;
        sigaction(kTerminationSignals[i], &action, nullptr);
    }
    signals_caught = true;
}

bool TerminationRequested() {
    return termination_signal.load() != 0;
}

void ReleaseTerminationSignals() {
    if (signals_caught) {
        for (std::size_t i = 0; i < std::size(kTerminationSignals); ++i)
            sigaction(kTerminationSignals[i], &previous_actions[i], nullptr);
    }
    signals_caught = false;
    SDL_ResetHint(SDL_HINT_NO_SIGNAL_HANDLERS);
    termination_signal.store(0);
}

namespace detail {

void NoteObjectReleased() {
    released_since_reclaim.fetch_add(1, std::memory_order_relaxed);
}

bool HeadlessBackends() {
    return headless;
}

void SetHeadlessBackends(bool on) {
    headless = on;
}

}  // namespace detail

void SetCaption(const std::string& title) {
    caption = title;
    ApplyCaptionToWindows();
}

std::string Caption() {
    return caption;
}

void Print(const std::string& text) {
    std::fputs(text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void PrintError(const std::string& text) {
    std::fputs(text.c_str(), stderr);
    std::fputc('\n', stderr);
}

bool DisplayAvailable() {
    if (detail::HeadlessBackends()) return true;
    for (const char* variable : {"SDL_VIDEODRIVER", "DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(variable);
        if (value && *value) return true;
    }
    return false;
}

long long MemoryInUse() {
#if defined(__SANITIZE_ADDRESS__)
    // AddressSanitizer replaces malloc, so glibc's statistics would stay flat.
    return static_cast<long long>(__sanitizer_get_current_allocated_bytes());
#endif
    const struct mallinfo2 info = mallinfo2();
    return static_cast<long long>(info.uordblks) + static_cast<long long>(info.hblkhd);
}

// Objects are reference counted and freed the moment their last reference goes, so there is
// nothing to collect either way; the switch is kept for callers that set it.
void SetAutoReclaim(bool on) {
    auto_reclaim = on;
}

int Reclaim() {
    return released_since_reclaim.exchange(0, std::memory_order_relaxed);
}

void TuneHeap() {
    // 256 MiB before free memory is returned to the system, and blocks up to glibc's ceiling of
    // 32 MiB come from the heap rather than fresh mappings, so per-frame buffers are reused.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

std::string UserDataFolder(const std::string& app) {
    // SDL names the folder by the XDG rules and creates it; an empty organisation adds no level.
    char* folder = SDL_GetPrefPath("", app.c_str());
    if (!folder) return "";
    std::string path = folder;
    SDL_free(folder);
    return path;
}

void EnterExecutableFolder() {
    char path[4096];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return;
    std::string folder(path, static_cast<size_t>(length));
    const auto slash = folder.find_last_of('/');
    if (slash == std::string::npos) return;
    folder.resize(slash == 0 ? 1 : slash);
    if (chdir(folder.c_str()) != 0) std::perror(("cannot enter " + folder).c_str());
}

void EndProcess(int status) {
    if (detail::HeadlessBackends()) throw ProcessEnded{status};
    std::fflush(stdout);
    // The display goes before SDL: images and fonts released during exit then find no sink to
    // hand their textures back to, instead of a sink whose window and context SDL has destroyed.
    // Closing the window also gives a fullscreen mode back to the desktop.
    EndGraphics();
    // After a termination signal the rest (SDL's subsystems, the static destructors) is left to
    // the system, which reclaims all of it: on a busy machine that teardown alone can take half a
    // second, and a logout or a service stop is waiting.
    if (TerminationRequested()) {
        std::fflush(stderr);
        std::_Exit(status);
    }
    SDL_Quit();
    std::exit(status);
}

}  // namespace platform
