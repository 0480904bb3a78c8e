/*
 * Builds and fills the rows of a score table. The registered template creates a root with its
 * named parts and stores pointers to them in the row component; Setup later writes one entry
 * through those pointers. Setup tests each pointer, so a row that lacks some part still shows the
 * others.
 */
#include "game/online/leaderboard_item_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"

namespace vexor {

std::string FormatScore(long long score) {
    if (score == 0) return "0";
    const bool negative = score < 0;
    // Through unsigned, so the most negative value has a magnitude too.
    unsigned long long magnitude =
        negative ? 0ULL - static_cast<unsigned long long>(score) : static_cast<unsigned long long>(score);
    const std::string digits = std::to_string(magnitude);
    std::string out;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits still to come are a multiple of three. For "1234567", i
        // = 1 leaves 6 and i = 4 leaves 3, giving "1,234,567"; the test on i keeps "123" from
        // starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return negative ? "-" + out : out;
}

void LeaderboardItemBehaviour::RegisterTemplate(engine::Runtime& runtime) {
    runtime.RegisterTemplate(kTemplateName, [](engine::Runtime& r) {
        engine::GameObject* root = r.CreateGameObject(kTemplateName);
        root->AddComponent<engine::UIRect>()->SetSizeDelta({1040, 56});
        auto* item = root->AddComponent<LeaderboardItemBehaviour>();
        // Makes a named child of the root, placed by its x offset and width; the height is 48 for
        // each part.
        auto part = [&](const char* name, float x, float width) {
            engine::GameObject* object = r.CreateGameObject(name, root);
            auto* rect = object->AddComponent<engine::UIRect>();
            rect->SetAnchoredPosition({x, 0});
            rect->SetSizeDelta({width, 48});
            return object;
        };
        item->background = part("Background", 0, 1040);
        item->background->AddComponent<engine::UIImage>()->SetSprite("LEADERBOARD_ROW");
        item->award = part("Award", -480, 48)->AddComponent<engine::UIImage>();
        item->rank = part("Rank", -400, 80)->AddComponent<engine::UIText>();
        item->userName = part("UserName", -170, 340)->AddComponent<engine::UIText>();
        item->kivetsScore = part("KivetsScore", 90, 160)->AddComponent<engine::UIText>();
        item->gameScore = part("GameScore", 260, 160)->AddComponent<engine::UIText>();
        item->totalScore = part("TotalScore", 430, 160)->AddComponent<engine::UIText>();
        return root;
    });
}

void LeaderboardItemBehaviour::Setup(const std::string& awardImage, int rankValue, const std::string& name, int kivets,
                                     int game, int total) {
    // Ranks 2 and 4 show the background, 1 and 3 hide it. A rank of 0 counts as even.
    if (background) background->SetActive(rankValue % 2 == 0);
    if (award) {
        award->SetSprite(awardImage);
        // Hiding the whole object, not just clearing the sprite, keeps an empty picture off the
        // row. The flag is set both ways, so a second Setup can bring the award back.
        award->gameObject().SetActive(!awardImage.empty());
    }
    if (rank) rank->SetText(std::to_string(rankValue));
    if (userName) userName->SetText(name);
    if (kivetsScore) kivetsScore->SetText(FormatScore(kivets));
    if (gameScore) gameScore->SetText(FormatScore(game));
    if (totalScore) totalScore->SetText(FormatScore(total));
}

}  // namespace vexor
