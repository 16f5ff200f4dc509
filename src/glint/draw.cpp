// Glint's picture of a frame: the backdrop, the neon frame of the field, glowing bricks, the
// paddle, balls, capsules, sparks and the outlined lines of score, level and lives.
#include "glint/draw.h"

#include <string>

#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/program.h"
#include "glint/rules.h"
#include "glint/world.h"
#include "platform/draw.h"

namespace glint {
namespace {

using framework::DrawSprite;
using framework::ResetDrawState;
using framework::ScaleTo;
using framework::SetColorAlpha;
using framework::UseBlend;

// A plain colour as three 0–255 components, handed to SetColorAlpha as floats.
struct Tint {
    int r, g, b;
};

// All three tables are indexed by power kind, so they must keep the same order and PowerKinds
// entries each. DrawCapsules takes the tint and letter, DrawHud the tint and name, and DrawPaddle
// the wide tint.
const Tint kPowerTints[PowerKinds] = {{80, 150, 255}, {200, 110, 255}, {90, 230, 130}, {255, 90, 140}, {255, 140, 40}};
const char* const kPowerLetters[PowerKinds] = {"W", "M", "S", "+", "B"};
const char* const kPowerNames[PowerKinds] = {"WIDE", "MULTI", "SLOW", "LIFE", "BLAZE"};

// Fonts sit in one flat table with ten sizes per family, so family 2, size 4 picks entry 14. A
// size of 10 or more would reach into the next family.
void UseFont(int family, int size) {
    platform::SetImageFont(framework::SizedFonts[(family - 1) * 10 + size]);
}

// Text with a dark rim, so it reads over bright bricks and sparks.
void OutlinedText(int x, int y, const std::string& text, int halign, Tint tint, float alpha = 1) {
    ResetDrawState();
    SetColorAlpha(8, 8, 14, alpha * 0.85f);
    // The rim is the text drawn eight times, two pixels off in each direction except the centre,
    // in near-black at 85% of the given alpha. The tinted text then goes on top.
    for (int dx = -2; dx <= 2; dx += 2) {
        for (int dy = -2; dy <= 2; dy += 2) {
            if (dx != 0 || dy != 0) framework::DrawTextAligned(x + dx, y + dy, text, halign, 1);
        }
    }
    SetColorAlpha(static_cast<float>(tint.r), static_cast<float>(tint.g), static_cast<float>(tint.b), alpha);
    framework::DrawTextAligned(x, y, text, halign, 1);
}

// The backdrop, and two slow clouds of light drifting over it.
void DrawBackdrop() {
    ResetDrawState();
    // Opaque: drawn without blending, the cheapest way to cover the whole screen.
    UseBlend(0);
    platform::DrawImage(ImgBackdrop, 640, 480);
    UseBlend(3);
    // t runs from 0 to 1439, and drift rises from 0 to 1 over 720 frames and falls back again. At
    // t = 360 drift is 0.5, so the two clouds sit at x 450 and 500 and move in opposite
    // directions.
    const int t = FrameCount % 1440;
    const float drift = static_cast<float>(t < 720 ? t : 1440 - t) / 720;
    ScaleTo(6);
    SetColorAlpha(60, 40, 160, 0.25f);
    DrawSprite(ImgGlow, static_cast<int>(150 + 600 * drift), 220, 0, framework::GlowSprites);
    SetColorAlpha(20, 120, 170, 0.2f);
    DrawSprite(ImgGlow, static_cast<int>(750 - 500 * drift), 400, 0, framework::GlowSprites);
}

// The field's edges as neon tubes: a wide faint stroke under a thin bright one.
void DrawFieldFrame() {
    ResetDrawState();
    UseBlend(3);
    // The same triangle shape over 120 frames: pulse climbs from 0 to 1 and back. The wide
    // stroke's alpha therefore swings between 0.15 and 0.25, while the thin stroke stays at 0.9.
    const float pulse = static_cast<float>(FrameCount % 120 < 60 ? FrameCount % 60 : 60 - FrameCount % 60) / 60;
    // Orange while blaze runs, close to the balls' blaze glow; cyan otherwise.
    const Tint edge = BlazeFrames > 0 ? Tint{255, 120, 40} : Tint{60, 200, 255};
    for (int pass = 0; pass < 2; ++pass) {
        const float width = pass == 0 ? 10.0f : 3.0f;
        SetColorAlpha(static_cast<float>(edge.r), static_cast<float>(edge.g), static_cast<float>(edge.b),
                      pass == 0 ? 0.15f + 0.1f * pulse : 0.9f);
        // The left and right tubes sit just outside FieldLeft and FieldRight, and the top tube
        // spans both tubes' widths above FieldTop. No bottom edge is drawn.
        platform::DrawRect(FieldLeft - width, FieldTop - width, width, 960);
        platform::DrawRect(FieldRight, FieldTop - width, width, 960);
        platform::DrawRect(FieldLeft - width, FieldTop - width, FieldRight - FieldLeft + 2 * width, width);
    }
}

// The brick's colour now (carriers cycle through the palette) and its brightness (dimmer as a
// brick of several hits takes them).
Tint ShownColor(const Brick& brick, float& shade) {
    // A copy is recoloured, so the carrier's cycling never changes the brick in the world.
    Brick shown = brick;
    // A new colour every 6 frames, offset by column so neighbouring carriers differ. Mod 8 keeps
    // the index within the first eight colours of BrickColor.
    if (brick.kind == CarrierBrick) shown.color = (FrameCount / 6 + brick.column) % 8;
    Tint tint{0, 0, 0};
    BrickColor(shown, tint.r, tint.g, tint.b);
    // Plain bricks dim as they lose hits: a two-hit brick with one hit left gets 0.55 + 0.45 × 0.5
    // = 0.775. Every other kind stays at 1.
    shade = brick.kind == PlainBrick
                ? 0.55f + 0.45f * static_cast<float>(brick.hits) / static_cast<float>(brick.max_hits)
                : 1.0f;
    return tint;
}

// In passes of one picture and one blend each, so the renderer gets them in few batches: the
// bodies, the steel, then the additive glows, the carriers' stars and the flashes of hits.
void DrawBricks() {
    ResetDrawState();
    // Every ShownColor call writes shade before it is read, so this one variable serves all the
    // passes.
    float shade = 1;
    for (const Brick& brick : Bricks) {
        // Steel is skipped here and drawn untinted in the next pass.
        if (brick.kind == SteelBrick) continue;
        const Tint c = ShownColor(brick, shade);
        SetColorAlpha(static_cast<float>(c.r) * shade, static_cast<float>(c.g) * shade, static_cast<float>(c.b) * shade);
        DrawSprite(ImgBrick, static_cast<int>(BrickX(brick)), static_cast<int>(BrickY(brick)), 0, framework::MainSprites);
    }
    SetColorAlpha(255, 255, 255);
    for (const Brick& brick : Bricks) {
        if (brick.kind != SteelBrick) continue;
        DrawSprite(ImgSteel, static_cast<int>(BrickX(brick)), static_cast<int>(BrickY(brick)), 0, framework::MainSprites);
    }
    UseBlend(3);
    for (const Brick& brick : Bricks) {
        if (brick.kind == SteelBrick) continue;
        const Tint c = ShownColor(brick, shade);
        SetColorAlpha(static_cast<float>(c.r), static_cast<float>(c.g), static_cast<float>(c.b), 0.28f * shade);
        // The glow sprite is placed 16 pixels up and left of the brick so it spreads around it.
        // Dimmed bricks glow fainter through 0.28 × shade.
        DrawSprite(ImgBrickGlow, static_cast<int>(BrickX(brick)) - 16, static_cast<int>(BrickY(brick)) - 16, 0,
                   framework::GlowSprites);
    }
    for (const Brick& brick : Bricks) {
        if (brick.kind != CarrierBrick) continue;
        // Each carrier's star pulses over 40 frames, started 7 frames later per column. The scale
        // runs from 2 to 3, and half = 6 × scale keeps the star centred on the brick.
        const int beat = (FrameCount + brick.column * 7) % 40;
        const float pulse = static_cast<float>(beat < 20 ? beat : 40 - beat) / 20;
        ScaleTo(2 + pulse);
        SetColorAlpha(255, 255, 255, 0.6f + 0.4f * pulse);
        const float half = 6 * (2 + pulse);
        DrawSprite(ImgSpark, static_cast<int>(BrickX(brick) + BrickW / 2 - half),
                   static_cast<int>(BrickY(brick) + BrickH / 2 - half), 0, framework::GlowSprites);
    }
    ScaleTo(1);
    for (const Brick& brick : Bricks) {
        // A hit sets flash to 8 and each frame counts it down, so the white overlay fades from 0.8
        // to 0.1. Steel is not filtered out here, so it flashes too.
        if (brick.flash <= 0) continue;
        SetColorAlpha(255, 255, 255, static_cast<float>(brick.flash) / 10);
        DrawSprite(ImgBrick, static_cast<int>(BrickX(brick)), static_cast<int>(BrickY(brick)), 0, framework::GlowSprites);
    }
}

void DrawCapsules() {
    for (const Capsule& capsule : Capsules) {
        // kind indexes the power tables directly, so it must lie in 0 to PowerKinds − 1, the range
        // HitBrick draws it from.
        const Tint tint = kPowerTints[capsule.kind];
        const int x = static_cast<int>(capsule.x), y = static_cast<int>(capsule.y);
        // The state is reset for each capsule, because each one switches from the additive glow to
        // its body and letter.
        ResetDrawState();
        UseBlend(3);
        ScaleTo(1.6f);
        SetColorAlpha(static_cast<float>(tint.r), static_cast<float>(tint.g), static_cast<float>(tint.b), 0.35f);
        // The offset is half the scaled glow: 51 at scale 1.6, just as the balls use 32 at scale 1
        // and 16 at 0.5, so the glow is centred on the point.
        DrawSprite(ImgGlow, x - 51, y - 51, 0, framework::GlowSprites);
        UseBlend(1);
        ScaleTo(1);
        SetColorAlpha(static_cast<float>(tint.r), static_cast<float>(tint.g), static_cast<float>(tint.b), 1);
        // The body's 28 by 13 half-size matches the catch test in StepCapsules.
        DrawSprite(ImgCapsule, x - 28, y - 13, 0, framework::MainSprites);
        UseFont(2, 2);
        OutlinedText(x, y, kPowerLetters[capsule.kind], 1, {255, 255, 255});
    }
}

void DrawPaddle() {
    ResetDrawState();
    // While the wide power runs, the paddle glows in that power's tint.
    const Tint glow = WideFrames > 0 ? kPowerTints[PowerWide] : Tint{60, 220, 255};
    UseBlend(3);
    // The horizontal scale follows PaddleW, so glow and body both stretch as StepPaddle eases the
    // width. The glow starts 0.8 × PaddleW left of centre.
    ScaleTo(PaddleW / 40, 1.2f);
    SetColorAlpha(static_cast<float>(glow.r), static_cast<float>(glow.g), static_cast<float>(glow.b), 0.45f);
    DrawSprite(ImgGlow, static_cast<int>(PaddleX - PaddleW * 0.8f), static_cast<int>(PaddleY - 26), 0,
               framework::GlowSprites);
    UseBlend(1);
    ScaleTo(PaddleW / 160, 1);
    SetColorAlpha(255, 255, 255, 1);
    DrawSprite(ImgPaddle, static_cast<int>(PaddleX - PaddleW / 2), static_cast<int>(PaddleY - 2), 0,
               framework::MainSprites);
}

// The glows and trails of every ball first (one additive batch), then the balls themselves.
void DrawBalls() {
    // Blaze outranks slow when both are running.
    const Tint glow = BlazeFrames > 0 ? Tint{255, 140, 40} : (SlowFrames > 0 ? Tint{90, 230, 130} : Tint{120, 220, 255});
    ResetDrawState();
    UseBlend(3);
    for (const Ball& ball : Balls) {
        ScaleTo(1);
        SetColorAlpha(static_cast<float>(glow.r), static_cast<float>(glow.g), static_cast<float>(glow.b), 0.7f);
        DrawSprite(ImgGlow, static_cast<int>(ball.x - 32), static_cast<int>(ball.y - 32), 0, framework::GlowSprites);
        // A fading trail where the ball was over the last frames.
        ScaleTo(0.5f);
        // Stuck balls get no trail. The three copies sit 1.5, 3 and 4.5 velocities back, with
        // alpha 0.5, 0.25 and about 0.17.
        for (int k = 1; k <= 3 && !ball.stuck; ++k) {
            const float back = static_cast<float>(k) * 1.5f;
            SetColorAlpha(static_cast<float>(glow.r), static_cast<float>(glow.g), static_cast<float>(glow.b),
                          0.5f / static_cast<float>(k));
            DrawSprite(ImgGlow, static_cast<int>(ball.x - ball.vx * back - 16), static_cast<int>(ball.y - ball.vy * back - 16),
                       0, framework::GlowSprites);
        }
    }
    // After the reset the ball bodies are drawn over every glow and trail from the first loop.
    ResetDrawState();
    for (const Ball& ball : Balls) {
        DrawSprite(ImgBall, static_cast<int>(ball.x - 12), static_cast<int>(ball.y - 12), 0, framework::MainSprites);
    }
}

void DrawSparks() {
    ResetDrawState();
    UseBlend(3);
    for (const Spark& spark : Sparks) {
        SetColorAlpha(static_cast<float>(spark.r), static_cast<float>(spark.g), static_cast<float>(spark.b), spark.alp);
        // Size follows alpha: a spark starting at 1 draws at scale 1.5 and shrinks toward 0.5 as
        // StepSparks fades it. half keeps it centred.
        ScaleTo(0.5f + spark.alp);
        const float half = 6 * (0.5f + spark.alp);
        DrawSprite(ImgSpark, static_cast<int>(spark.x - half), static_cast<int>(spark.y - half), 0,
                   framework::ParticleSprites);
    }
}

// Pads with leading zeros to at least digits characters, so 4250 with 7 gives "0004250". Longer
// numbers are left whole.
std::string Padded(int value, int digits) {
    std::string text = std::to_string(value);
    while (static_cast<int>(text.size()) < digits) text = "0" + text;
    return text;
}

void DrawHud() {
    UseFont(2, 4);
    // x 60, 640 and 1220 with halign 0, 1 and 2 spread score, layout and lives across the top.
    // Round is stored from 0, so it is shown plus one.
    OutlinedText(60, 48, "SCORE " + Padded(GameScore, 7), 0, {120, 255, 200});
    OutlinedText(640, 48, LayoutName(LayoutIndex) + "  -  Round " + std::to_string(Round + 1), 1, {255, 230, 120});
    OutlinedText(1220, 48, "LIVES " + std::to_string(Lives), 2, {255, 120, 160});
    ResetDrawState();
    // One ball icon per life, placed right to left from x 1040, with at most MaxLives of them.
    for (int i = 0; i < Lives && i < MaxLives; ++i) {
        DrawSprite(ImgBall, 1040 - 30 * i, 36, 0, framework::MainSprites);
    }
    // Running power-ups, each with the time it has left.
    const int frames[3] = {WideFrames, SlowFrames, BlazeFrames};
    // Only the three timed powers are listed; this array maps each timer to its tint and name.
    const int kinds[3] = {PowerWide, PowerSlow, PowerBlaze};
    int x = 60;
    UseFont(2, 2);
    for (int i = 0; i < 3; ++i) {
        if (frames[i] <= 0) continue;
        const Tint tint = kPowerTints[kinds[i]];
        // In its last 120 frames the label blinks, at 0.4 alpha for 10 of every 20 frames.
        const float fade = frames[i] < 120 && frames[i] % 20 < 10 ? 0.4f : 1.0f;
        OutlinedText(x, 930, kPowerNames[kinds[i]], 0, tint, fade);
        // Only running powers take a place, so they pack from the left.
        x += 120;
    }
}

void DrawBanners() {
    // The clear banner outranks the layout name. "Next" names LayoutIndex + 1, which LayoutName
    // wraps back to the first layout after the last.
    if (ClearFrames > 0) {
        UseFont(2, 7);
        OutlinedText(640, 470, "LEVEL CLEAR", 1, {255, 240, 120});
        UseFont(2, 3);
        OutlinedText(640, 540, "Next: " + LayoutName(LayoutIndex + 1), 1, {200, 230, 255});
    } else if (BannerFrames > 0) {
        // Full alpha until the last 30 frames, then a fade: 15 frames left gives 0.5.
        const float alpha = BannerFrames > 30 ? 1.0f : static_cast<float>(BannerFrames) / 30;
        UseFont(2, 7);
        OutlinedText(640, 600, LayoutName(LayoutIndex), 1, {200, 230, 255}, alpha);
    }
    bool waiting = false;
    // waiting becomes true if any ball sits on the paddle.
    for (const Ball& ball : Balls) waiting = waiting || ball.stuck;
    // The prompt shows for 40 of every 60 frames and never during the clear pause.
    if (waiting && ClearFrames == 0 && FrameCount % 60 < 40) {
        UseFont(2, 3);
        OutlinedText(640, 700, "Click to launch", 1, {255, 255, 255});
    }
}

}  // namespace

void DrawFrame() {
    // Each part draws over the ones before it, so this order sets the layering from backdrop to
    // banners.
    DrawBackdrop();
    DrawFieldFrame();
    DrawBricks();
    DrawCapsules();
    DrawPaddle();
    DrawBalls();
    DrawSparks();
    DrawHud();
    DrawBanners();
    // Leaves the draw state reset for anything drawn after the frame.
    ResetDrawState();
}

}  // namespace glint
