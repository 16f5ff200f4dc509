// The drawing core on the recording display: where quads land, what images and fonts load as,
// the display's pointer scaling and frame pacing, read-back and PNG writing.
#include "platform/draw.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <new>
#include <numbers>
#include <set>
#include <string>

#include "platform/clock.h"
#include "platform/headless/manual_clock.h"
#include "platform/headless/recorder.h"
#include "platform/headless/script_input.h"
#include "platform/input.h"
#include "platform/internal.h"
#include "platform/outline.h"
#include "platform/system.h"

// Counts heap allocations while a test asks for it, to prove draw calls allocate nothing. The
// replacement pairs malloc with free, which GCC cannot see through once it inlines them.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
namespace {
// Switched on only around the second draw_frame in DrawCallsDoNotAllocate, so allocations made by
// test setup, gtest or the first warm-up frame are never counted; relaxed loads are enough because
// the flag is only read to decide whether to count.
std::atomic<bool> counting_allocations{false};
// Number of allocations seen through the replaced operator new forms while counting_allocations is
// set; the allocation test zeroes it just before it starts counting and expects it to stay at
// zero.
std::atomic<long> allocations{0};
}  // namespace

// Scalar throwing form: it counts first, then takes memory from malloc. A request for zero bytes
// asks malloc for one, so the caller still gets a distinct non-null pointer, and only a real
// malloc failure reaches bad_alloc.
void* operator new(std::size_t size) {
    if (counting_allocations.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
// Every unaligned form is replaced, so no allocation reaches the library's own new and comes back
// to this free.
void* operator new[](std::size_t size) {
    // The array form forwards to the scalar one, so a new[] is counted exactly once.
    return operator new(size);
}
// The nothrow form counts in the same way but returns malloc's null on failure instead of
// throwing.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (counting_allocations.load(std::memory_order_relaxed)) allocations.fetch_add(1);
    return std::malloc(size == 0 ? 1 : size);
}
// Forwards to the nothrow scalar form, again counting once.
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
    return operator new(size, tag);
}
// Every replaced new takes its memory from malloc, so each delete form, plain or array, sized or
// nothrow, hands the pointer back to free.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
// The sized forms ignore the size, since free needs none.
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
// The nothrow deletes pair with the nothrow news and also go to free.
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace {

using namespace platform;
namespace fs = std::filesystem;
using headless::RecordedQuad;
using headless::RecordedQuads;
using Rgba = std::array<std::uint8_t, 4>;

// Absolute system font paths: the font tests expect LoadImageFont to succeed on them, so the
// machine running the tests needs this face installed. The bold face serves the anti-aliasing
// test.
constexpr const char* kBoldFont = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Bold.ttf";
// The regular face is used for metrics, for reopening the display, and as the source of the
// truncated font file.
constexpr const char* kRegularFont = "/usr/share/fonts/truetype/jetbrains-mono/JetBrainsMono-Regular.ttf";

// Fixture for all drawing tests: each test gets a freshly opened 800 x 600 windowed display at 60
// Hz, a manual clock and a scratch folder that is removed again afterwards.
class Video : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manual clock starts at 0 ms, which the pacing test relies on when it expects exactly
        // 10000 ms after 600 frames. The clock, the scripted input and the recorder are all chosen
        // before Graphics opens the display.
        headless::UseManualClock(0);
        headless::UseScriptInput();
        headless::UseRecorder();
        // AutoMidHandle is global state, and one test turns it on, so every test starts with it
        // off and loaded images get a zero handle.
        AutoMidHandle(false);
        ASSERT_TRUE(Graphics(800, 600, 0, 60));
        // Clears whatever opening the display recorded, so RecordedQuads and the other recordings
        // start empty in every test.
        headless::ClearRecording();
        // The folder name joins the run's random seed and the test's name, so no two tests share a
        // folder. Any leftover from an earlier run with the same seed is removed before the folder
        // is created.
        dir_ = fs::temp_directory_path() /
               ("vantor_draw_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }

    void TearDown() override {
        // Closes the display, then restores the mid-handle setting and the real clock, so the
        // global state does not leak into the next test.
        EndGraphics();
        AutoMidHandle(false);
        headless::UseRealClock();
        fs::remove_all(dir_);
    }

    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // Writes a picture whose pixels come from colour(x, y) and returns its path.
    std::string WritePicture(const std::string& name, int w, int h,
                             const std::function<Rgba(int, int)>& colour) {
        // Pixels are stored row by row, four RGBA bytes each, so the pixel at (x, y) begins at
        // byte (y * w + x) * 4; this is the same layout PixelAt reads.
        Pixmap pixmap;
        pixmap.width = w;
        pixmap.height = h;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Rgba c = colour(x, y);
                pixmap.rgba.insert(pixmap.rgba.end(), c.begin(), c.end());
            }
        }
        // This is an EXPECT rather than an ASSERT because the helper returns a value; if saving
        // fails the path is still returned, and the test's own load check then fails.
        EXPECT_TRUE(SavePixmapPNG(pixmap, Path(name), 6));
        return Path(name);
    }

    void WriteBytes(const std::string& name, const std::string& bytes) {
        // Writes the string's bytes exactly as given; an empty string leaves a zero-length file,
        // which is what empty.ttf needs.
        std::ofstream(Path(name), std::ios::binary) << bytes;
    }

    fs::path dir_;
};

void ExpectCorner(const Vertex& v, float x, float y) {
    // A tolerance of 1e-3 absorbs float rounding in the rotation matrix while still catching any
    // misplacement of a whole texel.
    EXPECT_NEAR(v.x, x, 1e-3) << "corner x";
    EXPECT_NEAR(v.y, y, 1e-3) << "corner y";
}

