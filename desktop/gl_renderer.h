#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "desktop/canvas_fit.h"
#include "engine/assets/asset.h"
#include "engine/assets/obj_mesh.h"
#include "engine/render/draw_snapshot.h"

namespace desktop {

/// Finds a picture by its sprite or texture key; null when there is none (yet).
using TextureSource = std::function<std::shared_ptr<const engine::Texture>(std::string_view key)>;
/// Finds a content mesh by its key; null when there is none (yet).
using MeshSource = std::function<std::shared_ptr<const engine::MeshData>(std::string_view key)>;

struct RendererSettings {
    std::string fontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::string boldFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    /// The screen the scenes are laid out for; the window shows it scaled and letterboxed.
    engine::Vec2 reference{1280, 720};
    /// Behind the scene where no camera draws.
    engine::Color background{0.10f, 0.16f, 0.32f, 1};
};

/// Draws draw snapshots with OpenGL 3.3 core into the current context's default framebuffer: camera pictures
/// placed on the screen behind everything, then each camera's meshes (lit by one fixed sun), camera surfaces,
/// sprites, particle billboards and trail ribbons in its viewport, then the UI draw list over everything, the whole
/// reference screen fitted into the window with letterboxing.
///
/// Textures, meshes and drawn labels are uploaded once and kept; a label or picture unused for a few seconds is
/// released. A picture key that has no texture yet is asked for again every half second, since content arrives
/// while the game runs; until then its element draws as a plain rectangle in its colour.
///
/// Needs a current OpenGL 3.3 core context for its whole life (construction included) and `TTF_Init`.
class GlRenderer {
public:
    explicit GlRenderer(RendererSettings settings = {});
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    /// False when a shader or the font failed; `error()` says why.
    bool ok() const { return error_.empty(); }
    const std::string& error() const { return error_; }

    void SetTextureSource(TextureSource source) { textures_ = std::move(source); }
    void SetMeshSource(MeshSource source) { meshes_ = std::move(source); }

    /// Draws `snapshot`, then `overlay` (UI items in reference units, drawn last), into a window of the given
    /// size in pixels.
    void Draw(const engine::DrawSnapshot& snapshot, const std::vector<engine::UIDraw>& overlay, int windowWidth,
              int windowHeight);
    /// The screen the scenes are laid out for from now on (a portrait scene's is the landscape one turned).
    void SetReference(engine::Vec2 reference);
    engine::Vec2 reference() const;
    /// The fit of the last frame drawn.
    const CanvasFit& fit() const { return fit_; }

    /// The window's pixels as last drawn: RGBA rows from the top.
    std::vector<std::uint8_t> ReadPixels(int windowWidth, int windowHeight) const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::string error_;
    TextureSource textures_;
    MeshSource meshes_;
    CanvasFit fit_;
};

}  // namespace desktop
