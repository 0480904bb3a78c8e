#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {
class GameObject;
}

namespace vexor {

/// A pool of inactive copies of one registered template, handed out and taken back instead of being built and
/// destroyed each time. Copies the pool made and that were destroyed elsewhere are simply forgotten.
class ObjectPool : public engine::Component {
public:
    std::string templateName;
    /// Copies made by `Fill`.
    int defaultCount = 0;

    /// Destroys every copy the pool made, handed out or not.
    void Clear();
    /// Makes `defaultCount` inactive copies under `parent`.
    void Fill(engine::GameObject* parent);
    /// An idle copy, activated at the pose; a new one when none is idle. Null for an unknown template.
    engine::GameObject* Get(engine::Vec3 position = {}, engine::Quat rotation = {});
    /// Deactivates a copy and keeps it for the next `Get`; false for an object this pool did not make.
    bool Return(engine::GameObject* object);

    int IdleCount() const;
    int Count() const;

protected:
    void OnDestroy() override { Clear(); }

private:
    engine::GameObject* Make();
    void Forget();

    engine::GameObject* parent_ = nullptr;
    std::vector<std::weak_ptr<engine::GameObject>> all_;
    std::vector<std::weak_ptr<engine::GameObject>> idle_;
};

}  // namespace vexor
