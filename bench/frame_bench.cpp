// Where a frame's time goes on a real renderer: runs a scene through the frame pump, paced as the
// game runs it, and splits every frame into the screen's drawing, the hand-over of the queued
// drawing to the renderer, the pump's sleep and the present.
//
// Scenes:
//   engine  the engine test's frame at --count sprites: striped background, the two logos, then
//           count + 1 invisible sprites of the sharp icon strip at scale 2
//   game    a busy game: a wave set as the game generates it, 300 bullets and 3000 particles,
//           drawn within the sprite limits given by --limits (the engine test's budget)
//   swarm   the same with every enemy of the wave set active at once (about 400 on screen)
//
// Run from the build folder under a display, e.g.
//   xvfb-run -a -s "-screen 0 1600x1200x24" ./frame_bench --renderer 1 --scene engine --count 1500
// Options: --renderer 0|1|2, --scene engine|game|swarm, --count N, --frames F (240), --warmup W (60),
//   --slow 0|1 (slow-system mode), --fullscreen 0|1, --size WxH (800x600), --limits M,G,P,
//   --trace 1 (also one line per frame from the first on: its milliseconds and the pump's rate)
// Prints one line: the mean milliseconds of each part, the whole frame, the frame pump's own
// rate (MeasuredFps) and the presented frames per second.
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
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/settings.h"
#include "game/game.h"
#include "game/play_loop.h"
#include "platform/clock.h"
#include "platform/draw.h"
#include "platform/random.h"
#include "platform/system.h"

namespace {

struct Options {
    int renderer = 0;
    std::string scene = "engine";
    int count = 1000, frames = 240, warmup = 60;
    bool slow = false, fullscreen = false, trace = false;
    int width = 800, height = 600;
    int limits[3] = {100000, 100000, 100000};
};

[[noreturn]] void Usage(const char* program) {
    std::fprintf(stderr,
                 "usage: %s [--renderer 0|1|2] [--scene engine|game] [--count N] [--frames F] [--warmup W]"
                 " [--slow 0|1] [--fullscreen 0|1] [--size WxH] [--limits M,G,P] [--trace 0|1]\n",
                 program);
    std::exit(2);
}

Options ParseOptions(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; i += 2) {
        if (i + 1 >= argc) Usage(argv[0]);
        const std::string key = argv[i], value = argv[i + 1];
        const int number = std::atoi(value.c_str());
        if (key == "--renderer" && number >= 0 && number <= 2) {
            o.renderer = number;
        } else if (key == "--scene" && (value == "engine" || value == "game" || value == "swarm")) {
            o.scene = value;
        } else if (key == "--count" && number >= 0) {
            o.count = number;
        } else if (key == "--frames" && number > 0) {
            o.frames = number;
        } else if (key == "--warmup" && number >= 0) {
            o.warmup = number;
        } else if (key == "--slow") {
            o.slow = number != 0;
        } else if (key == "--trace") {
            o.trace = number != 0;
        } else if (key == "--fullscreen") {
            o.fullscreen = number != 0;
        } else if (key == "--size" && std::sscanf(value.c_str(), "%dx%d", &o.width, &o.height) == 2) {
        } else if (key == "--limits" &&
                   std::sscanf(value.c_str(), "%d,%d,%d", &o.limits[0], &o.limits[1], &o.limits[2]) == 3) {
        } else {
            Usage(argv[0]);
        }
    }
    return o;
}

double NowMs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return now.tv_sec * 1000.0 + now.tv_nsec / 1e6;
}

// The moments inside the frame pump, taken from its hooks: after the sleep (the music tick) and
// just before the present (the message stack).
double woke_at = 0, presenting_at = 0;

// The engine test's measuring frame at count sprites, as the test draws it.
void DrawEngineFrame(int count) {
    framework::BeginFrame(1);
    framework::DrawStripedBackground();
    framework::ResetDrawState();
    framework::ScaleTo(1.5f);
    platform::DrawImage(framework::LogoImage, 0.3f * framework::VirtualWidth, 0.3f * framework::VirtualHeight);
    platform::DrawImage(framework::SiteLogoImage, 0.7f * framework::VirtualWidth,
                        0.7f * framework::VirtualHeight);
    framework::ScaleTo(1.0f);
    for (int i = 0; i <= count; ++i) {
        platform::SetRotation(static_cast<float>(platform::Rand(360, 1)));
        framework::SetColorAlpha(0, 0, 0, 0.0f);
        platform::SetScale(2, 2);
        const int x = platform::Rand(framework::VirtualWidth, 1);
        const int y = platform::Rand(framework::VirtualHeight, 1);
        platform::DrawImage(framework::IconsSharp, static_cast<float>(x), static_cast<float>(y), 0);
    }
}

