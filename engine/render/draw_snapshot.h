#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/mat4.h"
#include "engine/core/math.h"
#include "engine/render/camera_background.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/trail_renderer.h"
#include "engine/ui/color.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace engine {

class Runtime;

/// A camera as the renderer needs it. Matrices follow `Mat4`'s convention (column-major, column vectors).
struct CameraDraw {
    std::string path;  ///< The camera object's path, for logs and tests.
    Mat4 view;
    Mat4 projection;
    ScreenRect viewport;  ///< Pixels, origin at the lower left.
    float depth = 0;
    Color background;
    std::uint32_t cullingMask = 0xFFFFFFFFu;
    bool orthographic = false;
    /// False: the camera clears only the depth, keeping what was drawn before it.
    bool clearColor = true;
    /// Shown by a UI camera view: the camera draws at that view's item of the UI draw list (its viewport is the
    /// view's rect), not with the other cameras before the UI.
    bool inUI = false;
};

/// A live camera picture: behind everything over the whole screen, or a surface the cameras draw.
struct CameraPictureDraw {
    std::string path;
    std::shared_ptr<const CameraPicture> picture;
    CameraBackground::Placement placement = CameraBackground::Placement::Screen;
    /// Surfaces: the 1 x 1 quad's world matrix.
    Mat4 world;
    int layer = 0;
};

struct MeshDraw {
    std::string path;
    Mat4 world;
    /// The content mesh key; empty for the primitive.
    std::string meshKey;
    PrimitiveType primitive = PrimitiveType::Cube;
    Color color;
    std::string textureKey;
    int layer = 0;
};

struct SpriteDraw {
    std::string path;
    Mat4 world;
    std::string spriteKey;
    Color color;
    int sortingOrder = 0;
    bool flipX = false;
    bool flipY = false;
    int layer = 0;
};

struct ParticleDraw {
    std::string path;
    Mat4 world;
    ParticleEmission emission;
    std::string textureKey;
    bool emitting = false;
    double time = 0;
    int playCount = 0;
    int layer = 0;
};

struct TrailDraw {
    std::string path;
    std::vector<TrailPoint> points;
    float startWidth = 1;
    float endWidth = 0;
    Color color;
    std::string textureKey;
    int layer = 0;
};

/// One item of the UI draw list.
struct UIDraw {
    enum class Kind {
        Rect,   ///< an image without a sprite: a plain coloured rectangle
        Image,  ///< a sprite, tinted
        Text,   ///< rich text, tags kept as written
        Camera, ///< what the camera `camera` sees, drawn into `rect` at this point of the UI
    };
    Kind kind = Kind::Rect;
    std::string path;
    ScreenRect rect;  ///< Screen pixels, origin at the lower left.
    /// The element's colour (tint or text colour) with the canvas groups' alpha already multiplied into `a`.
    Color color;
    /// The product of the canvas groups' alphas above and on the element (already in `color.a`).
    float alpha = 1;
    /// The visible part, when a mask on the element or above it clips (never empty: what is clipped away entirely
    /// is left out).
    std::optional<ScreenRect> clip;

    // Images.
    std::string sprite;
    bool greyed = false;
    float fillAmount = 1;

    // Texts.
    std::string text;
    float fontSize = 14;
    TextAlignment alignment = TextAlignment::UpperLeft;
    bool wrap = true;
    /// Above 0: the text is drawn smaller, down to this size, when at `fontSize` it does not fit `rect`.
    float minFontSize = 0;

    // Camera views: the camera's path (the `path` of its entry in `DrawSnapshot::cameras`).
    std::string camera;
};

/// A plain record of what a renderer needs to draw one frame. Built on the main thread from the live scene; it
/// owns its data, so a back end may keep it or hand it to another thread.
///
/// Order: cameras by increasing depth (creation order among equals); camera pictures, meshes, particles and
/// trails in creation order; sprites stably by `sortingOrder`; the UI draw list in draw order: roots in scene order (the active
/// scene's, then the persistent ones), each branch depth first, parents before children, an object's image
/// before its text. Only what is active, enabled and visible is in it; UI elements that canvas groups fade out
/// entirely, or that masks clip away entirely, are left out.
struct DrawSnapshot {
    std::int64_t frame = 0;
    Vec2 screenSize;
    std::vector<CameraDraw> cameras;
    std::vector<CameraPictureDraw> cameraPictures;
    std::vector<MeshDraw> meshes;
    std::vector<SpriteDraw> sprites;
    std::vector<ParticleDraw> particles;
    std::vector<TrailDraw> trails;
    std::vector<UIDraw> ui;
};

/// Builds the snapshot of the runtime's scene as it stands now.
DrawSnapshot BuildDrawSnapshot(const Runtime& runtime);
/// The same into `snapshot`, whose old contents are replaced: its lists and strings are reused, so building a
/// frame like the last allocates nothing.
void BuildDrawSnapshot(const Runtime& runtime, DrawSnapshot& snapshot);

}  // namespace engine
