#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ar/camera_source.h"
#include "engine/core/math.h"

namespace engine::ar {

/// A printable picture with plenty of corners to recognise: shapes and strokes drawn from `seed`, a frame, and
/// `label` written across the bottom. Different seeds give pictures that a tracker tells apart.
CameraFrame GeneratePatternPicture(std::uint32_t seed, int width, int height, const std::string& label);

/// A collectible card: the pattern of `seed` around a framed portrait of a drawn character (head, eyes or visor,
/// crest, shoulders, all shaped and coloured from `seed`), `title` written in a band across the top and `caption`
/// across the bottom.
CameraFrame GeneratePortraitCard(std::uint32_t seed, int width, int height, const std::string& title,
                                 const std::string& caption);

/// A smooth, low-texture backdrop of the given size (what a camera sees behind a card), from `seed`.
CameraFrame GenerateBackground(std::uint32_t seed, int width, int height);

/// How a generated camera view is spoiled after the picture is placed in it.
struct ViewEffects {
    /// Gaussian blur sigma in pixels; 0 for none.
    float blurSigma = 0;
    /// Multiplies every pixel (0.5 is half brightness).
    float brightness = 1;
    /// Re-encodes the frame as JPEG of this quality (1-100); 0 leaves it alone.
    int jpegQuality = 0;
    /// Fraction of the picture's outline (from its right side) covered by a flat occluder.
    float covered = 0;
};

/// The camera view of `picture` printed and placed over `background` with its corners (top-left, top-right,
/// bottom-right, bottom-left) at `corners` in frame pixels, then spoiled by `effects`.
CameraFrame RenderView(const CameraFrame& picture, const std::array<Vec2, 4>& corners, const CameraFrame& background,
                       const ViewEffects& effects = {});

/// Corners of a picture of aspect `aspect` (height / width) seen by a camera of the frame's size: its height a
/// fraction `heightFraction` of the frame, turned `rollDegrees` in the frame's plane and `tiltDegrees` about its
/// horizontal axis, centred at `centre` (frame pixels).
std::array<Vec2, 4> ViewCorners(int frameWidth, int frameHeight, float aspect, float heightFraction, float rollDegrees,
                                float tiltDegrees, Vec2 centre);

/// A drawn face (skin, brows, eyes, nose and mouth, softened like a camera picture) over `background`, centred at
/// `centre` with a half-width of `radius` pixels and turned `rollDegrees` in the frame's plane. Where its eyes are:
/// `centre` + (-/+0.42, -0.25) x `radius`, turned with it.
CameraFrame RenderFace(const CameraFrame& background, Vec2 centre, float radius, float rollDegrees = 0);

/// Writes frames to a video file (MJPG in AVI); false with `error` set when the file cannot be made.
bool WriteVideo(const std::string& path, const std::vector<CameraFrame>& frames, double fps, std::string& error);

}  // namespace engine::ar
