// The SDL_Renderer video sink. Quads arrive in virtual units; they are scaled to window pixels
// here (no SDL logical size, so clipping and read-back stay in plain window pixels), collected as
// two triangles each and handed to SDL_RenderGeometry once per run of quads sharing texture and
// blend mode.
//
// SDL has no alpha test, so mask blending is emulated with alpha blending on all-or-nothing
// alpha: every texture keeps a twin whose alpha is thresholded at 128 (0 below, 255 from there
// up), and in mask mode vertex alpha is thresholded the same way. For textures whose alpha is
// already 0 or 255, and for untextured quads, this is exact. Where both the texel and the vertex
// carry partial alpha the two are thresholded separately instead of as a product, and filtered
// sampling softens the edges of the thresholded twin slightly.
//
// Untextured quads that simply replace the pixels they cover (solid and mask blending, alpha
// blending at full alpha) are filled without texture or blending, which costs a renderer less for
// the same pixels (the software rasteriser several times less); their alpha is made 255, so the
// software renderer's forced alpha blending of rectangles changes nothing. Other untextured quads
// are drawn without a texture in the current blend mode by the accelerated renderer, and with a
// 1 x 1 white texture by the software one: SDL 2.26's software renderer alpha-blends untextured
// rectangles whatever blend mode is set, while its textured path honours them all.
//
// SDL's software rasteriser visits every pixel of each triangle's bounding box, which for a long
// strip turned at an angle (the striped background) is most of the window for a few pixels of
// strip. Such quads are cut across their length into pieces with tight boxes.
//
// The software renderer also turns two triangles forming an axis-aligned rectangle into a
// rectangle copy, and that copy loses a mirroring of the positions and vanishes entirely when it
// crosses the clip rectangle. So on that renderer such quads are rewritten left-to-right and
// top-to-bottom (a mirroring moves into the texture coordinates) and clipped here, with their
// texture coordinates cut to match; the copy rounds a cut texture rectangle to whole texels.
// Other quads take SDL's triangle path, which clips correctly but samples less precisely; a cut
// that would leave less than one texel is sent down that path by moving one corner a fraction
// of a pixel off the grid. Quads on the white stand-in texture get texture coordinates spanning
// its one texel, so they stay on the faster rectangle path.
#include "platform/sdl/sdl_render_sink.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform::sdl {
namespace {

constexpr int kMaxBatchQuads = 16384;
constexpr std::uint8_t kMaskThreshold = 128;  // alpha 128/255 is the first value >= 0.5
// Off-grid shift that keeps SDL from treating a quad as a rectangle; below its pixel precision.
constexpr float kOffGrid = 1.0f / 1024.0f;
// Stand in the batch's texture slot for untextured quads drawn without a texture: filled without
// blending, or in plain colour with the current blend mode. Never the id of a real texture.
constexpr TextureId kFill = 0xffffffffu, kPlainColour = 0xfffffffeu;
// Texture size given for fills, whose rectangles never run out of texels.
constexpr int kNoTexelLimit = 1 << 20;
// SDL's software rasteriser visits every pixel of a triangle's bounding box. A parallelogram whose
// box holds more than kSplitRatio times its own area (and at least kMinSplitBox pixels) is cut
// across its length into pieces about kPieceAspect times as long as it is wide, at most kMaxPieces.
constexpr float kSplitRatio = 4, kMinSplitBox = 4096, kPieceAspect = 2;
constexpr int kMaxPieces = 256;

struct SdlTexture {
    SDL_Texture* plain = nullptr;
    SDL_Texture* masked = nullptr;  // thresholded twin used in mask mode
    int width = 0, height = 0;
};

SDL_BlendMode SdlBlendMode(int mode) {
    switch (mode) {
        case BlendSolid:
            return SDL_BLENDMODE_NONE;
        case BlendLight:
            return SDL_BLENDMODE_ADD;
        case BlendShade:
            return SDL_BLENDMODE_MOD;
        default:  // alpha, and mask on thresholded alpha
            return SDL_BLENDMODE_BLEND;
    }
}

// Copies width x height pixels (source rows pitch bytes apart) with alpha set to 0 or 255.
void ThresholdAlpha(const std::uint8_t* src, int pitch, int width, int height,
                    std::vector<std::uint8_t>& out) {
    out.resize(static_cast<std::size_t>(width) * height * 4);
    std::uint8_t* dest = out.data();
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = src + static_cast<std::size_t>(y) * pitch;
        for (int x = 0; x < width * 4; x += 4, dest += 4) {
            std::memcpy(dest, row + x, 3);
            dest[3] = row[x + 3] >= kMaskThreshold ? 255 : 0;
        }
    }
}

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

