// The settings-panel test fixture and its readers of the recorded frame.
#include "menus/support/menu_fixture.h"

#include <unistd.h>

#include <cmath>
#include <fstream>

#include "controls/controls.h"
#include "framework/display_setup.h"
#include "framework/draw_helpers.h"
#include "framework/frame_pump.h"
#include "framework/game_info.h"
#include "framework/hooks.h"
#include "framework/program.h"
#include "framework/settings.h"
#include "framework/settings_panel.h"
#include "menus/settings_menu.h"
#include "platform/draw.h"
#include "platform/headless/headless.h"
#include "platform/headless/script_input.h"

namespace fs = std::filesystem;
namespace hl = platform::headless;

namespace menu_testing {
namespace {

// The quads of the last frame a test ran, kept apart from the recorder, which forgets them when
// the readers below draw their reference pictures.
std::vector<hl::RecordedQuad> last_frame;

// Positions, texture coordinates and glow alphas all go through this absolute tolerance, so
// 100.004 matches 100.0 but 100.02 does not.
bool Near(float a, float b) {
    return std::fabs(a - b) < 0.01f;
}

// Left and Top take the smallest coordinate over all four corners, so the result does not depend
// on which corner the recorder stored first.
float Left(const hl::RecordedQuad& quad) {
    return std::min(std::min(quad.corners[0].x, quad.corners[1].x),
                    std::min(quad.corners[2].x, quad.corners[3].x));
}

float Top(const hl::RecordedQuad& quad) {
    return std::min(std::min(quad.corners[0].y, quad.corners[1].y),
                    std::min(quad.corners[2].y, quad.corners[3].y));
}

// Corners 0 and 2 are taken as opposite corners, so their midpoint is the quad's centre; a glow
// and an icon of different sizes still share it.
float CentreX(const hl::RecordedQuad& quad) {
    return (quad.corners[0].x + quad.corners[2].x) / 2;
}

float CentreY(const hl::RecordedQuad& quad) {
    return (quad.corners[0].y + quad.corners[2].y) / 2;
}

// Texture coordinates are compared corner by corner in stored order; they pick out a glyph or icon
// cell wherever it was drawn.
bool SameUv(const hl::RecordedQuad& a, const hl::RecordedQuad& b) {
    for (int i = 0; i < 4; ++i) {
        if (!Near(a.corners[i].u, b.corners[i].u) || !Near(a.corners[i].v, b.corners[i].v)) return false;
    }
    return true;
}

// The quads of a reference drawing made outside any frame; the recording is left empty.
template <typename Draw>
std::vector<hl::RecordedQuad> ReferenceQuads(Draw draw) {
    // Clearing before the draw keeps earlier quads out of the reference, and the draw state and
    // font slot 2 are reset so the reference uses the same font CentredOrigin measures with.
    hl::ClearRecording();
    framework::ResetDrawState();
    framework::UseFontSlot(2);
    draw();
    std::vector<hl::RecordedQuad> quads = hl::RecordedQuads();
    hl::ClearRecording();
    return quads;
}

}  // namespace

// Each test gets its own folder from the process id and test name, and all framework state is
// reset before graphics open, so a previous test's state cannot leak in; the settings menu is
// installed last, once controls, display and icon images exist.
void MenuTest::SetUp() {
    previous_dir_ = fs::current_path();
    root_ = fs::temp_directory_path() / ("vantor-menus-" + std::to_string(::getpid()) + "-" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier run with the same process id and test name left behind.
    fs::remove_all(root_);
    fs::create_directories(root_ / "Files" / "Common");
    fs::create_directories(root_ / "Files" / framework::GameFolder());
    fs::current_path(root_ / "Files" / framework::GameFolder());
    hl::UseHeadlessBackends(1000);
    platform::EndGraphics();
    framework::ResetHooks();
    framework::ResetProgram();
    framework::ResetFramePump();
    framework::ResetDisplaySetup();
    framework::ResetSettings();
    framework::ResetDrawHelpers();
    framework::AudioDriverNames.clear();
    controls::ResetControls();
    // InitControls follows ResetControls so the test starts from freshly initialised controls.
    controls::InitControls();
    framework::ResetSettingsPanel();
    ASSERT_TRUE(platform::Graphics(1280, 960, 0, 60, 0));
    platform::SetVirtualResolution(1280, 960);
    framework::VirtualWidth = 1280;
    framework::VirtualHeight = 960;
    framework::OverlayOn = 0;
    framework::PadCount = 4;
    for (int c = 1; c <= 3; ++c) framework::SpriteLimits[c] = 100000;
    platform::AutoMidHandle(true);
    framework::IconsSharp = platform::CreateImage(16, 16, 64);
    framework::IconsFiltered = platform::CreateImage(16, 16, 64);
    menus::InstallSettingsMenu();
}

// The working directory is restored before the folder is removed, and the error_code overload
// keeps a failed removal from throwing during teardown.
void MenuTest::TearDown() {
    platform::EndGraphics();
    framework::ResetDisplaySetup();
    framework::AudioDriverNames.clear();
    controls::ResetControls();
    framework::ResetSettingsPanel();
    framework::ResetHooks();
    fs::current_path(previous_dir_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
}

void MenuTest::Frame() {
    framework::BeginFrame(1);
    framework::FramePump(1);
    // The copy outlives the recording, which FindText and IconFrameAt clear when they draw their
    // references.
    last_frame = hl::LastFrameQuads();
}

void MenuTest::Frames(int count) {
    for (int i = 0; i < count; ++i) Frame();
}

// A failing ASSERT_EQ here only returns from this helper; the calling test carries on unless it
// checks for a fatal failure.
void MenuTest::OpenPanel() {
    hl::TapKey(kKeyTab);
    Frames(10);
    ASSERT_EQ(framework::panel_y, 20);
}

// With the window at 640x480 and the virtual screen at 1280x960 both factors are 0.5, so (101, 51)
// moves the pointer to lround(50.5) = 51 and lround(25.5) = 26.
void MenuTest::PointAt(int x, int y) {
    // The script places the pointer in window pixels; after an Apply the window may no longer be
    // the size of the virtual screen.
    const float to_window_x =
        static_cast<float>(platform::GraphicsWidth()) / platform::VirtualResolutionWidth();
    const float to_window_y =
        static_cast<float>(platform::GraphicsHeight()) / platform::VirtualResolutionHeight();
    hl::MovePointer(static_cast<int>(std::lround(static_cast<float>(x) * to_window_x)),
                    static_cast<int>(std::lround(static_cast<float>(y) * to_window_y)));
    Frame();
}

// The button is down for one frame; the release is only seen on the next Frame the caller runs.
void MenuTest::ClickAt(int x, int y, int button) {
    PointAt(x, y);
    hl::PressButton(button);
    Frame();
    hl::ReleaseButton(button);
}

// Setup.ini lies one level above the working directory; a trailing carriage return is dropped so
// CRLF and LF files give the same lines, and a missing file gives no lines.
std::vector<std::string> MenuTest::SetupFileLines() const {
    std::ifstream in(root_ / "Files" / "Setup.ini", std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

// The text is drawn once at (0, 0) in font slot 2, and each run of consecutive frame quads with
// the same textures, texture coordinates and one shared offset counts as a hit; a reference glyph
// at (0, 0) found at (200, 30) gives a hit at x 200, y 30. Text that draws no quads has no hits.
std::vector<TextHit> FindText(const std::string& text) {
    const std::vector<hl::RecordedQuad>& frame = last_frame;
    const std::vector<hl::RecordedQuad> glyphs = ReferenceQuads([&] { platform::DrawText(text, 0, 0); });
    std::vector<TextHit> hits;
    if (glyphs.empty()) return hits;
    // Written as start + size <= frame.size() so a frame shorter than the text ends the loop
    // without unsigned wrap-around.
    for (std::size_t start = 0; start + glyphs.size() <= frame.size(); ++start) {
        const hl::RecordedQuad& first = frame[start];
        if (first.texture != glyphs[0].texture) continue;
        const float dx = first.corners[0].x - glyphs[0].corners[0].x;
        const float dy = first.corners[0].y - glyphs[0].corners[0].y;
        bool same = true;
        for (std::size_t i = 0; i < glyphs.size() && same; ++i) {
            const hl::RecordedQuad& drawn = frame[start + i];
            same = drawn.texture == glyphs[i].texture && SameUv(drawn, glyphs[i]) &&
                   Near(drawn.corners[0].x - glyphs[i].corners[0].x, dx) &&
                   Near(drawn.corners[0].y - glyphs[i].corners[0].y, dy);
        }
        if (same) {
            const platform::Vertex& v = first.corners[0];
            hits.push_back(TextHit{dx, dy, v.r, v.g, v.b, v.a});
        }
    }
    return hits;
}

// x and y are the offset FindText reports, that is, the position passed to DrawText.
bool TextDrawnAt(const std::string& text, float x, float y) {
    for (const TextHit& hit : FindText(text)) {
        if (Near(hit.x, x) && Near(hit.y, y)) return true;
    }
    return false;
}

// Integer halving, as DrawText positions are whole: text 75 wide centred on x 640 gives left 640 -
// 37 = 603.
void CentredOrigin(const std::string& text, int x, int y, float& left, float& top) {
    framework::UseFontSlot(2);
    left = static_cast<float>(x - platform::TextWidth(text) / 2);
    top = static_cast<float>(y - platform::TextHeight() / 2);
}

// The 64 frames of IconsSharp are drawn as references to learn their texture coordinates; the
// first sharp quad whose top-left is (x, y) and whose coordinates match a frame gives that frame's
// index, or -1 if none does. glow_alpha is only written once such a quad is found: -1 with no
// filtered quad centred on it, else the last such quad's alpha over 255.
int IconFrameAt(int x, int y, float* glow_alpha) {
    const std::vector<hl::RecordedQuad>& frame = last_frame;
    std::vector<hl::RecordedQuad> frames;
    for (int f = 0; f < 64; ++f) {
        // at(0) throws if a reference drawing recorded no quad.
        frames.push_back(ReferenceQuads([&] { platform::DrawImage(framework::IconsSharp, 0, 0, f); }).at(0));
    }
    const platform::TextureId sharp = frames[0].texture;
    const platform::TextureId filtered = framework::IconsFiltered->texture;
    for (const hl::RecordedQuad& quad : frame) {
        if (quad.texture != sharp || !Near(Left(quad), static_cast<float>(x)) ||
            !Near(Top(quad), static_cast<float>(y))) {
            continue;
        }
        if (glow_alpha) {
            *glow_alpha = -1;
            for (const hl::RecordedQuad& glow : frame) {
                if (glow.texture == filtered && Near(CentreX(glow), CentreX(quad)) &&
                    Near(CentreY(glow), CentreY(quad))) {
                    *glow_alpha = glow.corners[0].a / 255.0f;
                }
            }
        }
        for (int f = 0; f < 64; ++f) {
            if (SameUv(quad, frames[static_cast<std::size_t>(f)])) return f;
        }
    }
    return -1;
}

}  // namespace menu_testing
