// Measures one play-loop frame under load: a full wave set in EnemyList, 300 bullets and 3000
// particles, the logic and drawing of the frame (without the frame pump's pacing) plus the
// score popups and the present. The world is put back before every measured frame, so each one
// does the same work.
//
// Run from the build folder:
//   ./game_bench headless [frames]        the draw-call recorder (no display needed)
//   xvfb-run -a -s "-screen 0 1600x1200x24" ./game_bench gl [frames]   the OpenGL renderer
// Prints one line per scenario: "fresh" is a wave set as generated (most enemies waiting),
// "active" makes every enemy active, so each of them tests every bullet.
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "busy_game.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/game_info.h"
#include "framework/settings.h"
#include "game/entities.h"
#include "game/game.h"
#include "game/play_loop.h"
#include "platform/draw.h"
#include "platform/headless/headless.h"
#include "platform/system.h"

namespace {

double ClockMs(clockid_t clock) {
    timespec now{};
    clock_gettime(clock, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

struct Result {
    double cpu_mean, cpu_median, wall_mean, process_mean;
};

Result Measure(const bench::World& world, int frames) {
    std::vector<double> cpu, wall, process;
    for (int i = 0; i < frames + 20; ++i) {
        bench::RestoreWorld(world);
        const double c0 = ClockMs(CLOCK_THREAD_CPUTIME_ID), w0 = ClockMs(CLOCK_MONOTONIC),
                     p0 = ClockMs(CLOCK_PROCESS_CPUTIME_ID);
        game::UpdateAndDrawFrame();
        scores::DrawScorePopups();
        platform::Flip(0);
        if (i < 20) continue;  // warm-up
        cpu.push_back(ClockMs(CLOCK_THREAD_CPUTIME_ID) - c0);
        wall.push_back(ClockMs(CLOCK_MONOTONIC) - w0);
        process.push_back(ClockMs(CLOCK_PROCESS_CPUTIME_ID) - p0);
    }
    auto mean = [](const std::vector<double>& v) {
        double sum = 0;
        for (double x : v) sum += x;
        return sum / static_cast<double>(v.size());
    };
    std::vector<double> sorted = cpu;
    std::sort(sorted.begin(), sorted.end());
    return {mean(cpu), sorted[sorted.size() / 2], mean(wall), mean(process)};
}

void Report(const char* backend, const char* scenario, const Result& r) {
    int active = 0;
    for (const game::die& e : game::EnemyList) active += e.w == 0;
    std::printf(
        "%s %s: enemies=%zu active=%d bullets=300 particles=3000 cpu_ms_per_frame=%.3f (median %.3f) "
        "wall_ms=%.3f process_cpu_ms=%.3f drawn=%d/%d/%d\n",
        backend, scenario, game::EnemyList.size(), active, r.cpu_mean, r.cpu_median, r.wall_mean,
        r.process_mean, framework::SpriteCounts[1], framework::SpriteCounts[2], framework::SpriteCounts[3]);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const bool gl = argc > 1 && std::string(argv[1]) == "gl";
    const int frames = argc > 2 ? std::max(10, std::atoi(argv[2])) : 300;
    platform::EnterExecutableFolder();
    platform::TuneHeap();
    game::RegisterHooks();  // the game's identity names its folder
    std::filesystem::current_path(std::filesystem::path("Files") / framework::GameFolder());
    if (!gl) platform::headless::UseHeadlessBackends(0);
    framework::ResetSettings();
    framework::Settings[12] = framework::Settings[13] = 0;  // no sound: the mixer is not measured
    if (gl && !platform::SetGraphicsDriver(0)) {
        std::fprintf(stderr, "OpenGL renderer not available\n");
        return 1;
    }
    if (!platform::Graphics(800, 600, 0, 60, 0)) {
        std::fprintf(stderr, "Could not open the display\n");
        return 1;
    }
    platform::SetVirtualResolution(1280, 960);
    framework::VirtualWidth = 1280;
    framework::VirtualHeight = 960;
    platform::AutoMidHandle(true);
    // Budgets high enough that every draw of the workload is made.
    for (int c = 1; c <= 3; ++c) framework::SpriteLimits[c] = 100000;
    bench::StartBusyGame();
    const char* backend = gl ? "opengl" : "headless";
    const bench::World fresh = bench::SaveWorld();
    Report(backend, "fresh", Measure(fresh, frames));
    bench::RestoreWorld(fresh);
    bench::ActivateAllEnemies();
    const bench::World active = bench::SaveWorld();
    Report(backend, "active", Measure(active, frames));
    platform::EndGraphics();
    return 0;
}
