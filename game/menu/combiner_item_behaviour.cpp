/*
 * Builds one page of the combiner panel in code and fills it with sprites. Build creates the
 * objects and links the two images to the component; Setup can then be called repeatedly, since it
 * changes just sprites and visibility.
 */
#include "game/menu/combiner_item_behaviour.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"

namespace vexor {

CombinerItemBehaviour* CombinerItemBehaviour::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                                    const std::string& name) {
    CombinerItemBehaviour* item = nullptr;
    // The component pointer leaves the callback through the captured item, because the callback
    // itself returns the root object.
    runtime.Build([&] {
        engine::GameObject* root = runtime.CreateGameObject(name, parent);
        root->AddComponent<engine::UIRect>()->SetSizeDelta({480, 320});
        item = root->AddComponent<CombinerItemBehaviour>();
        engine::GameObject* card = runtime.CreateGameObject("Card", root);
        card->AddComponent<engine::UIRect>()->SetSizeDelta({480, 320});
        item->cardImage = card->AddComponent<engine::UIImage>();
        engine::GameObject* susu = runtime.CreateGameObject("Susu", root);
        auto* rect = susu->AddComponent<engine::UIRect>();
        rect->SetAnchoredPosition({200, 120});
        rect->SetSizeDelta({48, 56});
        item->susuImage = susu->AddComponent<engine::UIImage>();
        return root;
    });
    return item;
}

void CombinerItemBehaviour::Setup(std::string card, std::string susu) {
    if (cardImage) cardImage->SetSprite(std::move(card));
    if (susuImage) {
        // The emptiness test has to come before the move on the next line, which may leave susu
        // empty.
        susuImage->gameObject().SetActive(!susu.empty());
        susuImage->SetSprite(std::move(susu));
    }
}

}  // namespace vexor