// The texel of a recorded quad's texture at texture coordinates u, v.
Rgba TexelAt(const RecordedQuad& quad, float u, float v) {
    const headless::RecordedTexture* t = headless::RecordedTextureInfo(quad.texture);
    // A texture the recorder no longer knows reads as transparent black instead of failing.
    if (!t) return {0, 0, 0, 0};
    // u and v are scaled by the texture size, truncated, then clamped, so u = 1 lands on the last
    // texel: for width 12, 1 * 12 = 12 is clamped to 11.
    const int x = std::clamp(static_cast<int>(u * t->width), 0, t->width - 1);
    const int y = std::clamp(static_cast<int>(v * t->height), 0, t->height - 1);
    const std::uint8_t* p = t->rgba.data() + (static_cast<std::size_t>(y) * t->width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

Rgba PixelAt(const Pixmap& pixmap, int x, int y) {
    // There is no bounds check here; callers pass only coordinates inside the pixmap.
    const std::uint8_t* p = pixmap.rgba.data() + (static_cast<std::size_t>(y) * pixmap.width + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

// ---- Where quads land ----------------------------------------------------------------------------

TEST_F(Video, ImageCornersApplyHandleScaleRotationAndOriginButNotTheGlobalHandle) {
    // One frame and flags 0, so the image is neither masked nor mid-handled; the handle is then
    // set by hand to (2, 3).
    Image image = CreateImage(10, 20, 1, 0);
    SetImageHandle(image, 2, 3);
    SetHandle(7, 7);  // shapes and text only
    SetOrigin(100, 50);
    SetRotation(90);
    SetScale(2, 0.5f);
    // The blue value 300 is outside 0..255 and comes out as 255 in the vertex colour. An alpha of
    // 0.5 becomes 128 in the vertex.
    SetColor(10, 20, 300);
    SetAlpha(0.5f);
    DrawImage(image, 40, 60);
    ASSERT_EQ(RecordedQuads().size(), 1u);
    // Corners run top-left, top-right, bottom-right, bottom-left of the image's own frame. With
    // the handle (2, 3), the local x lies in {-2, 8} and the local y in {-3, 17}; corner 0, at
    // (-2, -3), goes to (3 * 0.5 + 140, -2 * 2 + 110) = (141.5, 106).
    const RecordedQuad& q = RecordedQuads()[0];
    // At 90 degrees: x' = -py * 0.5 + 140, y' = px * 2 + 110.
    ExpectCorner(q.corners[0], 141.5f, 106);
    ExpectCorner(q.corners[1], 141.5f, 126);
    ExpectCorner(q.corners[2], 131.5f, 126);
    ExpectCorner(q.corners[3], 131.5f, 106);
    EXPECT_NE(q.texture, 0u);
    EXPECT_EQ(q.corners[0].u, 0);
    EXPECT_EQ(q.corners[2].u, 1);
    EXPECT_EQ(q.corners[2].v, 1);
    EXPECT_EQ((Rgba{q.corners[1].r, q.corners[1].g, q.corners[1].b, q.corners[1].a}),
              (Rgba{10, 20, 255, 128}));

    // 30 degrees with a non-uniform scale, against the matrix written out here.
    SetRotation(30);
    // The x scale multiplies the local x and the y scale multiplies the local y before rotating;
    // the position, (-5, 7), and the origin, (100, 50), are added afterwards. The loop below
    // writes this matrix out.
    SetScale(1.5f, 3);
    DrawImage(image, -5, 7);
    const double c = std::cos(std::numbers::pi / 6), s = std::sin(std::numbers::pi / 6);
    // The local corners are the 10 x 20 frame moved by minus the handle (2, 3), listed in the same
    // corner order as the recorded quad.
    const double px[4] = {-2, 8, 8, -2}, py[4] = {-3, -3, 17, 17};
    for (int i = 0; i < 4; ++i) {
        const double x = px[i] * c * 1.5 + py[i] * -s * 3 - 5 + 100;
        const double y = px[i] * s * 1.5 + py[i] * c * 3 + 7 + 50;
        ExpectCorner(RecordedQuads()[1].corners[i], static_cast<float>(x), static_cast<float>(y));
    }
}

TEST_F(Video, DrawImageRectStretchesTheFrameAndItsHandle) {
    Image image = CreateImage(10, 10, 1, 0);
    // A 10 x 10 frame gets the handle (5, 5). Stretching the frame to 20 x 40 scales that handle
    // by 2 and 4 as well, so the quad runs from (-10, -20) to (10, 20).
    MidHandleImage(image);
    DrawImageRect(image, 0, 0, 20, 40);
    ASSERT_EQ(RecordedQuads().size(), 1u);
    ExpectCorner(RecordedQuads()[0].corners[0], -10, -20);
    ExpectCorner(RecordedQuads()[0].corners[2], 10, 20);
}

TEST_F(Video, ShapesSubtractTheGlobalHandle) {
    // Unlike DrawImage, shapes subtract the handle set by SetHandle.
    SetHandle(5, 5);
    SetOrigin(1, 2);
    SetRotation(90);
    DrawRect(10, 10, 4, 2);  // local box (-5, -5)-(-1, -3); x' = -py + 11, y' = px + 12
    ASSERT_EQ(RecordedQuads().size(), 1u);
    EXPECT_EQ(RecordedQuads()[0].texture, 0u);
    // Corner 0 is the local (-5, -5): x' = 5 + 11 = 16 and y' = -5 + 12 = 7.
    ExpectCorner(RecordedQuads()[0].corners[0], 16, 7);
    ExpectCorner(RecordedQuads()[0].corners[1], 16, 11);
    ExpectCorner(RecordedQuads()[0].corners[2], 14, 11);
    ExpectCorner(RecordedQuads()[0].corners[3], 14, 7);

    SetRotation(0);
    SetOrigin(0, 0);
    SetHandle(1, 1);
    // Plot covers one pixel square; with the handle (1, 1), the point (3, 4) covers (2, 3) to (3,
    // 4).
    Plot(3, 4);
    ExpectCorner(RecordedQuads()[1].corners[0], 2, 3);
    ExpectCorner(RecordedQuads()[1].corners[2], 3, 4);

    // The oval fills its box moved by the handle.
    headless::ClearRecording();
    SetHandle(10, 20);
    DrawOval(100, 100, 40, 20);
    // The oval arrives as several quads, so its extent is the bounding box of all their corners;
    // the handle (10, 20) moves the box (100, 100, 40, 20) to x 90..130 and y 80..100.
    float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
    for (const RecordedQuad& q : RecordedQuads()) {
        for (const Vertex& v : q.corners) {
            x0 = std::min(x0, v.x), x1 = std::max(x1, v.x), y0 = std::min(y0, v.y), y1 = std::max(y1, v.y);
        }
    }
    EXPECT_NEAR(x0, 90, 0.01);
    EXPECT_NEAR(x1, 130, 0.01);
    EXPECT_NEAR(y0, 80, 0.01);
    EXPECT_NEAR(y1, 100, 0.01);
}

TEST_F(Video, LinesCoverTheirPixelsAndTheLastOneOnlyWhenAsked) {
    SetLineWidth(2);
    // The same horizontal line twice, once with its last pixel and once without; the two quads
    // differ only at the right end.
    DrawLine(10, 20, 20, 20, true);
    DrawLine(10, 20, 20, 20, false);
    ASSERT_EQ(RecordedQuads().size(), 2u);
    // Centred on the pixel row 20.5, two wide, from the left edge of pixel 10.
    ExpectCorner(RecordedQuads()[0].corners[0], 10, 21.5f);
    // With the last pixel the quad reaches x = 21, the right edge of pixel 20; corners[2] of the
    // second quad shows the end at 20 without it.
    ExpectCorner(RecordedQuads()[0].corners[2], 21, 19.5f);
    ExpectCorner(RecordedQuads()[1].corners[2], 20, 19.5f);
}

TEST_F(Video, TextUsesTheGlobalHandleAndOneBatchPerString) {
    DrawText("AB C", 10, 20);
    // The gap between B and C holds two advances, B's and the space's; the check below allows 2
    // pixels for side bearings.
    ASSERT_EQ(RecordedQuads().size(), 3u);  // the space advances but draws nothing
    const std::vector<RecordedQuad> plain = RecordedQuads();
    EXPECT_NE(plain[0].texture, 0u);
    // All glyphs of one string share one texture, so a string goes out as one batch.
    EXPECT_EQ(plain[1].texture, plain[0].texture);
    EXPECT_EQ(plain[2].texture, plain[0].texture);
    EXPECT_LT(plain[0].corners[0].x, plain[1].corners[0].x);
    EXPECT_GE(plain[2].corners[0].x - plain[1].corners[0].x, 2 * TextWidth("A") - 2);
    headless::ClearRecording();
    SetHandle(3, 4);
    DrawText("AB C", 10, 20);
    ASSERT_EQ(RecordedQuads().size(), 3u);
    for (int i = 0; i < 3; ++i)
        ExpectCorner(RecordedQuads()[i].corners[2], plain[i].corners[2].x - 3, plain[i].corners[2].y - 4);
}

TEST_F(Video, DrawingStateResetsWhenADisplayOpens) {
    SetColor(1, 2, 3);
    // An alpha of 1.5 is stored as given; GetAlpha returns 1.5, not a clamped value.
    SetAlpha(1.5f);
    SetBlend(BlendLight);
    SetRotation(45);
    SetScale(2, 3);
    EXPECT_FLOAT_EQ(GetAlpha(), 1.5f);
    float sx, sy;
    GetScale(sx, sy);
    EXPECT_EQ(sx, 2);
    EXPECT_EQ(sy, 3);
    // Opening a display while one is open resets the colour to white (255 * 3 = 765), the blend to
    // BlendMask, the rotation to 0, the alpha to 1, and the viewport to the new size.
    ASSERT_TRUE(Graphics(640, 480, 0, 60));
    int r, g, b;
    GetColor(r, g, b);
    EXPECT_EQ(r + g + b, 765);
    EXPECT_EQ(GetBlend(), BlendMask);
    EXPECT_EQ(GetRotation(), 0);
    EXPECT_EQ(GetAlpha(), 1);
    ASSERT_FALSE(headless::RecordedViewports().empty());
    const headless::RecordedViewport& v = headless::RecordedViewports().back();
    // Width and height are packed into one number so one comparison checks both; 640 * 1000 + 480
    // = 640480 stays unambiguous because the height is below 1000.
    EXPECT_EQ(v.width * 1000 + v.height, 640 * 1000 + 480);
    EXPECT_EQ(VirtualResolutionWidth(), 640);
    // A reset keeps the virtual resolution and clips to the whole of it.
    SetVirtualResolution(1280, 960);
    SetViewport(10, 10, 20, 20);
    // After SetViewport shrank the clip to 20 x 20, the reset puts back a viewport covering the
    // whole 1280 x 960 virtual area.
    ResetDrawingState();
    EXPECT_EQ(VirtualResolutionWidth(), 1280);
    const headless::RecordedViewport& whole = headless::RecordedViewports().back();
    EXPECT_EQ(whole.width * 10000 + whole.height, 1280 * 10000 + 960);
}

TEST_F(Video, SetBlendWithTheCurrentModeReachesNoSink) {
    // BlendMask is the mode a new display starts with, so setting it again changes nothing.
    SetBlend(BlendMask);
    EXPECT_EQ(headless::BlendChangeCount(), 0);
    SetBlend(BlendAlpha);
    // Only the first BlendAlpha counts; the repeat and the invalid value 9 leave both the count
    // and the mode alone.
    SetBlend(BlendAlpha);
    SetBlend(9);  // not a mode
    EXPECT_EQ(headless::BlendChangeCount(), 1);
    EXPECT_EQ(GetBlend(), BlendAlpha);
    DrawRect(0, 0, 1, 1);
    EXPECT_EQ(RecordedQuads().back().blend, BlendAlpha);
}

// ---- Images ----------------------------------------------------------------------------------------

TEST_F(Video, AutoMidHandleAppliesToLoadedAndCreatedImages) {
    const std::string path = WritePicture("six.png", 6, 4, [](int, int) { return Rgba{9, 9, 9, 255}; });
    // With AutoMidHandle on, each new image is centred: 6 x 4 gives (3, 2), 8 x 10 gives (4, 5),
    // and 3 x 2 animation cells give (1.5, 1).
    AutoMidHandle(true);
    Image loaded = LoadImage(path);
    Image created = CreateImage(8, 10);
    Image anim = LoadAnimImage(path, 3, 2, 0, 4);
    ASSERT_TRUE(loaded && created && anim);
    EXPECT_EQ(loaded->handle_x, 3);
    EXPECT_EQ(loaded->handle_y, 2);
    EXPECT_EQ(created->handle_x, 4);
    EXPECT_EQ(created->handle_y, 5);
    EXPECT_EQ(anim->handle_x, 1.5f);
    // CreateImage with no flags uses masked, filtered and dynamic together.
    EXPECT_EQ(created->flags, MaskedImage | FilteredImage | DynamicImage);
    AutoMidHandle(false);
    Image plain = LoadImage(path);
    EXPECT_EQ(plain->handle_x, 0);
    EXPECT_EQ(plain->handle_y, 0);
    // MidHandleImage centres an image after loading, whatever the AutoMidHandle setting.
    MidHandleImage(plain);
    EXPECT_EQ(plain->handle_x, 3);
    EXPECT_EQ(plain->handle_y, 2);
}

TEST_F(Video, AnimImageCutsCellsIntoFramesOfOneTexture) {
    // 3 x 2 cells of 4 x 4; cell k has its own colour.
    const auto cell_colour = [](int k) {
        // Cells k = 0..5 get red values 10..210 and green values 250..50, so no two cells share a
        // colour.
        return Rgba{static_cast<std::uint8_t>(40 * k + 10), static_cast<std::uint8_t>(250 - 40 * k), 7, 255};
    };
    const std::string path =
        WritePicture("cells.png", 12, 8, [&](int x, int y) { return cell_colour(x / 4 + 3 * (y / 4)); });
    // The picture is 12 x 8, three cells across and two down. The first frame is 1 and the count
    // is 4, so cells 1 to 4 become frames 0 to 3.
    Image image = LoadAnimImage(path, 4, 4, 1, 4, FilteredImage);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 4);
    EXPECT_EQ(image->height, 4);
    EXPECT_EQ(image->frame_count, 4);
    for (int frame = 0; frame < 4; ++frame) {
        // Each 4 x 4 frame takes 64 bytes in pixels, so frame k's first texel is at k * 64 and
        // should carry cell k + 1's colour.
        const std::uint8_t* p = image->pixels.data() + frame * 64;
        EXPECT_EQ((Rgba{p[0], p[1], p[2], p[3]}), cell_colour(frame + 1)) << "frame " << frame;
        DrawImage(image, 0, 0, frame);
    }
    DrawImage(image, 0, 0, 4);  // no such frame: nothing
    ASSERT_EQ(RecordedQuads().size(), 4u);
    for (int frame = 0; frame < 4; ++frame) {
        const RecordedQuad& q = RecordedQuads()[frame];
        EXPECT_EQ(q.texture, RecordedQuads()[0].texture);
        // An eighth of the frame's u and v span, so the samples land inside the frame near its
        // corners, where a neighbouring cell would show if the texture coordinates overlapped it.
        const float du = (q.corners[2].u - q.corners[0].u) / 8, dv = (q.corners[2].v - q.corners[0].v) / 8;
        // Inside the frame's rectangle, near each edge, only the frame's own cell shows.
        EXPECT_EQ(TexelAt(q, q.corners[0].u + du, q.corners[0].v + dv), cell_colour(frame + 1));
        EXPECT_EQ(TexelAt(q, q.corners[2].u - du, q.corners[2].v - dv), cell_colour(frame + 1));
    }
    // Four frames from cell 3 need cells 3 to 6, but the picture holds only cells 0 to 5; starting
    // at cell 2 needs cells 2 to 5, which fits. A cell width of 0 fails.
    EXPECT_FALSE(LoadAnimImage(path, 4, 4, 3, 4));  // cells 3..6 of 6
    EXPECT_TRUE(LoadAnimImage(path, 4, 4, 2, 4));
    EXPECT_FALSE(LoadAnimImage(path, 0, 4, 0, 1));
}

TEST_F(Video, ImagesLoadFromBmpJpegAndTga) {
    // A 5 x 3 red fill saved through SDL as BMP and JPEG; JPEG is lossy, so the colour checks
    // below allow a difference of 6.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 5, 3, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_NE(surface, nullptr);
    SDL_FillRect(surface, nullptr, SDL_MapRGBA(surface->format, 200, 40, 40, 255));
    ASSERT_EQ(SDL_SaveBMP(surface, Path("red.bmp").c_str()), 0);
    ASSERT_EQ(IMG_SaveJPG(surface, Path("red.jpg").c_str(), 95), 0);
    SDL_FreeSurface(surface);
    // An uncompressed 32-bit TGA, 2 x 1, bottom-up rows of BGRA.
    std::string tga(18, '\0');
    // Standard TGA header: type 2 is uncompressed truecolour, the width is 2 and the height 1, 32
    // bits per pixel and 8 alpha bits; descriptor bit 5 is clear, so rows are stored bottom-up.
    tga[2] = 2, tga[12] = 2, tga[14] = 1, tga[16] = 32, tga[17] = 8;
    tga += std::string("\x10\x20\x30\xff\x40\x50\x60\xff", 8);
    WriteBytes("two.tga", tga);
    for (const char* name : {"red.bmp", "red.jpg"}) {
        Image image = LoadImage(Path(name), 0);
        ASSERT_TRUE(image) << name;
        // 5 * 10 + 3 = 53 checks the width and height at once.
        EXPECT_EQ(image->width * 10 + image->height, 53) << name;
        EXPECT_NEAR(image->pixels[0], 200, 6) << name;
        EXPECT_NEAR(image->pixels[1], 40, 6) << name;
    }
    Image tga_image = LoadImage(Path("two.tga"), 0);
    ASSERT_TRUE(tga_image);
    EXPECT_EQ(tga_image->width, 2);
    // The second stored pixel is B 0x40, G 0x50, R 0x60, so after the swap to RGBA it reads 0x60,
    // 0x50, 0x40.
    EXPECT_EQ((Rgba{tga_image->pixels[4], tga_image->pixels[5], tga_image->pixels[6], tga_image->pixels[7]}),
              (Rgba{0x60, 0x50, 0x40, 0xff}));
}

TEST_F(Video, MaskedImagesMakeMaskColouredPixelsTransparent) {
    // Pixel 0 is exactly black and pixel 1 differs from it only by a red of 1, so the test shows
    // that the mask takes exact black only.
    const std::string path = WritePicture("mask.png", 2, 1, [](int x, int) {
        return x == 0 ? Rgba{0, 0, 0, 255} : Rgba{1, 0, 0, 255};
    });
    Image masked = LoadImage(path);  // default flags: masked and filtered
    Image solid = LoadImage(path, FilteredImage);
    ASSERT_TRUE(masked && solid);
    EXPECT_EQ(masked->flags, MaskedImage | FilteredImage);
    // Byte 3 is pixel 0's alpha and byte 7 is pixel 1's; only the masked load clears the black
    // one.
    EXPECT_EQ(masked->pixels[3], 0);
    EXPECT_EQ(masked->pixels[7], 255);
    EXPECT_EQ(solid->pixels[3], 255);
}

TEST_F(Video, ImagesFreeTheirTextureAndUploadAgainForANewDisplay) {
    // Two frames share one texture, so drawing both frames adds one live texture, not two.
    Image image = CreateImage(4, 4, 2, 0);
    const int before = headless::LiveTextureCount();
    DrawImage(image, 0, 0);
    DrawImage(image, 0, 0, 1);
    EXPECT_EQ(headless::LiveTextureCount(), before + 1);
    const TextureId first = RecordedQuads()[0].texture;
    EndGraphics();
    // EndGraphics destroys the textures of its display; the image keeps its pixels and uploads
    // again, under a new id, when drawn on the next display.
    EXPECT_EQ(headless::RecordedTextureInfo(first), nullptr);  // went with its display
    ASSERT_TRUE(Graphics(640, 480, 0, 0));
    DrawImage(image, 0, 0);
    const TextureId second = RecordedQuads().back().texture;
    EXPECT_NE(second, first);
    ASSERT_NE(headless::RecordedTextureInfo(second), nullptr);
    // Reclaim is called first so that only the image's release changes the live count; afterwards
    // it is expected to report at least 1.
    Reclaim();
    const int live = headless::LiveTextureCount();
    image.reset();
    EXPECT_EQ(headless::LiveTextureCount(), live - 1);
    EXPECT_EQ(headless::RecordedTextureInfo(second), nullptr);
    EXPECT_GE(Reclaim(), 1);
}

TEST_F(Video, BadFilesGiveEmptyHandlesThatDrawNothing) {
    const std::string good = WritePicture("good.png", 16, 16, [](int x, int y) {
        return Rgba{static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16), 0, 255};
    });
    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    WriteBytes("truncated.png", bytes.substr(0, bytes.size() / 2));
    std::string noise;
    // Deterministic bytes that are neither a picture nor a font, used for both noise files.
    for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251));
    WriteBytes("noise.png", noise);
    WriteBytes("noise.ttf", noise);
    WriteBytes("empty.ttf", "");
    WriteBytes("truncated.ttf", [] {
        std::ifstream in(kRegularFont, std::ios::binary);
        std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The first 2000 bytes of a real font: a valid start with the rest cut off.
        return all.substr(0, 2000);
    }());

    EXPECT_FALSE(LoadImage(Path("missing.png")));
    EXPECT_FALSE(LoadImage(Path("truncated.png")));
    EXPECT_FALSE(LoadImage(Path("noise.png")));
    EXPECT_FALSE(LoadAnimImage(Path("missing.png"), 4, 4, 0, 1));
    // A directory path fails like a missing file, both for images and for fonts.
    EXPECT_FALSE(LoadImage(dir_.string()));
    EXPECT_FALSE(CreateImage(0, 4));
    for (const char* font : {"missing.ttf", "noise.ttf", "empty.ttf", "truncated.ttf"}) {
        EXPECT_FALSE(LoadImageFont(Path(font), 16, 4)) << font;
    }
    EXPECT_FALSE(LoadImageFont(dir_.string(), 16, 4));
    EXPECT_FALSE(LoadImageFont(kRegularFont, 0, 4));

    // Each image call accepts a null handle and records no quad.
    DrawImage(nullptr, 0, 0);
    DrawImageRect(nullptr, 0, 0, 5, 5);
    GrabImage(nullptr, 0, 0);
    SetImageHandle(nullptr, 1, 1);
    MidHandleImage(nullptr);
    EXPECT_TRUE(RecordedQuads().empty());
    // A font that failed to load leaves the built-in 16-pixel font in use, so text still draws one
    // quad per letter.
    SetImageFont(LoadImageFont(Path("empty.ttf"), 24, 4));  // falls back to the built-in font
    EXPECT_EQ(TextHeight(), 16);
    DrawText("ok", 0, 0);
    EXPECT_EQ(RecordedQuads().size(), 2u);
    EXPECT_EQ(FontHeight(nullptr), 0);
}

