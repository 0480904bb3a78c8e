/*
 * Registers three decoders that turn JSON text into typed assets for the catalogue. Each one
 * parses, gives up with an empty result when the parser yields nothing, and otherwise wraps the
 * value with Asset::Of. The parser writes its reason straight into the decoder's own `why`.
 */
#include "game/loading/game_asset_decoders.h"

#include "engine/animation/animator_controller.h"
#include "engine/animation/timeline.h"
#include "engine/assets/asset_catalogue.h"
#include "game/core/game_data_so.h"

namespace vexor {

void RegisterGameAssetDecoders(engine::AssetCatalogue& catalogue) {
    catalogue.RegisterDecoder(
        "GameDataSO", [](std::string_view json, std::string& why) -> std::optional<engine::Asset> {
            auto data = GameDataSO::FromJson(json, &why);
            if (!data) return std::nullopt;
            // FromJson yields a plain value, so it is moved into a shared, read-only object here;
            // the other two loaders' results are handed over as they come.
            return engine::Asset::Of<GameDataSO>("data", std::make_shared<const GameDataSO>(std::move(*data)));
        });
    catalogue.RegisterDecoder("AnimatorController",
                              [](std::string_view json, std::string& why) -> std::optional<engine::Asset> {
                                  auto controller = engine::LoadAnimatorController(json, &why);
                                  if (!controller) return std::nullopt;
                                  return engine::Asset::Of<engine::AnimatorController>("data", std::move(controller));
                              });
    catalogue.RegisterDecoder("Timeline", [](std::string_view json, std::string& why) -> std::optional<engine::Asset> {
        auto timeline = engine::LoadTimeline(json, &why);
        if (!timeline) return std::nullopt;
        return engine::Asset::Of<engine::Timeline>("data", std::move(timeline));
    });
}

}  // namespace vexor
