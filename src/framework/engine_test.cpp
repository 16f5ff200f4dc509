// The engine test. Passes of growing sprite counts run through the ordinary frame pump, so what it
// measures is exactly what a game frame costs on this machine, pacing included.
#include "framework/engine_test.h"

#include <string>

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/log.h"
#include "framework/settings.h"
#include "platform/draw.h"
#include "platform/random.h"

namespace framework {

int TargetFps = 60;
bool FullSpriteBudgets = false;

namespace {

constexpr int kFirstCount = 500, kCountStep = 500, kLastCount = 20000, kFramesPerPass = 8;
constexpr int kMainFloor = 1000, kGlowFloor = 500, kParticleFloor = 250, kSlowFps = 30;

// One measuring frame: the background and the two logos the player sees, then count + 1 sprites
// drawn fully but invisibly (black, alpha 0) through the normal image path.
void DrawTestFrame(int count, float sprite_scale) {
    BeginFrame(1);
    DrawStripedBackground();
    ResetDrawState();
    ScaleTo(1.5f);
    platform::DrawImage(LogoImage, 0.3f * VirtualWidth, 0.3f * VirtualHeight);
    platform::DrawImage(SiteLogoImage, 0.7f * VirtualWidth, 0.7f * VirtualHeight);
    ScaleTo(1.0f);
    for (int i = 0; i <= count; ++i) {
        platform::SetRotation(static_cast<float>(platform::Rand(360, 1)));
        SetColorAlpha(0, 0, 0, 0.0f);
        platform::SetScale(sprite_scale, sprite_scale);
        const int x = platform::Rand(VirtualWidth, 1);
        const int y = platform::Rand(VirtualHeight, 1);
        platform::DrawImage(IconsSharp, static_cast<float>(x), static_cast<float>(y), 0);
    }
    FramePump(0);
}

// Runs the passes and returns the largest count that still held target - 2 (0 when none did).
int MeasureBest(int target, float sprite_scale) {
    int best = 0;
    for (int count = kFirstCount; count <= kLastCount; count += kCountStep) {
        for (int frame = 0; frame < kFramesPerPass; ++frame) DrawTestFrame(count, sprite_scale);
        const int fps = MeasuredFps;
        // The first pass only warms up: its rate still carries the smoothing from before the test.
        if (count == kFirstCount) continue;
        if (fps >= target - 2) best = count;
        if (fps <= target - 2) break;
    }
    return best;
}

void LogResults(int target) {
    LogLine("");
    LogLine("Engine Test Results");
    LogLine("");
    LogLine("\tMaximum Sprites Allowed for " + std::to_string(target) + " Frames Per Second");
    LogLine("\tMain sprites : " + std::to_string(SpriteLimits[MainSprites]));
    LogLine("\tGlowy Sprites : " + std::to_string(SpriteLimits[GlowSprites]));
    LogLine("\tParticles : " + std::to_string(SpriteLimits[ParticleSprites]));
    LogLine("");
}

// Keeps the budgets usable on any machine; a machine below the main floor drops to frameskip.
void ApplyFloors() {
    if (SpriteLimits[MainSprites] < kMainFloor) {
        SpriteLimits[MainSprites] = kMainFloor;
        TargetFps = kSlowFps;
        Settings[7] = 1;
    }
    if (SpriteLimits[GlowSprites] < kGlowFloor) SpriteLimits[GlowSprites] = kGlowFloor;
    if (SpriteLimits[ParticleSprites] < kParticleFloor) SpriteLimits[ParticleSprites] = kParticleFloor;
}

std::string FormatScale(float scale) {
    // Whole scales print without decimals ("2"), others with the shortest usual form.
    if (scale == static_cast<float>(static_cast<int>(scale))) return std::to_string(static_cast<int>(scale));
    std::string text = std::to_string(scale);
    while (!text.empty() && text.back() == '0') text.pop_back();
    return text;
}

}  // namespace

void EngineTest(int target_fps, float sprite_scale) {
    OverlayOn = 0;
    int target = Settings[7] == 1 ? kSlowFps : target_fps;
    TargetFps = target;
    SpriteLimits[MainSprites] = 500;
    SpriteLimits[GlowSprites] = 500;
    SpriteLimits[ParticleSprites] = 250;
    LogLine("Starting Engine Test");
    LogLine("Aiming for " + std::to_string(target) + "," + FormatScale(sprite_scale));

    const int best = FullSpriteBudgets ? kLastCount : MeasureBest(target, sprite_scale);
    LogLine("Test Complete");
    SpriteLimits[MainSprites] = static_cast<int>(best * 0.4);
    SpriteLimits[GlowSprites] = static_cast<int>(best * 0.4);
    SpriteLimits[ParticleSprites] = static_cast<int>(best * 0.2);
    LogResults(target);

    ApplyFloors();
    if (TargetFps == kSlowFps) LogLine("Settings Overwritten, Set to Default Lower Limits at 30fps.");
    LogLine("");
    OverlayOn = 0;
}

}  // namespace framework