// Whether the quad is an axis-aligned rectangle with the texture laid straight on it and one
// colour: the shape SDL's software renderer draws as a rectangle copy.
bool IsPlainRectangle(const SDL_Vertex* q) {
    return q[0].position.y == q[1].position.y && q[1].position.x == q[2].position.x &&
           q[2].position.y == q[3].position.y && q[3].position.x == q[0].position.x &&
           q[0].tex_coord.y == q[1].tex_coord.y && q[1].tex_coord.x == q[2].tex_coord.x &&
           q[2].tex_coord.y == q[3].tex_coord.y && q[3].tex_coord.x == q[0].tex_coord.x &&
           SameColor(q[0].color, q[1].color) && SameColor(q[0].color, q[2].color) &&
           SameColor(q[0].color, q[3].color);
}

float Length(const SDL_Vertex& a, const SDL_Vertex& b) {
    return std::hypot(b.position.x - a.position.x, b.position.y - a.position.y);
}

// The point a fraction t of the way from a to b, with its texture coordinates and colour.
SDL_Vertex Between(const SDL_Vertex& a, const SDL_Vertex& b, float t) {
    if (t >= 1) return b;
    const auto mix = [t](float from, float to) { return from + (to - from) * t; };
    const auto mix_byte = [t](Uint8 from, Uint8 to) {
        return static_cast<Uint8>(std::lround(from + (static_cast<float>(to) - from) * t));
    };
    return {{mix(a.position.x, b.position.x), mix(a.position.y, b.position.y)},
            {mix_byte(a.color.r, b.color.r), mix_byte(a.color.g, b.color.g), mix_byte(a.color.b, b.color.b),
             mix_byte(a.color.a, b.color.a)},
            {mix(a.tex_coord.x, b.tex_coord.x), mix(a.tex_coord.y, b.tex_coord.y)}};
}

// Whether corner 2 is where corners 1 and 3 put it in a parallelogram, in position and texture.
bool IsParallelogram(const SDL_Vertex* q) {
    const auto off = [](float a, float b, float c, float d) { return std::fabs(a + c - b - d); };
    const float size = std::fabs(q[1].position.x - q[0].position.x) + std::fabs(q[1].position.y - q[0].position.y) +
                       std::fabs(q[3].position.x - q[0].position.x) + std::fabs(q[3].position.y - q[0].position.y);
    return off(q[0].position.x, q[1].position.x, q[2].position.x, q[3].position.x) <= size * 1e-4f &&
           off(q[0].position.y, q[1].position.y, q[2].position.y, q[3].position.y) <= size * 1e-4f &&
           off(q[0].tex_coord.x, q[1].tex_coord.x, q[2].tex_coord.x, q[3].tex_coord.x) <= 1e-5f &&
           off(q[0].tex_coord.y, q[1].tex_coord.y, q[2].tex_coord.y, q[3].tex_coord.y) <= 1e-5f;
}

// How many pieces the software renderer draws a quad in: one, unless it is a parallelogram whose
// bounding box is far larger than itself (a long strip turned at an angle).
int PieceCount(const SDL_Vertex* q) {
    if (!IsParallelogram(q)) return 1;
    const float ax = q[1].position.x - q[0].position.x, ay = q[1].position.y - q[0].position.y;
    const float bx = q[3].position.x - q[0].position.x, by = q[3].position.y - q[0].position.y;
    const float area = std::fabs(ax * by - ay * bx);
    const float box = (std::fabs(ax) + std::fabs(bx)) * (std::fabs(ay) + std::fabs(by));
    if (area <= 0 || box < kMinSplitBox || box < kSplitRatio * area) return 1;
    const float a = std::hypot(ax, ay), b = std::hypot(bx, by);
    const float pieces = std::ceil(std::max(a, b) / (kPieceAspect * std::min(a, b)));
    return static_cast<int>(std::min(pieces, static_cast<float>(kMaxPieces)));
}

enum class Fit { kDraw, kDrop, kTriangles };

