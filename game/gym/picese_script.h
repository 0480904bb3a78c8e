#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/math.h"
#include "engine/physics/physics_2d_types.h"

namespace engine {
class Animator;
class AudioSource;
class ParticleSystem;
class SpriteRenderer;
}  // namespace engine

namespace vexor {

/// One piece of the chain reaction: tagged "Puzzle" to be picked up (the fixed "StartPoint" and "EndPoint" are not),
/// named by its index in its layout. While its trigger area overlaps a board node (tagged "ContainerPuzzle") it
/// knows that node; dropped there it is placed (`PlaceOnNode`), else it goes back (`PlaceOnPrev`). Its first
/// placement after a reset posts VEXORCHAIN_PIECE_ISUSED with its id.
class piceseScript : public engine::Component, public engine::ITriggerListener2D {
public:
    static constexpr const char* kPieceTag = "Puzzle";
    static constexpr const char* kNodeTag = "ContainerPuzzle";
    /// The layer the pointer's pick tests.
    static constexpr int kPuzzleLayer = 8;

    int pieceID = 0;
    std::string nodeID;
    std::string prevNodeID;
    engine::ParticleSystem* placePipeEffect = nullptr;
    engine::ParticleSystem* failPipeEffect = nullptr;
    engine::AudioSource* placePipeSound = nullptr;
    engine::AudioSource* failPipeSound = nullptr;
    engine::Vec3 nearestBoardSlotPos;
    engine::Vec3 defaultPosition;
    /// Its picture, whose drawing order the drag raises.
    engine::SpriteRenderer* sorting = nullptr;
    /// The cable's picture, lit when the charge reaches it (and dark again after a reset).
    engine::SpriteRenderer* cableGlow = nullptr;
    bool pieceIsNew = true;

    void ResetPiece();
    void SetSortingIndex(int sortingIndex);
    void SetCableIsActive(bool state);
    void PlaceOnNode();
    void PlaceOnPrev();

    void OnTriggerEnter2D(engine::Collider2D& other) override;
    void OnTriggerStay2D(engine::Collider2D& other) override;
    void OnTriggerExit2D(engine::Collider2D& other) override;

protected:
    void Awake() override;

private:
    void Overlap(engine::Collider2D& other);
    void Play(engine::ParticleSystem* effect, engine::AudioSource* sound);
};

}  // namespace vexor