struct Parts {
    double draw = 0, submit = 0, sleep = 0, present = 0, frame = 0;
    int frames = 0, presented = 0;
    int counts[3] = {};  // budgeted sprites of the last presented frame
};

bool OpenDisplay(const Options& o) {
    if (!platform::SetGraphicsDriver(o.renderer)) return false;
    int depth = 0;
    if (o.fullscreen) {
        for (int d : {32, 24, 16}) {
            if (depth == 0 && platform::GraphicsModeExists(o.width, o.height, d, 0)) depth = d;
        }
        if (depth == 0) return false;
    }
    if (!platform::Graphics(o.width, o.height, depth, 60, 0)) return false;
    framework::DisplayWidth = o.width;
    framework::DisplayHeight = o.height;
    int vw = 0, vh = 0;
    framework::ChooseVirtualResolution(o.width, o.height, vw, vh);
    framework::VirtualWidth = vw;
    framework::VirtualHeight = vh;
    platform::SetVirtualResolution(static_cast<float>(vw), static_cast<float>(vh));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const Options o = ParseOptions(argc, argv);
    platform::EnterExecutableFolder();
    platform::TuneHeap();
    game::RegisterHooks();  // the game's identity names its folder
    std::filesystem::current_path(std::filesystem::path("Files") / framework::GameFolder());
    framework::ResetSettings();
    framework::Settings[7] = o.slow ? 1 : 0;
    framework::Settings[12] = framework::Settings[13] = 0;  // no sound: the mixer is not measured
    if (!OpenDisplay(o)) {
        std::fprintf(stderr, "frame_bench: cannot open renderer %d at %dx%d%s\n", o.renderer, o.width, o.height,
                     o.fullscreen ? " fullscreen" : "");
        return 1;
    }
    framework::AssetsLoaded = 1;  // no loading splash
    framework::LoadCommonAssets();
    framework::OverlayOn = 0;  // as the engine test leaves it
    for (int c = 0; c < 3; ++c) framework::SpriteLimits[c + 1] = o.limits[c];
    bench::World world;
    const bool game = o.scene != "engine";
    if (game) {
        bench::StartBusyGame();
        if (o.scene == "swarm") bench::ActivateAllEnemies();
        world = bench::SaveWorld();
    }
    framework::Screens.music_tick = [] { woke_at = NowMs(); };
    framework::Screens.draw_messages = [] { presenting_at = NowMs(); };

    Parts parts;
    framework::LastFrameTime = platform::MilliSecs();
    const double started = NowMs();
    double measuring_since = started;
    for (int f = 0; f < o.warmup + o.frames; ++f) {
        if (f == o.warmup) {
            parts = Parts{};
            measuring_since = NowMs();
        }
        const bool drawn = framework::IsDrawnFrame();
        const double t0 = NowMs();
        if (game) {
            bench::RestoreWorld(world);
            game::UpdateAndDrawFrame();
        } else {
            DrawEngineFrame(o.count);
        }
        const double t1 = NowMs();
        if (drawn) {
            for (int c = 0; c < 3; ++c) parts.counts[c] = framework::SpriteCounts[c + 1];
        }
        platform::SubmitDrawing();  // timed on its own; the pump's own hand-over then finds little left
        const double t2 = NowMs();
        presenting_at = 0;
        framework::FramePump(0);
        const double t3 = NowMs();
        parts.draw += t1 - t0;
        parts.submit += t2 - t1;
        parts.sleep += woke_at - t2;
        if (drawn) {
            parts.present += t3 - presenting_at;
            ++parts.presented;
        }
        parts.frame += t3 - t0;
        ++parts.frames;
        if (o.trace) std::printf("frame=%d ms=%.2f measured_fps=%d\n", f, t3 - t0, framework::MeasuredFps);
    }
    const double seconds = (NowMs() - measuring_since) / 1000.0;
    const double n = parts.frames;
    std::string name = platform::GraphicsRendererName();
    std::replace(name.begin(), name.end(), '\n', ' ');
    std::printf(
        "renderer=%d scene=%s count=%d slow=%d size=%dx%d%s draw_ms=%.2f submit_ms=%.2f sleep_ms=%.2f "
        "present_ms=%.2f frame_ms=%.2f measured_fps=%d logic_fps=%.1f presented_fps=%.1f drawn=%d/%d/%d "
        "backend=%s\n",
        o.renderer, o.scene.c_str(), o.scene == "engine" ? o.count : 0, o.slow ? 1 : 0, o.width, o.height,
        o.fullscreen ? "-fullscreen" : "", parts.draw / n, parts.submit / n, parts.sleep / n,
        parts.presented ? parts.present / parts.presented : 0.0, parts.frame / n, framework::MeasuredFps,
        n / seconds, parts.presented / seconds, parts.counts[0], parts.counts[1], parts.counts[2], name.c_str());
    std::fflush(stdout);
    platform::EndGraphics();
    return 0;
}
