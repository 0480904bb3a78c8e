/*
 * Shows objectives as entries with a live counter and short messages as lines that fade in and
 * out. Both HUD managers listen to an objective's update event: one passes the counter to the
 * entry it built, the other shows any note as a new line. Completing an objective removes both
 * listeners and fades its entry out. `DisplayMessage` uses the same message lines for a text shown
 * after a delay. Fades run as routines that advance once a frame.
 */
#include "game/racing/objective_hud.h"

#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "game/racing/objective.h"

namespace vexor {

namespace {
void SetText(engine::UIText* label, const std::string& text) {
    // Labels may be left unset in a template.
    if (label) label->SetText(text);
}
}  // namespace

void ObjectiveToast::Initialize(const std::string& title, const std::string& description, const std::string& counter,
                                bool isOptional, float delay) {
    SetText(titleText, title);
    SetText(descriptionText, description);
    SetText(counterText, counter);
    if (subTitleArea) subTitleArea->SetActive(!description.empty());
    // An optional entry sits one row up.
    if (isOptional)
        if (auto* rect = gameObject().GetComponent<engine::UIRect>())
            rect->SetAnchoredPosition(rect->anchoredPosition() + engine::Vec2{0, 63.6f});
    // The fade sets no alpha until its delay is over, so the entry has to be hidden here or it
    // would show during the wait.
    if (canvasGroup) canvasGroup->SetAlpha(0);
    StartRoutine(Fade(delay, 0, 1, fadeInDuration, false));
}

void ObjectiveToast::SetCounter(const std::string& counter) {
    SetText(counterText, counter);
}

void ObjectiveToast::Complete() {
    StartRoutine(Fade(completionDelay, 1, 0, fadeOutDuration, true));
}

engine::Routine ObjectiveToast::Fade(float delay, float from, float to, float duration, bool hideAtEnd) {
    if (delay > 0) co_await engine::WaitForSeconds(delay);
    float t = 0;
    while (t < duration) {
        if (canvasGroup) canvasGroup->SetAlpha(from + (to - from) * (t / duration));
        co_await engine::NextFrame();
        t += runtime().time().deltaTime;
    }
    // The loop ends on the first frame at or past the duration, so the exact end value is set
    // here.
    if (canvasGroup) canvasGroup->SetAlpha(to);
    if (hideAtEnd) gameObject().SetActive(false);
}

void ObjectiveHUDManager::RegisterObjective(Objective& objective) {
    objective.onUpdateObjective.Add(this, [this](const ObjectiveUpdateRecord& r) { OnUpdate(r); });
    const std::string& name = objective.isOptional ? secondaryTemplate : primaryTemplate;
    // A missing template and a template without a toast component both end in the error below, and
    // no entry is stored.
    engine::GameObject* entry = runtime().HasTemplate(name)
                                    ? runtime().Instantiate(name, {}, {}, entriesParent, objective.gameObject().name())
                                    : nullptr;
    auto* toast = entry ? entry->GetComponent<ObjectiveToast>() : nullptr;
    if (!toast) {
        runtime().log().Error("ObjectiveHUDManager: the entry template '" + name + "' has no ObjectiveToast");
        return;
    }
    // Title and description are handed over once; later updates change only the counter.
    toast->Initialize(objective.title, objective.description, objective.GetUpdatedCounterAmount(), objective.isOptional,
                      objective.delayVisible);
    // The reference to the owner lets `OnDestroy` tell whether the objective behind the raw key
    // still exists.
    entries_[&objective] = {toast, objective.gameObject().Ref()};
}

void ObjectiveHUDManager::UnregisterObjective(Objective& objective) {
    objective.onUpdateObjective.Remove(this);
    // The entry stays in the map while its toast waits and fades out.
    if (ObjectiveToast* toast = EntryOf(objective)) toast->Complete();
}

ObjectiveToast* ObjectiveHUDManager::EntryOf(const Objective& objective) const {
    // The cast only matches the map's key type; the objective is not changed.
    const auto it = entries_.find(const_cast<Objective*>(&objective));
    return it == entries_.end() ? nullptr : it->second.toast;
}

void ObjectiveHUDManager::OnUpdate(const ObjectiveUpdateRecord& record) {
    if (ObjectiveToast* toast = EntryOf(*record.objective)) toast->SetCounter(record.counterText);
}

void ObjectiveHUDManager::OnDestroy() {
    for (auto& [objective, entry] : entries_)
        if (auto owner = entry.owner.lock(); owner && !owner->IsDestroyed()) objective->onUpdateObjective.Remove(this);
}

void NotificationToast::Initialize(const std::string& text) {
    SetText(textContent, text);
    StartRoutine(Run());
}

engine::Routine NotificationToast::Run() {
    float t = 0;
    const float total = TotalRunTime();
    while (t < total) {
        // With 0.5 s of fading in, 2 s visible and 1 s of fading out, the alpha at 3 s is 1 - (3 -
        // 2.5) / 1 = 0.5. A zero fade-in time never reaches its division.
        const float alpha = t < fadeInDuration ? t / fadeInDuration
                            : t < fadeInDuration + visibleDuration
                                ? 1.0f
                                : 1.0f - (t - fadeInDuration - visibleDuration) / fadeOutDuration;
        if (canvasGroup) canvasGroup->SetAlpha(alpha);
        co_await engine::NextFrame();
        t += runtime().time().deltaTime;
    }
    // Once destroyed, the line no longer counts as showing when `Show` places the next one.
    runtime().Destroy(&gameObject());
}

void NotificationHUDManager::RegisterObjective(Objective& objective) {
    registered_[&objective] = objective.gameObject().Ref();
    objective.onUpdateObjective.Add(this, [this](const ObjectiveUpdateRecord& r) {
        // Updates that change only the counter carry an empty note and must not open a blank line.
        if (!r.notificationText.empty()) Show(r.notificationText);
    });
}

void NotificationHUDManager::UnregisterObjective(Objective& objective) {
    registered_.erase(&objective);
    objective.onUpdateObjective.Remove(this);
}

void NotificationHUDManager::OnDestroy() {
    for (auto& [objective, ref] : registered_)
        if (auto owner = ref.lock(); owner && !owner->IsDestroyed()) objective->onUpdateObjective.Remove(this);
}

NotificationToast* NotificationHUDManager::Show(const std::string& text) {
    // Lines that are still showing stay where they are; a new one goes below them.
    int showing = 0;
    // Counted before the new line is created under the same parent, or it would count itself and
    // land one row too low.
    if (messagesParent)
        for (const engine::GameObject* child : messagesParent->children())
            if (!child->IsDestroyed() && child->activeSelf()) ++showing;
    engine::GameObject* line = runtime().HasTemplate(notificationTemplate)
                                   ? runtime().Instantiate(notificationTemplate, {}, {}, messagesParent,
                                                           "Notification" + std::to_string(++shownCount_))
                                   : nullptr;
    // With two lines showing and a spacing of 30, the new one is placed at -60; the first sits at
    // 0.
    if (auto* rect = line ? line->GetComponent<engine::UIRect>() : nullptr)
        rect->SetAnchoredPosition({0, -lineSpacing * static_cast<float>(showing)});
    auto* toast = line ? line->GetComponent<NotificationToast>() : nullptr;
    if (!toast) {
        runtime().log().Error("NotificationHUDManager: the template '" + notificationTemplate +
                              "' has no NotificationToast");
        return nullptr;
    }
    toast->Initialize(text);
    return toast;
}

void DisplayMessage::OnEnable() {
    // The delay runs from each enabling, so an object enabled again shows its message again if it
    // is set to do so.
    enabledAt_ = runtime().time().time;
    pending_ = autoDisplayOnAwake;
}

void DisplayMessage::Update() {
    if (pending_ && runtime().time().time - enabledAt_ >= delayBeforeShowing) {
        // Cleared first so that the message appears once per enabling and not on each later frame.
        pending_ = false;
        Display();
    }
}

void DisplayMessage::Display() {
    shown = true;
    // The HUD is looked up at the moment of display; without one, `shown` is still set but no line
    // appears.
    if (auto* hud = runtime().FindObjectOfType<NotificationHUDManager>()) hud->Show(message);
}

}  // namespace vexor