// Rewrites a plain rectangle left-to-right, top-to-bottom and cut to the clip rectangle, its
// texture coordinates following. kDrop when nothing of it is visible; kTriangles (quad moved off
// the grid) when the visible part spans less than one texel of the texture_w x texture_h texture,
// which the rectangle copy would fill with the plain vertex colour, ignoring the blend mode.
Fit FitRectangle(SDL_Vertex* q, const SDL_Rect& clip, int texture_w, int texture_h) {
    float left = q[0].position.x, right = q[1].position.x, u_left = q[0].tex_coord.x,
          u_right = q[1].tex_coord.x;
    if (right < left) {
        std::swap(left, right);
        std::swap(u_left, u_right);
    }
    float top = q[0].position.y, bottom = q[3].position.y, v_top = q[0].tex_coord.y,
          v_bottom = q[3].tex_coord.y;
    if (bottom < top) {
        std::swap(top, bottom);
        std::swap(v_top, v_bottom);
    }
    const float new_left = std::max(left, static_cast<float>(clip.x));
    const float new_right = std::min(right, static_cast<float>(clip.x + clip.w));
    const float new_top = std::max(top, static_cast<float>(clip.y));
    const float new_bottom = std::min(bottom, static_cast<float>(clip.y + clip.h));
    if (new_right <= new_left || new_bottom <= new_top) return Fit::kDrop;
    const auto cut = [](float a, float b, float from, float to, float at) {
        return a + (b - a) * (at - from) / (to - from);
    };
    const float u0 = cut(u_left, u_right, left, right, new_left);
    const float u1 = cut(u_left, u_right, left, right, new_right);
    const float v0 = cut(v_top, v_bottom, top, bottom, new_top);
    const float v1 = cut(v_top, v_bottom, top, bottom, new_bottom);
    if (std::abs(u1 - u0) * texture_w < 1 || std::abs(v1 - v0) * texture_h < 1) {
        q[2].position.x += kOffGrid;
        return Fit::kTriangles;
    }
    const SDL_Color color = q[0].color;
    q[0] = {{new_left, new_top}, color, {u0, v0}};
    q[1] = {{new_right, new_top}, color, {u1, v0}};
    q[2] = {{new_right, new_bottom}, color, {u1, v1}};
    q[3] = {{new_left, new_bottom}, color, {u0, v1}};
    return Fit::kDraw;
}

class RenderSink final : public VideoSink {
  public:
    RenderSink(SDL_Window* window, SDL_Renderer* renderer, bool software, int width, int height);
    ~RenderSink() override;

    // False when the renderer could not even hold the white stand-in texture.
    bool Usable() const { return white_ != 0; }

    TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool filtered) override;
    void UpdateTexture(TextureId texture, int x, int y, int width, int height,
                       const std::uint8_t* rgba) override;
    void DestroyTexture(TextureId texture) override;
    void SetVirtualResolution(float width, float height) override;
    void SetViewport(int x, int y, int width, int height) override;
    void SetBlend(int mode) override;
    void DrawQuads(TextureId texture, const Vertex* vertices, int quad_count) override;
    // The accelerated renderer rasterises every quad alike; the software one copies rectangles
    // far faster than other quads, and an outline may turn one into the other.
    bool TakesOutlines() const override { return !software_; }
    void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override;
    void Submit() override;
    void Present(bool vsync) override;
    bool ReadPixels(int x, int y, int width, int height, std::uint8_t* rgba) override;
    int Width() const override { return width_; }
    int Height() const override { return height_; }
    std::string RendererName() const override;
    void WarpMouse(int x, int y) override { SDL_WarpMouseInWindow(window_, x, y); }
    void WindowSize(int& width, int& height) const override {
        width = output_w_;
        height = output_h_;
    }

  private:
    void Flush();
    void ApplyClip();
    void ComputeClip();
    void ReadOutputSize();
    // How an untextured quad is drawn in the current blend mode: kFill, kPlainColour, the white
    // texture, or 0 when it would change no pixel.
    TextureId UntexturedKind(const Vertex* quad) const;
    // Queues untextured quads, each run of one kind in one batch.
    void DrawUntextured(const Vertex* vertices, int quad_count);
    // Queues quads drawn with texture (or kFill) in window pixels, in the batch of that texture.
    void Queue(TextureId texture, const Vertex* vertices, int quad_count);
    // Adds one quad to the batch, drawing the batch first when it is full.
    void Append(const SDL_Vertex* quad);
    // Software renderer: adds a quad in pieces when SDL would visit far more pixels than it covers.
    void AppendInPieces(const SDL_Vertex* quad);
    // Whether the quad's bounding box reaches the clip rectangle.
    bool TouchesClip(const SDL_Vertex* quad) const;
    SDL_Texture* MakeTexture(int width, int height, const std::uint8_t* rgba, bool filtered);

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool software_;
    int width_, height_;
    int output_w_ = 0, output_h_ = 0;
    float vres_w_, vres_h_;
    float scale_x_ = 1, scale_y_ = 1;  // window pixels per virtual unit
    int view_x_ = 0, view_y_ = 0, view_w_, view_h_;
    SDL_Rect clip_{0, 0, 0, 0};  // the viewport in window pixels
    bool clip_dirty_ = true;
    int blend_ = BlendMask;
    int vsync_ = -1;  // -1: never set

    std::unordered_map<TextureId, SdlTexture> textures_;
    TextureId next_id_ = 1;
    TextureId batch_texture_ = 0;
    std::vector<SDL_Vertex> batch_;
    std::vector<int> indices_;               // two triangles per quad, built once
    std::vector<std::uint8_t> thresholded_;  // scratch for the masked twins
    TextureId white_ = 0;                    // stands in for "no texture"
    // glFlush of the renderer's GL context, for renderers drawing through OpenGL; else nullptr.
    void (*gl_flush_)() = nullptr;
};

