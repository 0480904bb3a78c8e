#pragma once

#include <map>
#include <memory>
#include <string>

#include "engine/core/component.h"

namespace engine {
class CanvasGroup;
class GameObject;
class UIText;
}  // namespace engine

namespace vexor {

class Objective;
struct ObjectiveUpdateRecord;

/// A panel entry of one objective: title, description and counter. It fades in `delay` seconds after it is
/// initialised and, once complete, fades out and hides.
class ObjectiveToast : public engine::Component {
public:
    engine::UIText* titleText = nullptr;
    engine::UIText* descriptionText = nullptr;
    engine::UIText* counterText = nullptr;
    engine::GameObject* subTitleArea = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;
    float completionDelay = 0;
    float fadeInDuration = 0.5f;
    float fadeOutDuration = 2;

    void Initialize(const std::string& title, const std::string& description, const std::string& counter,
                    bool isOptional, float delay);
    void Complete();
    void SetCounter(const std::string& counter);

private:
    engine::Routine Fade(float delay, float from, float to, float duration, bool hideAtEnd);
};

/// Shows each registered objective as an entry (from the pool template `primaryTemplate`, or `secondaryTemplate`
/// for an optional one) under `entriesParent`, and keeps its counter up to date.
class ObjectiveHUDManager : public engine::Component {
public:
    engine::GameObject* entriesParent = nullptr;
    std::string primaryTemplate = "ObjectiveToast";
    std::string secondaryTemplate = "ObjectiveToast";

    void RegisterObjective(Objective& objective);
    void UnregisterObjective(Objective& objective);
    ObjectiveToast* EntryOf(const Objective& objective) const;

protected:
    void OnDestroy() override;

private:
    void OnUpdate(const ObjectiveUpdateRecord& record);
    struct Entry {
        ObjectiveToast* toast = nullptr;
        std::weak_ptr<engine::GameObject> owner;  ///< The objective's object: it may go first at scene end.
    };
    std::map<Objective*, Entry> entries_;
};

/// A short message line: fades in, stays `visibleDuration`, fades out, then its object goes.
class NotificationToast : public engine::Component {
public:
    engine::UIText* textContent = nullptr;
    engine::CanvasGroup* canvasGroup = nullptr;
    float visibleDuration = 1.5f;
    float fadeInDuration = 0.5f;
    float fadeOutDuration = 2;

    void Initialize(const std::string& text);
    float TotalRunTime() const { return fadeInDuration + visibleDuration + fadeOutDuration; }

private:
    engine::Routine Run();
};

/// Turns the objectives' notes into message lines (template `notificationTemplate`) under `messagesParent`.
class NotificationHUDManager : public engine::Component {
public:
    engine::GameObject* messagesParent = nullptr;
    std::string notificationTemplate = "NotificationToast";
    /// How far below the lines still showing a new line goes.
    float lineSpacing = 55;

    void RegisterObjective(Objective& objective);
    void UnregisterObjective(Objective& objective);
    /// A message line with `text`; null when the template is missing.
    NotificationToast* Show(const std::string& text);

protected:
    void OnDestroy() override;

private:
    std::map<Objective*, std::weak_ptr<engine::GameObject>> registered_;
    int shownCount_ = 0;
};

/// A message shown through the scene's notification HUD, once `delayBeforeShowing` seconds after it is enabled when
/// `autoDisplayOnAwake`, or by `Display()`.
class DisplayMessage : public engine::Component {
public:
    std::string message;
    float delayBeforeShowing = 0;
    bool autoDisplayOnAwake = false;
    /// Set when shown; the race's tests and journeys read it.
    bool shown = false;

    void Display();

protected:
    void OnEnable() override;
    void Update() override;

private:
    double enabledAt_ = 0;
    bool pending_ = false;
};

}  // namespace vexor