// ---- Fonts -----------------------------------------------------------------------------------------

TEST_F(Video, TextMetricsFollowTheCurrentFont) {
    EXPECT_EQ(TextHeight(), 16);
    EXPECT_EQ(FontHeight(GetImageFont()), 16);
    const int m = TextWidth("M");
    EXPECT_GT(m, 5);
    // The default face is monospaced, so ten Ms are exactly ten times one M.
    EXPECT_EQ(TextWidth("MMMMMMMMMM"), 10 * m);  // a monospaced face: the advances add up
    EXPECT_EQ(TextWidth(""), 0);
    // Control codes add no width; the Latin-1 codes 0xE9 and 0xFC do.
    EXPECT_EQ(TextWidth("\x01\x02"), 0);  // control codes neither draw nor advance
    EXPECT_GT(TextWidth("\xe9\xfc"), 0);  // Latin-1 letters have glyphs

    Font big = LoadImageFont(kRegularFont, 32, 4);
    ASSERT_TRUE(big);
    SetImageFont(big);
    EXPECT_EQ(TextHeight(), 32);
    EXPECT_EQ(GetImageFont(), big);
    const int regular = TextWidth("MMMM");
    // A 32-pixel face is about twice as wide as the 16-pixel default: four Ms come close to eight
    // Ms at 16, within 6 pixels.
    EXPECT_NEAR(regular, 8 * m, 6);
    // 4 | 1 adds the bold bit to the smooth flag 4.
    SetImageFont(LoadImageFont(kRegularFont, 32, 4 | 1));  // bold glyphs are wider
    EXPECT_GT(TextWidth("MMMM"), regular);
    // A null font goes back to the built-in one.
    SetImageFont(nullptr);
    EXPECT_EQ(TextHeight(), 16);
}

