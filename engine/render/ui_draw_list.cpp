/*
 * Flattens the UI object tree into a list of draw items, parents before children, so later items
 * lie over earlier ones. `Walk::Visit` goes down from each root carrying the opacity and clip rect
 * gathered so far, and prunes branches that are inactive, fully faded or clipped away. For each
 * object with a `UIRect` it calls `Emit`, which adds up to three items in a fixed order: image,
 * camera view, text.
 */
#include "engine/render/ui_draw_list.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/render/camera.h"
#include "engine/render/draw_reuse.h"
#include "engine/render/ui_camera_view.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_rect_mask.h"
#include "engine/ui/ui_text.h"

namespace engine {

namespace {

/// The overlap of two rects; a zero size when they do not meet.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
    const Vec2 lo{std::max(a.min.x, b.min.x), std::max(a.min.y, b.min.y)};
    const Vec2 hi{std::min(a.max().x, b.max().x), std::min(a.max().y, b.max().y)};
    // Rects that are apart give a negative difference, clamped here: spans 0..10 and 20..30 give
    // lo 20, hi 10 and width 0. Rects that only share an edge also count as empty.
    return {lo, {std::max(0.0f, hi.x - lo.x), std::max(0.0f, hi.y - lo.y)}};
}

bool Empty(const ScreenRect& r) {
    return r.size.x <= 0 || r.size.y <= 0;
}

struct Walk {
    draw_reuse::Refill<UIDraw> out;

    // `alpha` and `clip` are passed by value, so what one branch does to them reaches its
    // descendants but not its siblings.
    void Visit(const GameObject& object, float alpha, std::optional<ScreenRect> clip) {
        if (!object.activeInHierarchy()) return;
        // One pass over the components, without the lists `GetComponents` would build for each element.
        bool clips = false;
        for (const auto& component : object.components()) {
            if (!component->isActiveAndEnabled()) continue;
            // Nested groups multiply: 0.5 inside 0.5 gives 0.25. Disabled groups were skipped
            // above and leave the opacity as it was.
            if (const auto* group = dynamic_cast<const CanvasGroup*>(component.get()))
                alpha *= group->alpha();
            else if (dynamic_cast<const UIRectMask*>(component.get()) ||
                     dynamic_cast<const PageSnapper*>(component.get()))
                clips = true;
        }
        // A branch faded out entirely draws nothing below it either.
        if (alpha <= 0) return;
        const UIRect* rect = object.GetComponent<UIRect>();
        if (rect && clips) {
            const ScreenRect own = rect->Screen();
            // Set before `Emit`, so a mask clips its own object's drawing as well as its
            // children's, and nested masks can only narrow the area.
            clip = clip ? Intersect(*clip, own) : own;
        }
        if (clip && Empty(*clip)) return;
        if (rect) Emit(object, *rect, alpha, clip);
        for (const GameObject* child : object.children())
            Visit(*child, alpha, clip);
    }

    void Emit(const GameObject& object, const UIRect& rect, float alpha, const std::optional<ScreenRect>& clip) {
        const ScreenRect screen = rect.Screen();
        // Skips this element alone. Its children are still visited, since they may lie outside
        // their parent's rect and inside the clip.
        if (clip && Empty(Intersect(*clip, screen))) return;
        auto item = [&](UIDraw::Kind kind, Color color) -> UIDraw& {
            // This may be an item from an earlier fill that still holds old values, so `camera` is
            // cleared below and the callers reset fields their kind does not use.
            UIDraw& d = out.Next();
            d.kind = kind;
            object.PathInto(d.path);
            d.rect = screen;
            d.alpha = alpha;
            d.color = color;
            // The stored colour already includes the inherited opacity: 0.8 under a group of 0.5
            // becomes 0.4. `alpha` holds the group part separately.
            d.color.a *= alpha;
            d.clip = clip;
            d.camera.clear();
            return d;
        };
        if (const UIImage* image = object.GetComponent<UIImage>(); image && image->enabled()) {
            UIDraw& d = item(image->sprite().empty() ? UIDraw::Kind::Rect : UIDraw::Kind::Image, image->color());
            d.sprite = image->sprite();
            d.greyed = image->greyed();
            d.fillAmount = image->fillAmount();
            d.text.clear();
            d.fontSize = 14;
            d.alignment = TextAlignment::UpperLeft;
            d.wrap = true;
            d.minFontSize = 0;
        }
        if (const UICameraView* view = object.GetComponent<UICameraView>(); view && view->enabled()) {
            if (const Camera* camera = view->camera(); camera && camera->isActiveAndEnabled()) {
                UIDraw& d = item(UIDraw::Kind::Camera, Color::White());
                camera->gameObject().PathInto(d.camera);
                d.sprite.clear();
                d.greyed = false;
                d.fillAmount = 1;
                d.text.clear();
            }
        }
        if (const UIText* text = object.GetComponent<UIText>(); text && text->enabled() && !text->text().empty()) {
            UIDraw& d = item(UIDraw::Kind::Text, text->color());
            d.sprite.clear();
            d.greyed = false;
            d.fillAmount = 1;
            d.text = text->text();
            d.fontSize = text->fontSize();
            d.alignment = text->alignment();
            d.wrap = text->wrap();
            // The minimum never exceeds the normal size: a minimum of 20 with size 14 gives 14.
            // Zero stands for best fit being off.
            d.minFontSize = text->bestFit() ? std::min(text->minFontSize(), text->fontSize()) : 0;
        }
    }
};

}  // namespace

void FillUIDrawList(const Runtime& runtime, std::vector<UIDraw>& out) {
    Walk walk{draw_reuse::Refill<UIDraw>(out)};
    // Roots of the persistent scene come second, so their UI draws over the active scene's. Each
    // root starts fully opaque and unclipped.
    for (const SceneHandle scene : {runtime.activeSceneHandle(), kPersistentScene})
        runtime.ForEachRoot(scene, [&walk](const GameObject& root) { walk.Visit(root, 1.0f, std::nullopt); });
    walk.out.Finish();
}

}  // namespace engine
