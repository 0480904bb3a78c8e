/*
 * Swaps one UI image's picture at scene start, with the name of the sprite it already shows as the
 * key into the atlas.
 */
#include "game/menu/sprite_atlass_changer.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/sprite_atlas.h"
#include "engine/ui/ui_image.h"

namespace vexor {

void SpriteAtlassChanger::Start() {
    // No atlas set counts as nothing to do, so it is left without a log line.
    if (!atlas) return;
    if (!image) image = gameObject().GetComponent<engine::UIImage>();
    if (!image) {
        runtime().log().Warning(gameObject().Path() + ": no image for the atlas " + atlas->name);
        return;
    }
    if (auto sprite = atlas->GetSprite(image->sprite()))
        image->SetSprite(*sprite);
    else
        runtime().log().Warning(gameObject().Path() + ": the atlas " + atlas->name + " has no picture \"" +
                                image->sprite() + "\"");
}

}  // namespace vexor