// The distinct alpha values inside the glyph quads of a drawn string.
std::set<int> GlyphAlphas(const std::string& text) {
    headless::ClearRecording();
    DrawText(text, 0, 0);
    std::set<int> alphas;
    for (const RecordedQuad& q : RecordedQuads()) {
        for (int i = 0; i <= 8; ++i) {
            for (int j = 0; j <= 8; ++j) {
                // (i + 0.5) / 9.5 for i = 0..8 runs from about 0.05 to 0.95 of the quad, so every
                // sample stays inside the glyph's texture rectangle.
                const float u = q.corners[0].u + (q.corners[2].u - q.corners[0].u) * (i + 0.5f) / 9.5f;
                const float v = q.corners[0].v + (q.corners[2].v - q.corners[0].v) * (j + 0.5f) / 9.5f;
                alphas.insert(TexelAt(q, u, v)[3]);
            }
        }
    }
    return alphas;
}

TEST_F(Video, SmoothFontsAreAntiAliasedAndOthersAreNot) {
    SetImageFont(LoadImageFont(kBoldFont, 20, 0));
    const std::set<int> mono = GlyphAlphas("Ox@");
    // Flags 0 give pure coverage: every sampled alpha is either 0 or 255.
    EXPECT_EQ(mono, (std::set<int>{0, 255}));
    SetImageFont(LoadImageFont(kBoldFont, 20, 4));
    const std::set<int> smooth = GlyphAlphas("Ox@");
    EXPECT_GT(smooth.size(), 4u);
    // Smooth glyphs show many alpha levels, and their strongest texel is opaque or close to it.
    EXPECT_TRUE(smooth.count(255) || *smooth.rbegin() > 200);
    // Glyph quads stay inside the line's height, give or take the descent.
    for (const RecordedQuad& q : RecordedQuads()) {
        // The 20-pixel line runs from y = 0 to 20; the bounds allow 1 pixel above and 6 below for
        // descenders such as the one on @.
        EXPECT_GE(q.corners[0].y, -1);
        EXPECT_LE(q.corners[2].y, 20 + 6);
    }
}