RenderSink::RenderSink(SDL_Window* window, SDL_Renderer* renderer, bool software, int width, int height)
    : window_(window), renderer_(renderer), software_(software), width_(width), height_(height) {
    vres_w_ = static_cast<float>(width);
    vres_h_ = static_cast<float>(height);
    view_w_ = width;
    view_h_ = height;
    batch_.reserve(kMaxBatchQuads * 4);
    indices_.resize(kMaxBatchQuads * 6);
    for (int q = 0; q < kMaxBatchQuads; ++q) {
        const int quad[6] = {q * 4, q * 4 + 1, q * 4 + 2, q * 4, q * 4 + 2, q * 4 + 3};
        std::copy(quad, quad + 6, indices_.begin() + q * 6);
    }
    ReadOutputSize();
    const std::uint8_t white[4] = {255, 255, 255, 255};
    white_ = CreateTexture(1, 1, white, false);
    const std::string name = RendererName();
    if (!software_ && name.rfind("opengl", 0) == 0)
        gl_flush_ = reinterpret_cast<void (*)()>(SDL_GL_GetProcAddress("glFlush"));
}

RenderSink::~RenderSink() {
    for (const auto& entry : textures_) {
        SDL_DestroyTexture(entry.second.plain);
        SDL_DestroyTexture(entry.second.masked);
    }
    SDL_DestroyRenderer(renderer_);
    SDL_DestroyWindow(window_);
}

std::string RenderSink::RendererName() const {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer_, &info) != 0) return "SDL_Renderer";
    return info.name;
}

void RenderSink::ReadOutputSize() {
    int w = 0, h = 0;
    SDL_GetRendererOutputSize(renderer_, &w, &h);
    if (w == output_w_ && h == output_h_) return;
    output_w_ = w;
    output_h_ = h;
    scale_x_ = output_w_ / vres_w_;
    scale_y_ = output_h_ / vres_h_;
    ComputeClip();
}

SDL_Texture* RenderSink::MakeTexture(int width, int height, const std::uint8_t* rgba, bool filtered) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!texture) return nullptr;
    SDL_SetTextureScaleMode(texture, filtered ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
    SDL_UpdateTexture(texture, nullptr, rgba, width * 4);
    return texture;
}

TextureId RenderSink::CreateTexture(int width, int height, const std::uint8_t* rgba, bool filtered) {
    if (width <= 0 || height <= 0) return 0;
    std::vector<std::uint8_t> blank;
    if (!rgba) {
        // A texture made without pixels starts transparent rather than undefined.
        blank.assign(static_cast<std::size_t>(width) * height * 4, 0);
        rgba = blank.data();
    }
    SdlTexture entry{MakeTexture(width, height, rgba, filtered), nullptr, width, height};
    ThresholdAlpha(rgba, width * 4, width, height, thresholded_);
    entry.masked = MakeTexture(width, height, thresholded_.data(), filtered);
    if (!entry.plain || !entry.masked) {
        SDL_DestroyTexture(entry.plain);
        SDL_DestroyTexture(entry.masked);
        return 0;
    }
    const TextureId id = next_id_++;
    textures_[id] = entry;
    return id;
}

