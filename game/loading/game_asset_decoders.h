#pragma once

namespace engine {
class AssetCatalogue;
}

namespace vexor {

/// Teaches the catalogue the game's typed data assets: "GameDataSO" (the character table and its rules, checked as
/// `GameDataSO::FromJson` does), "AnimatorController" (`engine::AnimatorController`) and "Timeline"
/// (`engine::Timeline`). Other data types stay JSON text (`engine::DataAsset`).
void RegisterGameAssetDecoders(engine::AssetCatalogue& catalogue);

}  // namespace vexor