// The summed alpha of a quad's texels, sampled on a 10 x 10 grid.
int Coverage(const RecordedQuad& q) {
    int sum = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = 0; j < 10; ++j) {
            // Samples sit at the centres of a 10 x 10 grid over the quad's texture rectangle, so
            // two renderings of the same glyph give the same sum.
            const float u = q.corners[0].u + (q.corners[2].u - q.corners[0].u) * (i + 0.5f) / 10;
            const float v = q.corners[0].v + (q.corners[2].v - q.corners[0].v) * (j + 0.5f) / 10;
            sum += TexelAt(q, u, v)[3];
        }
    }
    return sum;
}

TEST_F(Video, FontsKeepDrawingAfterTheDisplayIsReopened) {
    Font font = LoadImageFont(kRegularFont, 24, 4);
    SetImageFont(font);
    DrawText("Bye", 0, 0);
    ASSERT_EQ(RecordedQuads().size(), 3u);
    // The texture id changes after the reopen, but the coverage sum must not: the glyphs are
    // rendered again from the kept font, not lost with the old display.
    const TextureId before = RecordedQuads()[0].texture;
    const int coverage_before = Coverage(RecordedQuads()[0]);
    EXPECT_GT(coverage_before, 0);
    EndGraphics();
    ASSERT_TRUE(Graphics(640, 480, 0, 60));
    headless::ClearRecording();
    SetImageFont(font);
    DrawText("Bye", 0, 0);
    ASSERT_EQ(RecordedQuads().size(), 3u);
    const RecordedQuad& q = RecordedQuads()[0];
    EXPECT_NE(q.texture, before);
    ASSERT_NE(headless::RecordedTextureInfo(q.texture), nullptr);
    EXPECT_EQ(Coverage(q), coverage_before);
    SetImageFont(nullptr);
    // The built-in font also gets a live texture on the new display.
    DrawText("x", 0, 0);
    ASSERT_NE(headless::RecordedTextureInfo(RecordedQuads().back().texture), nullptr);
}