void RenderSink::UpdateTexture(TextureId texture, int x, int y, int width, int height,
                               const std::uint8_t* rgba) {
    const auto it = textures_.find(texture);
    if (it == textures_.end() || texture == white_ || !rgba) return;
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    const int x1 = std::min(x + width, it->second.width), y1 = std::min(y + height, it->second.height);
    if (x1 <= x0 || y1 <= y0) return;
    // Quads already batched with this texture must show its old contents.
    if (texture == batch_texture_) Flush();
    const int pitch = width * 4;
    const std::uint8_t* src = rgba + static_cast<std::size_t>(y0 - y) * pitch + (x0 - x) * 4;
    const SDL_Rect rect{x0, y0, x1 - x0, y1 - y0};
    SDL_UpdateTexture(it->second.plain, &rect, src, pitch);
    ThresholdAlpha(src, pitch, rect.w, rect.h, thresholded_);
    SDL_UpdateTexture(it->second.masked, &rect, thresholded_.data(), rect.w * 4);
}

void RenderSink::DestroyTexture(TextureId texture) {
    const auto it = textures_.find(texture);
    if (it == textures_.end() || texture == white_) return;
    if (texture == batch_texture_) {
        Flush();
        batch_texture_ = 0;
    }
    SDL_DestroyTexture(it->second.plain);
    SDL_DestroyTexture(it->second.masked);
    textures_.erase(it);
}

void RenderSink::SetVirtualResolution(float width, float height) {
    if (!(width > 0 && height > 0) || (width == vres_w_ && height == vres_h_)) return;
    Flush();
    vres_w_ = width;
    vres_h_ = height;
    scale_x_ = output_w_ / vres_w_;
    scale_y_ = output_h_ / vres_h_;
    ComputeClip();
}

void RenderSink::SetViewport(int x, int y, int width, int height) {
    if (x == view_x_ && y == view_y_ && width == view_w_ && height == view_h_) return;
    Flush();
    view_x_ = x;
    view_y_ = y;
    view_w_ = width;
    view_h_ = height;
    ComputeClip();
}

void RenderSink::SetBlend(int mode) {
    if (mode == blend_ || mode < BlendMask || mode > BlendShade) return;
    Flush();
    blend_ = mode;
}

void RenderSink::DrawQuads(TextureId texture, const Vertex* vertices, int quad_count) {
    if (quad_count <= 0 || !vertices) return;
    if (texture == 0) {
        DrawUntextured(vertices, quad_count);
        return;
    }
    // A texture this sink does not hold (destroyed, or made by an earlier display) draws nothing.
    if (texture == white_ || (texture != batch_texture_ && !textures_.count(texture))) return;
    Queue(texture, vertices, quad_count);
}

TextureId RenderSink::UntexturedKind(const Vertex* quad) const {
    const Vertex& v = quad[0];
    for (int i = 1; i < 4; ++i) {
        if (quad[i].r != v.r || quad[i].g != v.g || quad[i].b != v.b || quad[i].a != v.a) return white_;
    }
    if (blend_ == BlendMask && v.a < kMaskThreshold) return 0;  // writes no pixel at all
    const bool replaces = blend_ == BlendSolid || blend_ == BlendMask || (blend_ == BlendAlpha && v.a == 255);
    if (replaces) return kFill;
    return software_ ? white_ : kPlainColour;
}

void RenderSink::DrawUntextured(const Vertex* vertices, int quad_count) {
    int start = 0;
    while (start < quad_count) {
        const TextureId kind = UntexturedKind(vertices + start * 4);
        int end = start + 1;
        while (end < quad_count && UntexturedKind(vertices + end * 4) == kind) ++end;
        if (kind != 0) Queue(kind, vertices + start * 4, end - start);
        start = end;
    }
}

