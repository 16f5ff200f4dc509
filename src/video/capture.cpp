// The capturing display system: every call goes to the real one; a present goes past the
// observer first.
#include "video/capture.h"

#include <epoxy/gl.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace video {
namespace {

// Forwards every VideoSink call to the sink it owns unchanged. Present is the only one that adds a
// step before forwarding.
class CaptureSink final : public platform::VideoSink {
  public:
    CaptureSink(std::unique_ptr<platform::VideoSink> inner, const PresentObserver& observer)
        : inner_(std::move(inner)), observer_(observer) {}

    platform::TextureId CreateTexture(int width, int height, const std::uint8_t* rgba, bool filtered) override {
        return inner_->CreateTexture(width, height, rgba, filtered);
    }
    void UpdateTexture(platform::TextureId texture, int x, int y, int width, int height,
                       const std::uint8_t* rgba) override {
        inner_->UpdateTexture(texture, x, y, width, height, rgba);
    }
    void DestroyTexture(platform::TextureId texture) override { inner_->DestroyTexture(texture); }
    void SetVirtualResolution(float width, float height) override { inner_->SetVirtualResolution(width, height); }
    void SetViewport(int x, int y, int width, int height) override { inner_->SetViewport(x, y, width, height); }
    void SetBlend(int mode) override { inner_->SetBlend(mode); }
    void DrawQuads(platform::TextureId texture, const platform::Vertex* vertices, int quad_count) override {
        inner_->DrawQuads(texture, vertices, quad_count);
    }
    bool TakesOutlines() const override { return inner_->TakesOutlines(); }
    void Clear(std::uint8_t r, std::uint8_t g, std::uint8_t b) override { inner_->Clear(r, g, b); }
    void Submit() override { inner_->Submit(); }
    // The observer is handed the inner sink, not this wrapper, so a read-back such as
    // ReadBackBgraBottomUp reaches the real OpenGL sink. An observer that throws leaves before
    // inner_->Present runs.
    void Present(bool vsync) override {
        if (observer_) observer_(*inner_);
        inner_->Present(vsync);
    }
    bool ReadPixels(int x, int y, int width, int height, std::uint8_t* rgba) override {
        return inner_->ReadPixels(x, y, width, height, rgba);
    }
    int Width() const override { return inner_->Width(); }
    int Height() const override { return inner_->Height(); }
    std::string RendererName() const override { return inner_->RendererName(); }
    void WarpMouse(int x, int y) override { inner_->WarpMouse(x, y); }
    void WindowSize(int& width, int& height) const override { inner_->WindowSize(width, height); }

  private:
    std::unique_ptr<platform::VideoSink> inner_;
    // This is a reference rather than a copy, so every sink opened by one display system shares
    // the single function that system stores.
    const PresentObserver& observer_;  // the display system's, which outlives its sinks
};

class CaptureDisplaySystem final : public platform::DisplaySystem {
  public:
    // Creates the SDL display system itself and keeps the moved-in observer for every sink Open
    // returns.
    explicit CaptureDisplaySystem(PresentObserver observer)
        : inner_(platform::MakeSdlDisplaySystem()), observer_(std::move(observer)) {}

    bool RendererAvailable(int renderer) override { return inner_->RendererAvailable(renderer); }
    std::vector<platform::DisplayMode> Modes(int renderer) override { return inner_->Modes(renderer); }
    std::unique_ptr<platform::VideoSink> Open(int renderer, const platform::DisplayRequest& request) override {
        std::unique_ptr<platform::VideoSink> sink = inner_->Open(renderer, request);
        // A failed open is passed on as nullptr, never as a wrapper around nothing.
        if (!sink) return nullptr;
        return std::make_unique<CaptureSink>(std::move(sink), observer_);
    }

  private:
    std::unique_ptr<platform::DisplaySystem> inner_;
    PresentObserver observer_;
};

}  // namespace

bool ReadBackBgraBottomUp(platform::VideoSink& sink, std::uint8_t* bgra) {
    // Draws what the sink still holds in its batch, with its context current.
    sink.Submit();
    // Reads the back buffer because the observer runs before the present that would swap it away.
    // Width and height come from the sink, so bgra must hold Width × Height × 4 bytes. Rows arrive
    // bottom first because OpenGL's origin is the lower left.
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, sink.Width(), sink.Height(), GL_BGRA, GL_UNSIGNED_BYTE, bgra);
    // Any error flag set since the last check makes this false, including one raised before the
    // read.
    return glGetError() == GL_NO_ERROR;
}

void InstallCaptureDisplay(PresentObserver observer) {
    // The display system is moved into the platform, which owns it from here on, along with the
    // observer inside it.
    platform::InstallDisplaySystem(std::make_unique<CaptureDisplaySystem>(std::move(observer)));
}

}  // namespace video
