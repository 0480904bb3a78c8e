#include "game/loading/game_asset_decoders.h"

#include "engine/assets/asset_catalogue.h"
#include "game/core/game_data_so.h"

namespace vexor {

void RegisterGameAssetDecoders(engine::AssetCatalogue& catalogue) {
    catalogue.RegisterDecoder(
        "GameDataSO", [](std::string_view json, std::string& why) -> std::optional<engine::Asset> {
            auto data = GameDataSO::FromJson(json, &why);
            if (!data) return std::nullopt;
            return engine::Asset::Of<GameDataSO>("data", std::make_shared<const GameDataSO>(std::move(*data)));
        });
}

}  // namespace vexor
