#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine {

class GameObject;

/// Implemented by components of pooled objects that keep state between uses: the pool calls it on every
/// component of the copy's tree (inactive ones included) so a reused copy starts like a fresh one.
class IPoolable {
public:
    virtual ~IPoolable() = default;
    /// The copy is about to be handed out: placed at its pose, not yet active again (so `OnEnable` sees the
    /// fresh state).
    virtual void OnTakenFromPool() {}
    /// The copy has just been taken back and deactivated.
    virtual void OnReturnedToPool() {}
};

/// A pool of inactive copies of one registered template, handed out and taken back instead of being built and
/// destroyed each time. Copies the pool made and that were destroyed elsewhere are simply forgotten.
///
/// Reuse resets a copy: on each `Get`, the copy's `IPoolable` components get `OnTakenFromPool`, then `onTake`
/// runs, then the copy is activated; on each `Return`, the copy is deactivated, then its `IPoolable` components
/// get `OnReturnedToPool`.
class ObjectPool : public Component {
public:
    std::string templateName;
    /// Copies made by `Fill`.
    int defaultCount = 0;
    /// Runs on each copy handed out, after the `IPoolable` resets and before activation.
    std::function<void(GameObject&)> onTake;

    /// Destroys every copy the pool made, handed out or not.
    void Clear();
    /// Makes `defaultCount` inactive copies under `parent`.
    void Fill(GameObject* parent);
    /// An idle copy, activated at the world pose; a new one when none is idle. Null for an unknown template.
    GameObject* Get(Vec3 position = {}, Quat rotation = {});
    /// Deactivates a copy and keeps it for the next `Get`; false for an object this pool did not make. Returning
    /// an idle copy again does nothing more.
    bool Return(GameObject* object);

    int IdleCount() const;
    int Count() const;

protected:
    void OnDestroy() override { Clear(); }

private:
    GameObject* Make();
    void Forget();

    GameObject* parent_ = nullptr;
    std::vector<std::weak_ptr<GameObject>> all_;
    std::vector<std::weak_ptr<GameObject>> idle_;
};

}  // namespace engine
