// Process services: caption, standard output, heap statistics, termination signals, ending the
// process under the headless back-ends and entering the executable's folder.
#include "platform/system.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/internal.h"
#include "platform/service_backends.h"

namespace {

using namespace platform;

TEST(System, CaptionIsKeptWithoutAWindow) {
    SetCaption("Vantor - test");
    EXPECT_EQ(Caption(), "Vantor - test");
    SetCaption("");
    EXPECT_EQ(Caption(), "");
}

TEST(System, PrintWritesOneLineToStandardOutput) {
    testing::internal::CaptureStdout();
    Print("hello");
    Print("");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "hello\n\n");
}

TEST(System, MemoryInUseFollowsTheHeap) {
    TuneHeap();
    const long long before = MemoryInUse();
    constexpr std::size_t kSize = 48 << 20;  // beyond the mmap threshold too
    auto block = std::make_unique<char[]>(kSize);
    std::memset(block.get(), 1, kSize);
    const long long during = MemoryInUse();
    EXPECT_GE(during - before, static_cast<long long>(kSize));
    block.reset();
    EXPECT_LT(MemoryInUse(), during - static_cast<long long>(kSize) / 2);
}

TEST(System, EndProcessThrowsUnderHeadlessBackends) {
    detail::SetHeadlessBackends(true);
    EXPECT_TRUE(detail::HeadlessBackends());
    try {
        EndProcess(3);
        ADD_FAILURE() << "EndProcess returned";
    } catch (const ProcessEnded& ended) {
        EXPECT_EQ(ended.status, 3);
    }
    detail::SetHeadlessBackends(false);
    EXPECT_FALSE(detail::HeadlessBackends());
}

TEST(System, EndProcessEndsARealProcessWithItsStatus) {
    // Under the headless back-ends EndProcess throws instead; whatever ran before, they are off.
    detail::SetHeadlessBackends(false);
    EXPECT_EXIT(EndProcess(7), testing::ExitedWithCode(7), "");
}

// SIGTERM and SIGINT are noted, not acted on; the note stays until the signals are released,
// which gives them back as they were. One the process was started ignoring stays ignored.
TEST(TerminationSignals, AreNotedAndLeaveTheProcessRunning) {
    // Whatever handled SIGTERM before (an earlier test in the same process may have started SDL)
    // is what releasing gives back.
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    for (int signal : {SIGTERM, SIGINT}) {
        CatchTerminationSignals();
        EXPECT_FALSE(TerminationRequested());
        std::raise(signal);
        EXPECT_TRUE(TerminationRequested()) << signal;
        EXPECT_TRUE(TerminationRequested()) << "the note was cleared by reading it";
        ReleaseTerminationSignals();
        EXPECT_FALSE(TerminationRequested());
    }
    std::signal(SIGINT, SIG_IGN);
    CatchTerminationSignals();
    std::raise(SIGINT);
    EXPECT_FALSE(TerminationRequested());
    ReleaseTerminationSignals();
    struct sigaction action {};
    sigaction(SIGINT, nullptr, &action);
    EXPECT_EQ(action.sa_handler, SIG_IGN);
    std::signal(SIGINT, SIG_DFL);
    sigaction(SIGTERM, nullptr, &action);
    EXPECT_EQ(action.sa_handler, before.sa_handler);
}

// SDL's event system would otherwise install handlers that turn the signals into SDL_QUIT, the
// window's close request: started after the catching, it leaves the signals alone, and a
// subsystem started before it is overridden.
TEST(TerminationSignals, SdlDoesNotTurnThemIntoAQuitEvent) {
    for (bool sdl_first : {false, true}) {
        if (sdl_first) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        }
        CatchTerminationSignals();
        if (!sdl_first) {
            ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
        }
        std::raise(SIGTERM);
        SDL_PumpEvents();
        EXPECT_FALSE(SDL_HasEvent(SDL_QUIT)) << "SDL started first: " << sdl_first;
        EXPECT_TRUE(TerminationRequested());
        // Released first: SDL gives back only a handler of its own.
        ReleaseTerminationSignals();
        SDL_QuitSubSystem(SDL_INIT_EVENTS);
    }
}

TEST(TerminationSignals, ASecondSignalEndsTheProcessAtOnce) {
    EXPECT_EXIT(
        {
            CatchTerminationSignals();
            std::raise(SIGTERM);
            std::raise(SIGTERM);
            std::exit(0);
        },
        testing::KilledBySignal(SIGTERM), "");
}

// After a termination signal the process ends without the exit handlers (SDL's subsystems and
// the static destructors are left to the system).
TEST(TerminationSignals, EndProcessThenSkipsTheExitHandlers) {
    detail::SetHeadlessBackends(false);
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handlers ran", stderr); });
            CatchTerminationSignals();
            std::raise(SIGTERM);
            EndProcess(0);
        },
        testing::ExitedWithCode(0), "^$");
}

// The real clock's sleeps end within a step of the signal, and later ones do not sleep at all,
// so no wait keeps the program from saving and ending.
TEST(TerminationSignals, CutTheRealClocksSleepsShort) {
    detail::InstallClockBackend(nullptr);
    CatchTerminationSignals();
    std::thread signaller([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        std::raise(SIGTERM);
    });
    const auto started = std::chrono::steady_clock::now();
    Delay(3000);
    const auto slept = std::chrono::steady_clock::now() - started;
    signaller.join();
    EXPECT_GE(slept, std::chrono::milliseconds(100));
    EXPECT_LT(slept, std::chrono::milliseconds(400));
    const int before = MilliSecs();
    Delay(1000);
    EXPECT_LT(MilliSecs() - before, 5);
    ReleaseTerminationSignals();
    const int after = MilliSecs();
    Delay(30);
    EXPECT_GE(MilliSecs() - after, 30);
}

TEST(System, EnterExecutableFolder) {
    const std::string start = CurrentDir();
    ASSERT_TRUE(ChangeDir("/"));
    EnterExecutableFolder();
    // The test programs are built at the top of the build folder.
    char* expected = realpath(VANTOR_BUILD_DIR, nullptr);
    ASSERT_NE(expected, nullptr);
    EXPECT_EQ(CurrentDir(), expected);
    std::free(expected);
    ChangeDir(start);
}

}  // namespace