void RenderSink::Queue(TextureId texture, const Vertex* vertices, int quad_count) {
    if (texture != batch_texture_) {
        Flush();
        batch_texture_ = texture;
    }
    const bool mask = blend_ == BlendMask;
    const bool fill = texture == kFill;
    const bool whole_texel = fill || texture == white_ || texture == kPlainColour;
    // A fill has no texels to run out of: its rectangles never need the triangle path.
    const bool untextured = fill || texture == kPlainColour;
    const int texture_w = untextured ? kNoTexelLimit : textures_.at(texture).width;
    const int texture_h = untextured ? kNoTexelLimit : textures_.at(texture).height;
    constexpr SDL_FPoint kWholeTexel[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int q = 0; q < quad_count; ++q, vertices += 4) {
        SDL_Vertex out[4];
        for (int i = 0; i < 4; ++i) {
            const Vertex& v = vertices[i];
            out[i].position = {v.x * scale_x_, v.y * scale_y_};
            out[i].color = {v.r, v.g, v.b, v.a};
            if (mask || fill) out[i].color.a = v.a >= kMaskThreshold || fill ? 255 : 0;
            out[i].tex_coord = whole_texel ? kWholeTexel[i] : SDL_FPoint{v.u, v.v};
        }
        if (!software_) {
            Append(out);
        } else if (IsPlainRectangle(out)) {
            if (FitRectangle(out, clip_, texture_w, texture_h) != Fit::kDrop) Append(out);
        } else {
            AppendInPieces(out);
        }
    }
}

void RenderSink::Append(const SDL_Vertex* quad) {
    if (batch_.size() / 4 >= static_cast<std::size_t>(kMaxBatchQuads)) Flush();
    batch_.insert(batch_.end(), quad, quad + 4);
}

void RenderSink::AppendInPieces(const SDL_Vertex* quad) {
    const int pieces = PieceCount(quad);
    if (pieces <= 1) {
        Append(quad);
        return;
    }
    // Cut along the longer pair of sides; corner order (and so winding) stays that of the quad.
    const bool along_top = Length(quad[0], quad[1]) >= Length(quad[0], quad[3]);
    for (int k = 0; k < pieces; ++k) {
        const float t0 = static_cast<float>(k) / pieces, t1 = static_cast<float>(k + 1) / pieces;
        SDL_Vertex piece[4];
        if (along_top) {
            piece[0] = Between(quad[0], quad[1], t0);
            piece[1] = Between(quad[0], quad[1], t1);
            piece[2] = Between(quad[3], quad[2], t1);
            piece[3] = Between(quad[3], quad[2], t0);
        } else {
            piece[0] = Between(quad[0], quad[3], t0);
            piece[1] = Between(quad[1], quad[2], t0);
            piece[2] = Between(quad[1], quad[2], t1);
            piece[3] = Between(quad[0], quad[3], t1);
        }
        if (TouchesClip(piece)) Append(piece);
    }
}

bool RenderSink::TouchesClip(const SDL_Vertex* quad) const {
    float left = quad[0].position.x, right = left, top = quad[0].position.y, bottom = top;
    for (int i = 1; i < 4; ++i) {
        left = std::min(left, quad[i].position.x);
        right = std::max(right, quad[i].position.x);
        top = std::min(top, quad[i].position.y);
        bottom = std::max(bottom, quad[i].position.y);
    }
    return right >= clip_.x && left <= clip_.x + clip_.w && bottom >= clip_.y && top <= clip_.y + clip_.h;
}

void RenderSink::Flush() {
    if (batch_.empty()) return;
    ApplyClip();
    const int count = static_cast<int>(batch_.size());
    if (batch_texture_ == kFill || batch_texture_ == kPlainColour) {
        // Untextured triangles take the draw blend mode; a fill writes without blending.
        SDL_SetRenderDrawBlendMode(renderer_, batch_texture_ == kFill ? SDL_BLENDMODE_NONE : SdlBlendMode(blend_));
        SDL_RenderGeometry(renderer_, nullptr, batch_.data(), count, indices_.data(), count / 4 * 6);
        batch_.clear();
        return;
    }
    const SdlTexture& entry = textures_.at(batch_texture_);
    SDL_Texture* texture = blend_ == BlendMask ? entry.masked : entry.plain;
    SDL_SetTextureBlendMode(texture, SdlBlendMode(blend_));
    SDL_RenderGeometry(renderer_, texture, batch_.data(), count, indices_.data(), count / 4 * 6);
    batch_.clear();
}

