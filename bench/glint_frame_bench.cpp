// Glint's busy scene on a real renderer, through the frame pump and paced as the game runs it:
// the "Prism" layout whole, twelve balls in flight, capsules falling, and the sparks topped up
// to --sparks every frame (2000 unless given), the game's rules and drawing running every
// frame. Prints the mean milliseconds of the game's step and drawing, the whole frame, the
// pump's own rate and the logic and presented frames per second.
//
// Run from the build folder under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" ./glint_frame_bench --renderer 1
// Options: --renderer 0|1|2, --frames F (600), --sparks N (2000), --limits M,G,P (the sprite
// budgets; unlimited unless given).
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/settings.h"
#include "glint/draw.h"
#include "glint/game.h"
#include "glint/rules.h"
#include "glint/world.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/random.h"
#include "platform/system.h"

namespace {

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// Twelve balls spread over the field, flying at different angles.
void FillBalls() {
    while (static_cast<int>(glint::Balls.size()) < glint::MaxBalls) {
        glint::Ball ball;
        const int i = static_cast<int>(glint::Balls.size());
        ball.x = static_cast<float>(120 + 90 * i);
        ball.y = static_cast<float>(500 + 25 * (i % 5));
        ball.vx = static_cast<float>(i % 2 ? 4 : -4);
        ball.vy = static_cast<float>(i % 3 ? -6 : 6);
        glint::Balls.push_back(ball);
    }
}

void FillSparks(int count) {
    while (static_cast<int>(glint::Sparks.size()) < count) {
        glint::Spark spark;
        spark.x = static_cast<float>(platform::Rnd(60, 1220));
        spark.y = static_cast<float>(platform::Rnd(120, 900));
        spark.gx = static_cast<float>(platform::Rnd(-6, 6));
        spark.gy = static_cast<float>(platform::Rnd(-7, 3));
        spark.r = platform::Rand(100, 255);
        spark.g = platform::Rand(100, 255);
        spark.b = platform::Rand(100, 255);
        spark.alp = static_cast<float>(platform::Rnd(0.3, 1));
        glint::Sparks.push_back(spark);
    }
}

void FillCapsules() {
    while (glint::Capsules.size() < 6) {
        glint::Capsule capsule;
        capsule.x = static_cast<float>(platform::Rnd(100, 1180));
        capsule.y = 200;
        capsule.kind = platform::Rand(0, glint::PowerKinds - 1);
        glint::Capsules.push_back(capsule);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int renderer = 0, frames = 600, sparks = 2000, limits[3] = {100000, 100000, 100000};
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string key = argv[i];
        if (key == "--renderer") renderer = std::atoi(argv[i + 1]);
        if (key == "--frames") frames = std::atoi(argv[i + 1]);
        if (key == "--sparks") sparks = std::atoi(argv[i + 1]);
        if (key == "--limits") std::sscanf(argv[i + 1], "%d,%d,%d", &limits[0], &limits[1], &limits[2]);
    }
    platform::EnterExecutableFolder();
    glint::RegisterHooks();
    std::filesystem::current_path(std::filesystem::path("Files") / framework::GameFolder());
    framework::ResetSettings();
    framework::Settings[12] = framework::Settings[13] = 0;  // no sound: the mixer is not measured
    if (!platform::SetGraphicsDriver(renderer) || !platform::Graphics(800, 600, 0, 60, 0)) {
        std::fprintf(stderr, "glint_frame_bench: cannot open renderer %d\n", renderer);
        return 1;
    }
    framework::DisplayWidth = 800;
    framework::DisplayHeight = 600;
    platform::SetVirtualResolution(1280, 960);
    framework::AssetsLoaded = 1;  // no loading splash
    framework::LoadCommonAssets();
    glint::LoadGameAssets();
    framework::OverlayOn = 0;
    for (int c = 0; c < 3; ++c) framework::SpriteLimits[c + 1] = limits[c];
    framework::Screens = framework::ScreenHooks{};
    glint::CreateGameState();
    glint::StartGame(1);
    platform::SeedRnd(4343);

    double game_ms = 0, frame_ms = 0;
    int counts[3] = {}, presented = 0;
    framework::LastFrameTime = platform::MilliSecs();
    const int warmup = 60;
    double since = NowMs();
    for (int f = 0; f < warmup + frames; ++f) {
        if (f == warmup) {
            game_ms = frame_ms = 0;
            presented = 0;
            since = NowMs();
        }
        const double t0 = NowMs();
        glint::BuildLayout(1);  // the whole layout every frame: the busiest wall of bricks
        FillBalls();
        FillSparks(sparks);
        FillCapsules();
        framework::BeginFrame(1);
        glint::StepPlay(640, false, 1);
        glint::StepSparks();
        glint::DrawFrame();
        const double t1 = NowMs();
        if (framework::IsDrawnFrame()) {
            for (int c = 0; c < 3; ++c) counts[c] = framework::SpriteCounts[c + 1];
            ++presented;
        }
        framework::FramePump(1);
        game_ms += t1 - t0;
        frame_ms += NowMs() - t0;
    }
    const double seconds = (NowMs() - since) / 1000.0;
    std::printf(
        "renderer=%d backend=%s balls=%zu sparks=%d game_ms=%.2f frame_ms=%.2f measured_fps=%d logic_fps=%.1f "
        "presented_fps=%.1f drawn=%d/%d/%d\n",
        renderer, platform::GraphicsRendererName().c_str(), glint::Balls.size(), sparks, game_ms / frames,
        frame_ms / frames, framework::MeasuredFps, frames / seconds, presented / seconds, counts[0], counts[1],
        counts[2]);
    platform::EndGraphics();
    return 0;
}
