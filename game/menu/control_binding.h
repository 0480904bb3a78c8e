#pragma once

#include <functional>
#include <memory>
#include <utility>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/ui/ui_event.h"

namespace vexor {

/// One listener on a control's event, taken off again when the binding is dropped or destroyed, as long as the
/// control still exists (a control destroyed first takes its listeners with it).
class ControlBinding {
public:
    ControlBinding() = default;
    ControlBinding(const ControlBinding&) = delete;
    ControlBinding& operator=(const ControlBinding&) = delete;
    ~ControlBinding() { Unbind(); }

    /// Replaces any earlier binding; a null control binds nothing.
    template <class... Args>
    void Bind(engine::Component* control, engine::UIEvent<Args...>& event, std::function<void(Args...)> listener) {
        Unbind();
        if (!control) return;
        const int id = event.AddListener(std::move(listener));
        control_ = control;
        object_ = control->gameObject().Ref();
        remove_ = [&event, id] { event.RemoveListener(id); };
    }

    void Unbind() {
        if (!remove_) return;
        if (auto object = object_.lock(); object && !object->IsDestroyed())
            for (const auto& c : object->components())
                if (c.get() == control_) {
                    remove_();
                    break;
                }
        remove_ = nullptr;
        control_ = nullptr;
        object_.reset();
    }

    bool bound() const { return static_cast<bool>(remove_); }

private:
    const engine::Component* control_ = nullptr;
    std::weak_ptr<engine::GameObject> object_;
    std::function<void()> remove_;
};

}  // namespace vexor
