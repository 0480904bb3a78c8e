#pragma once

#include <string>

#include "engine/ar/camera_source.h"
#include "engine/assets/asset.h"

namespace engine {
class GameObject;
class Runtime;
}  // namespace engine

namespace vexor {

class GameMaster;

/// What the AR scenes make from the registry, and the fun zone's pictures between camera frames (BGR) and the
/// registry's textures (RGBA).
///
/// An object made from the registry template `key` under `parent`; null (the look-up logs it) when content has none.
engine::GameObject* InstantiateLoaded(engine::Runtime& runtime, const GameMaster& master, const std::string& key,
                                      engine::GameObject* parent);
/// Gives `icon` a picture of the registry sprite `key`, sized for the icon snapper.
void MakeIcon(engine::GameObject* icon, const std::string& key);
/// The registry texture `key` as a frame to draw over a face: see-through pixels become black, which the overlay
/// leaves out. Empty when the registry has no such texture.
engine::ar::CameraFrame OverlayOf(const GameMaster& master, const std::string& key);
/// A frame as a registry texture asset named `key`.
engine::Asset TextureAsset(const std::string& key, const engine::ar::CameraFrame& frame);

}  // namespace vexor