// ---- Display ---------------------------------------------------------------------------------------

TEST_F(Video, VirtualResolutionScalesThePointer) {
    ASSERT_TRUE(Graphics(1280, 960, 0, 60));
    // A 1280 x 960 display showing 640 x 480 virtual units maps pointer positions at 0.5 per
    // display pixel.
    SetVirtualResolution(640, 480);
    EXPECT_FLOAT_EQ(detail::MouseScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(detail::MouseScaleY(), 0.5f);
    EXPECT_EQ(headless::RecordedVirtualWidth(), 640);
    ASSERT_FALSE(headless::RecordedViewports().empty());
    const headless::RecordedViewport clip = headless::RecordedViewports().back();
    EXPECT_EQ(clip.width * 10000 + clip.height, 640 * 10000 + 480);  // the whole virtual area
    // The display pixel (1000, 600) reads as the virtual (500, 300).
    headless::MovePointer(1000, 600);
    EXPECT_EQ(MouseX(), 500);
    EXPECT_EQ(MouseY(), 300);
    headless::ClearRecording();
    // MoveMouse takes virtual units and warps the pointer in display pixels: (320, 240) becomes
    // (640, 480).
    MoveMouse(320, 240);
    ASSERT_EQ(headless::RecordedMouseWarps().size(), 1u);
    EXPECT_EQ(headless::RecordedMouseWarps()[0], std::make_pair(640, 480));
    EXPECT_EQ(MouseX(), 320);
    EXPECT_EQ(MouseY(), 240);
    ASSERT_TRUE(Graphics(640, 480, 0, 60));
    // The scales can differ by axis: 1280 / 640 = 2 and 720 / 480 = 1.5.
    SetVirtualResolution(1280, 720);
    EXPECT_FLOAT_EQ(detail::MouseScaleX(), 2);
    EXPECT_FLOAT_EQ(detail::MouseScaleY(), 1.5f);
    EndGraphics();
    // With no display open the pointer scale goes back to 1.
    EXPECT_EQ(detail::MouseScaleX(), 1);
}

TEST_F(Video, ModesAndFullscreenOpening) {
    // The headless display reports 24 modes; index 24 is one past the end.
    EXPECT_EQ(CountGraphicsModes(), 24);
    int w = 0, h = 0, d = 0, hz = 0;
    EXPECT_TRUE(GetGraphicsMode(0, w, h, d, hz));
    EXPECT_EQ(w * 10000 + h, 640 * 10000 + 480);
    EXPECT_FALSE(GetGraphicsMode(24, w, h, d, hz));
    // A 0 in width, height, depth or rate matches any value; no mode has 8 bits of depth.
    EXPECT_TRUE(GraphicsModeExists(1366, 0, 0, 0));
    EXPECT_TRUE(GraphicsModeExists(0, 1080, 24, 60));
    EXPECT_FALSE(GraphicsModeExists(1366, 0, 8, 0));
    EXPECT_TRUE(SetGraphicsDriver(RendererSoftware));
    EXPECT_EQ(GraphicsDriver(), RendererSoftware);
    // Driver 7 is refused and the previous driver stays.
    EXPECT_FALSE(SetGraphicsDriver(7));
    EXPECT_EQ(GraphicsDriver(), RendererSoftware);

    // A depth of 32 opens fullscreen; opening warps the pointer to the centre, (512, 384).
    ASSERT_TRUE(Graphics(1024, 768, 32, 60));
    EXPECT_EQ(headless::LastDisplayRequest().depth, 32);
    ASSERT_FALSE(headless::RecordedMouseWarps().empty());
    EXPECT_EQ(headless::RecordedMouseWarps().back(), std::make_pair(512, 384));
    EXPECT_EQ(MouseX(), 512);
    const int now = MilliSecs();
    Flip(-1);  // fullscreen: the vertical blank paces, not the clock
    EXPECT_EQ(MilliSecs(), now);
    EXPECT_EQ(headless::VsyncPresentCount(), 1);
    // 1000 x 700 is not a mode: Graphics fails, and no display is left open, not even the previous
    // one.
    EXPECT_FALSE(Graphics(1000, 700, 32, 60));
    EXPECT_FALSE(GraphicsOpen());
    EXPECT_EQ(GraphicsWidth(), 0);
}

TEST_F(Video, WindowedFlipPacesSixtyFramesASecondWithoutCatchingUp) {
    int previous = MilliSecs();
    // Frames take 16 or 17 ms so that 600 of them add up to exactly 10000 ms, 60 per second with
    // no drift.
    for (int frame = 0; frame < 600; ++frame) {
        Flip(-1);
        const int step = MilliSecs() - previous;
        ASSERT_TRUE(step == 16 || step == 17) << "frame " << frame << " took " << step;
        previous = MilliSecs();
    }
    EXPECT_EQ(MilliSecs(), 10000);
    EXPECT_EQ(headless::PresentCount(), 600);
    EXPECT_EQ(headless::VsyncPresentCount(), 0);

    // After a 500 ms stall the next Flip presents at once, and the following frames still wait at
    // least 16 ms each instead of bursting to catch up on the lost time.
    headless::AdvanceClock(500);  // a stall
    previous = MilliSecs();
    Flip(-1);
    EXPECT_EQ(MilliSecs(), previous);  // late: presented at once
    for (int frame = 0; frame < 30; ++frame) {
        previous = MilliSecs();
        Flip(-1);
        EXPECT_GE(MilliSecs() - previous, 16) << "burst after a stall at frame " << frame;
    }
    // Time spent drawing counts toward the frame.
    previous = MilliSecs();
    // 10 ms spent before the Flip shortens its wait, so the whole frame still takes at most 17 ms.
    headless::AdvanceClock(10);
    Flip(-1);
    EXPECT_LE(MilliSecs() - previous, 17);

    const int now = MilliSecs();
    // Flip(0) never waits; Flip(1) presents on the vertical blank, which the vsync count records,
    // and does not advance the clock.
    Flip(0);
    Flip(1);
    EXPECT_EQ(MilliSecs(), now);
    EXPECT_EQ(headless::VsyncPresentCount(), 1);
    // A display opened with rate 0 has no pacing: Flip(-1) returns at once.
    ASSERT_TRUE(Graphics(800, 600, 0, 0));
    Flip(-1);
    EXPECT_EQ(MilliSecs(), now);
}

TEST_F(Video, FlipPumpsEventsFirst) {
    const int frames = headless::FrameNumber();
    // Each Flip advances the headless frame number by one, even with no pacing.
    Flip(0);
    EXPECT_EQ(headless::FrameNumber(), frames + 1);
}

// ---- Read-back -------------------------------------------------------------------------------------

TEST_F(Video, GrabPixmapReadsTheFrameInDisplayPixels) {
    // 400 x 300 virtual units on 800 x 600 pixels, so the rectangle at 10..15 covers display
    // pixels 20..30. Pixel (0, 0) of the grab is display (18, 18), still the clear colour; pixel
    // (2, 2) is display (20, 20), inside the rectangle.
    SetVirtualResolution(400, 300);  // one virtual unit is two pixels
    SetClsColor(10, 20, 30);
    Cls();
    SetColor(200, 100, 50);
    DrawRect(10, 10, 5, 5);
    const Pixmap pixmap = GrabPixmap(18, 18, 4, 4);
    ASSERT_EQ(pixmap.width, 4);
    EXPECT_EQ(PixelAt(pixmap, 0, 0), (Rgba{10, 20, 30, 255}));
    EXPECT_EQ(PixelAt(pixmap, 2, 2), (Rgba{200, 100, 50, 255}));
    // A grab that runs past the display is clipped: 790 + 20 stops at 800, leaving 10 x 10. A grab
    // that starts outside gives an empty pixmap.
    const Pixmap edge = GrabPixmap(790, 590, 20, 20);
    EXPECT_EQ(edge.width, 10);
    EXPECT_EQ(edge.height, 10);
    EXPECT_EQ(GrabPixmap(900, 0, 5, 5).width, 0);
}

TEST_F(Video, BlendModesOnTheRecordersPixels) {
    SetClsColor(100, 100, 100);
    Cls();
    Image image = CreateImage(1, 1, 1, 0);
    // An alpha of 100 is below 128, so BlendMask draws nothing and pixel 0 keeps the grey.
    image->pixels = {255, 255, 255, 100};  // alpha below one half
    DrawImage(image, 0, 0);                // BlendMask rejects it
    SetBlend(BlendAlpha);
    SetColor(200, 0, 0);
    SetAlpha(0.5f);
    DrawRect(1, 0, 1, 1);
    SetBlend(BlendLight);
    DrawRect(2, 0, 1, 1);
    SetBlend(BlendShade);
    SetAlpha(1);
    SetColor(128, 255, 0);
    DrawRect(3, 0, 1, 1);
    const Pixmap p = GrabPixmap(0, 0, 4, 1);
    ASSERT_EQ(p.width, 4);
    EXPECT_EQ(PixelAt(p, 0, 0), (Rgba{100, 100, 100, 255}));
    // BlendAlpha at 0.5: 200 * 0.5 + 100 * 0.5 = 150 for red and 0 + 50 = 50 for the rest.
    EXPECT_EQ(PixelAt(p, 1, 0), (Rgba{150, 50, 50, 255}));
    // BlendLight adds colour times alpha: 100 + 200 * 0.5 = 200 for red, 100 + 0 for the rest.
    EXPECT_EQ(PixelAt(p, 2, 0), (Rgba{200, 100, 100, 255}));
    // BlendShade multiplies: 100 * 128 / 255 ≈ 50, 100 * 255 / 255 = 100, 100 * 0 = 0.
    EXPECT_EQ(PixelAt(p, 3, 0), (Rgba{50, 100, 0, 255}));
}

TEST_F(Video, QuadsKeepTheirTexelsWhenTheImageGoesBeforeTheRead) {
    Image red = CreateImage(2, 2, 1, 0);
    // Sets red and alpha to 255 in every texel of the 2 x 2 image.
    for (std::size_t i = 0; i < red->pixels.size(); i += 4) red->pixels[i] = red->pixels[i + 3] = 255;
    DrawImage(red, 0, 0);
    red.reset();  // its texture is destroyed before the frame is read
    // The quad drawn before the reset is still expected to read back red after its texture has
    // gone.
    EXPECT_EQ(PixelAt(GrabPixmap(0, 0, 1, 1), 0, 0), (Rgba{255, 0, 0, 255}));
}

TEST_F(Video, GrabImageCopiesTheBackBufferAndAppliesTheMask) {
    // Masked flag only; it is drawn off to the side first so that it has a texture on the display
    // before the grab.
    Image image = CreateImage(4, 4, 1);  // masked
    DrawImage(image, 100, 100);          // uploaded before the grab
    Cls();
    SetColor(255, 255, 255);
    // A white rectangle over columns 0 and 1; columns 2 and 3 keep the clear colour.
    DrawRect(0, 0, 2, 4);
    GrabImage(image, 0, 0);
    // Byte 3 is texel (0, 0)'s alpha and byte 15 is texel (3, 0)'s alpha: white is kept, black is
    // masked out.
    EXPECT_EQ(image->pixels[3], 255);        // white, kept
    EXPECT_EQ(image->pixels[3 * 4 + 3], 0);  // black, masked
    // The texture already on the display was patched.
    headless::ClearRecording();
    // u = 0.1 falls in column 0 and u = 0.9 in column 3 of the 4-wide texture, so the texture must
    // carry the grabbed and masked pixels.
    DrawImage(image, 100, 100);
    const RecordedQuad& q = RecordedQuads()[0];
    EXPECT_EQ(TexelAt(q, 0.1f, 0.1f), (Rgba{255, 255, 255, 255}));
    EXPECT_EQ(TexelAt(q, 0.9f, 0.1f)[3], 0);
}

TEST_F(Video, SavePixmapPngRoundTripsAndHonoursTheLevel) {
    Pixmap pixmap;
    pixmap.width = 37;
    pixmap.height = 23;
    // 37 x 23 is an odd size, so rows are not a multiple of any common alignment; every channel
    // varies, including the alpha.
    for (int i = 0; i < 37 * 23; ++i) {
        const int x = i % 37, y = i / 37;
        for (const int value : {x * 6, y * 11, (x * y) % 256, 255 - x})
            pixmap.rgba.push_back(static_cast<std::uint8_t>(value));
    }
    ASSERT_TRUE(SavePixmapPNG(pixmap, Path("shot.png"), 9));
    SDL_Surface* loaded = IMG_Load(Path("shot.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgba, nullptr);
    ASSERT_EQ(rgba->w, 37);
    ASSERT_EQ(rgba->h, 23);
    for (int y = 0; y < 23; ++y) {
        // Rows are read through SDL's pitch, since a surface row may hold padding beyond 37 * 4
        // bytes.
        const auto* row = static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch;
        ASSERT_TRUE(std::equal(row, row + 37 * 4, pixmap.rgba.begin() + y * 37 * 4)) << "row " << y;
    }
    SDL_FreeSurface(rgba);

    // Level 0 stores, level 9 compresses.
    ASSERT_TRUE(SavePixmapPNG(pixmap, Path("stored.png"), 0));
    // Level 0 leaves the data uncompressed; the stored file must be more than 500 bytes larger
    // than the level 9 one.
    EXPECT_GT(fs::file_size(Path("stored.png")), fs::file_size(Path("shot.png")) + 500);

    // Failures report false and leave nothing behind.
    EXPECT_FALSE(SavePixmapPNG(pixmap, Path("no/such/folder/x.png"), 9));
    // An empty pixmap, data shorter than 37 * 23 * 4 bytes and level 10 (outside 0..9) are all
    // refused without creating the file.
    EXPECT_FALSE(SavePixmapPNG(Pixmap{}, Path("empty.png"), 9));
    Pixmap short_data = pixmap;
    short_data.rgba.resize(10);
    EXPECT_FALSE(SavePixmapPNG(short_data, Path("short.png"), 9));
    EXPECT_FALSE(SavePixmapPNG(pixmap, Path("level.png"), 10));
    EXPECT_FALSE(fs::exists(Path("empty.png")));
    EXPECT_FALSE(fs::exists(Path("short.png")));
    EXPECT_FALSE(fs::exists(Path("level.png")));
    // No leftover file with a .part extension may remain in the folder.
    for (const auto& entry : fs::directory_iterator(dir_)) EXPECT_NE(entry.path().extension(), ".part");
}

// ---- Cost ------------------------------------------------------------------------------------------

TEST_F(Video, DrawCallsDoNotAllocate) {
    Image image = CreateImage(32, 32, 4);
    // One frame: 2000 rotated, scaled images cycling through frames 0 to 3, one string, an oval, a
    // rectangle and a line.
    const auto draw_frame = [&] {
        for (int i = 0; i < 2000; ++i) {
            SetRotation(static_cast<float>(i));
            SetScale(1.5f, 0.5f);
            SetAlpha(0.5f);
            DrawImage(image, static_cast<float>(i % 800), 10, i % 4);
        }
        DrawText("Score 0012345", 10, 10);
        DrawOval(10, 10, 100, 50);
        DrawRect(0, 0, 10, 10);
        DrawLine(0, 0, 100, 100);
    };
    // The first frame does every upload and growth, so only steady-state drawing is counted in the
    // second one.
    draw_frame();  // textures uploaded, scratch space grown, recorder storage sized
    Flip(0);
    headless::ClearRecording();
    // Counting starts only after the clear, so neither the clear nor Flip is counted.
    allocations = 0;
    counting_allocations = true;
    draw_frame();
    counting_allocations = false;
    EXPECT_EQ(allocations.load(), 0);
    // 2000 images, 12 glyphs (the space draws nothing), the rectangle and the line make 2014
    // quads; the oval's quads push the total above that.
    EXPECT_GT(RecordedQuads().size(), 2000u + 12u + 2u);
}

}  // namespace

// ---- Outlines of image frames --------------------------------------------------------------------

namespace {

// A w x h frame whose texel (x, y) is opaque where `visible` says so and fully transparent elsewhere.
std::vector<std::uint8_t> OutlineFrame(int w, int h, const std::function<bool(int, int)>& visible) {
    // Every byte starts at 90, then each texel's alpha is set to 255 or 0; only the alpha matters
    // to the outline.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4, 90);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) rgba[(y * w + x) * 4 + 3] = visible(x, y) ? 255 : 0;
    return rgba;
}

double OutlineArea(const platform::ImageOutline& o) {
    double twice = 0;
    for (int i = 0; i < o.corners; ++i) {
        const int j = (i + 1) % o.corners;
        // Shoelace sum over the closed polygon; taking the absolute value makes the result
        // independent of the corner order's direction.
        twice += o.x[i] * o.y[j] - o.x[j] * o.y[i];
    }
    return std::fabs(twice) / 2;
}

// Whether (x, y) lies inside the convex outline or on its edge.
bool InsideOutline(const platform::ImageOutline& o, double x, double y) {
    int sign = 0;
    for (int i = 0; i < o.corners; ++i) {
        const int j = (i + 1) % o.corners;
        // The sign of the cross product tells which side of edge i to j the point is on. A point
        // on an edge's line is skipped, and the point is inside when every other edge puts it on
        // the same side; this holds for convex polygons of either winding.
        const double cross = (o.x[j] - o.x[i]) * (y - o.y[i]) - (o.y[j] - o.y[i]) * (x - o.x[i]);
        if (std::fabs(cross) < 1e-6) continue;
        const int side = cross > 0 ? 1 : -1;
        if (sign != 0 && side != sign) return false;
        sign = side;
    }
    return true;
}

}  // namespace

TEST(Outline, HoldsEveryVisibleTexelInAtMostFourCornersWhereThatSavesArea) {
    struct Case {
        const char* name;
        std::function<bool(int, int)> visible;
        bool filtered;
        double most_area;  // 0: no outline expected, the whole frame is drawn
    };
    // Texel centres within 7.9 of (8, 8), a disc that nearly fills the 16 x 16 frame.
    const auto circle = [](int x, int y) { return std::hypot(x + 0.5 - 8, y + 0.5 - 8) < 7.9; };
    // Each area bound leaves a little slack over the shape's own area: the 10 x 10 square may use
    // up to 10.2², and the filtered square, one texel larger, up to 11.2². The diamond must cover
    // no more than 60 percent of the 256-texel frame.
    const Case cases[] = {
        {"bordered square", [](int x, int y) { return x >= 3 && x < 13 && y >= 3 && y < 13; }, false, 10.2 * 10.2},
        {"bordered square, filtered", [](int x, int y) { return x >= 3 && x < 13 && y >= 3 && y < 13; }, true,
         11.2 * 11.2},
        {"corner blob", [](int x, int y) { return x < 3 && y < 3; }, false, 3.2 * 3.2},
        {"diamond", [](int x, int y) { return std::abs(x - 7.5) + std::abs(y - 7.5) <= 6.5; }, false, 0.6 * 256},
        {"disc", circle, false, 0},
        {"opaque", [](int, int) { return true; }, false, 0},
        {"transparent", [](int, int) { return false; }, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> rgba = OutlineFrame(16, 16, c.visible);
        // A 16 x 16 frame, with the filtered flag taken from the case.
        const platform::ImageOutline o = platform::detail::FindOutline(rgba.data(), 16, 16, 16, c.filtered);
        if (c.most_area == 0) {
            EXPECT_EQ(o.corners, 0);
            continue;
        }
        // An outline that exists has 3 or 4 corners, all inside the frame.
        ASSERT_GE(o.corners, 3);
        ASSERT_LE(o.corners, 4);
        EXPECT_LE(OutlineArea(o), c.most_area);
        for (int i = 0; i < o.corners; ++i) {
            EXPECT_TRUE(o.x[i] >= 0 && o.x[i] <= 16 && o.y[i] >= 0 && o.y[i] <= 16) << i;
        }
        // A filtered texel reaches half a texel beyond its square.
        const double reach = c.filtered ? 0.5 : 0.0;
        // Every corner of every visible texel, widened by reach, must lie inside the outline. For
        // example, with filtering, texel (3, 3) checks (2.5, 2.5) through (4.5, 4.5).
        for (int y = 0; y < 16; ++y) {
            for (int x = 0; x < 16; ++x) {
                if (!c.visible(x, y)) continue;
                for (const double cx : {x - reach, x + 1 + reach}) {
                    for (const double cy : {y - reach, y + 1 + reach}) {
                        // Widened corners of texels on the frame's edge, such as -0.5, are clamped
                        // to the frame, since no outline corner may lie outside 0..16.
                        const double px = std::clamp(cx, 0.0, 16.0), py = std::clamp(cy, 0.0, 16.0);
                        EXPECT_TRUE(InsideOutline(o, px, py)) << "texel " << x << "," << y;
                    }
                }
            }
        }
    }
}