void RenderSink::ComputeClip() {
    const auto clamp_x = [&](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, output_w_); };
    const auto clamp_y = [&](double v) { return std::clamp(static_cast<int>(std::lround(v)), 0, output_h_); };
    const int left = clamp_x(view_x_ * static_cast<double>(scale_x_));
    const int right = clamp_x((view_x_ + std::max(view_w_, 0)) * static_cast<double>(scale_x_));
    const int top = clamp_y(view_y_ * static_cast<double>(scale_y_));
    const int bottom = clamp_y((view_y_ + std::max(view_h_, 0)) * static_cast<double>(scale_y_));
    clip_ = {left, top, right - left, bottom - top};
    clip_dirty_ = true;
}

void RenderSink::ApplyClip() {
    if (!clip_dirty_) return;
    SDL_RenderSetClipRect(renderer_, &clip_);
    clip_dirty_ = false;
}

void RenderSink::Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    Flush();
    ApplyClip();
    // SDL_RenderClear ignores the clip rectangle; a filled rectangle honours it.
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(renderer_, r, g, b, 255);
    SDL_RenderFillRect(renderer_, nullptr);
}

void RenderSink::Submit() {
    Flush();
    // SDL keeps every command until it is flushed: run them now, so a frame's drawing is done (by
    // the software rasteriser, on this thread) or on its way (to the GPU, or to llvmpipe's
    // threads once GL is flushed too) before the frame pump sleeps, presented frame or not.
    SDL_RenderFlush(renderer_);
    if (gl_flush_) gl_flush_();
}

void RenderSink::Present(bool vsync) {
    Flush();
    if (static_cast<int>(vsync) != vsync_) {
        // Not every driver can change it; the frame pump paces itself anyway.
        SDL_RenderSetVSync(renderer_, vsync ? 1 : 0);
        vsync_ = vsync;
    }
    SDL_RenderPresent(renderer_);
    ReadOutputSize();
}

bool RenderSink::ReadPixels(int x, int y, int width, int height, std::uint8_t* rgba) {
    if (width <= 0 || height <= 0 || !rgba) return false;
    Flush();
    ReadBackArea area{};
    if (!BeginReadBack(x, y, width, height, output_w_, output_h_, rgba, area)) return true;
    const SDL_Rect rect{area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0};
    const std::size_t row_bytes = area.row_bytes;
    std::uint8_t* dest = area.first;
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, dest, static_cast<int>(row_bytes)) !=
        0)
        return false;
    // The display is opaque whatever alpha the target kept.
    for (int row = 0; row < rect.h; ++row)
        for (int i = 0; i < rect.w; ++i) dest[row * row_bytes + i * 4 + 3] = 255;
    return true;
}

}  // namespace

std::unique_ptr<VideoSink> OpenRenderSink(SDL_Window* window, bool accelerated, int width, int height) {
    if (!window) return nullptr;
    // Consecutive geometry calls are merged by SDL where the state allows.
    SDL_SetHint(SDL_HINT_RENDER_BATCHING, "1");
    // The software renderer's picture goes to the window through the system's own framebuffer
    // (shared memory on X11). SDL would otherwise copy it each frame into a texture of a second,
    // OpenGL renderer and draw that, which costs milliseconds a frame where OpenGL is itself
    // rasterised in software. SDL decides this once, for the first window that asks, and a
    // player's own setting of the hint in the environment wins.
    if (!accelerated) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_Renderer* renderer =
        SDL_CreateRenderer(window, -1, accelerated ? SDL_RENDERER_ACCELERATED : SDL_RENDERER_SOFTWARE);
    SDL_RendererInfo info;
    const bool usable = renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                        (!accelerated || (info.flags & SDL_RENDERER_ACCELERATED));
    if (!usable) {
        if (renderer) SDL_DestroyRenderer(renderer);
        SDL_DestroyWindow(window);
        return nullptr;
    }
    // From here the sink owns window and renderer and releases both if it cannot draw.
    auto sink = std::make_unique<RenderSink>(window, renderer, (info.flags & SDL_RENDERER_SOFTWARE) != 0,
                                             width, height);
    if (!sink->Usable()) return nullptr;
    return sink;
}

}  // namespace platform::sdl
