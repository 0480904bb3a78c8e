/*
 * Keeps copies of one template for reuse through two lists of weak references: `all_` for the
 * copies made, `idle_` for those waiting. Neither list keeps a copy alive, so one destroyed
 * elsewhere leaves a dead entry that `Forget` sweeps out. `Fill` and `Return` add to `idle_`;
 * `Get` takes from it and builds a copy when it is empty. On a new pool, `Fill` with
 * `defaultCount` 5 and then two `Get` calls leave 5 copies, 3 of them idle.
 */
#include "engine/core/object_pool.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace engine {

namespace {
bool Gone(const std::weak_ptr<GameObject>& ref) {
    const auto object = ref.lock();
    return !object || object->IsDestroyed();
}

// An expired reference locks to null, so `object` must not be null or it would match one.
bool Holds(const std::vector<std::weak_ptr<GameObject>>& refs, const GameObject* object) {
    return std::any_of(refs.begin(), refs.end(), [object](const auto& ref) { return ref.lock().get() == object; });
}

std::vector<IPoolable*> Poolables(const GameObject& object) {
    std::vector<IPoolable*> out;
    object.GetComponentsInChildren<IPoolable>(out, true);
    return out;
}
}  // namespace

void ObjectPool::Forget() {
    std::erase_if(all_, Gone);
    std::erase_if(idle_, Gone);
}

void ObjectPool::Clear() {
    for (const auto& ref : all_)
        if (const auto object = ref.lock(); object && !object->IsDestroyed()) runtime().Destroy(object.get());
    all_.clear();
    idle_.clear();
}

GameObject* ObjectPool::Make() {
    GameObject* object = runtime().Instantiate(templateName, {}, {}, parent_);
    if (!object) return nullptr;
    all_.push_back(object->Ref());
    return object;
}

void ObjectPool::Fill(GameObject* parent) {
    // Kept because `Get` also builds its extra copies under this parent.
    parent_ = parent;
    Forget();
    for (int i = 0; i < defaultCount; ++i) {
        GameObject* object = Make();
        if (!object) {
            runtime().log().Error("object pool " + gameObject().Path() + ": the template \"" + templateName +
                                  "\" built nothing; the pool stays short");
            return;
        }
        object->SetActive(false);
        idle_.push_back(object->Ref());
    }
}

GameObject* ObjectPool::Get(Vec3 position, Quat rotation) {
    Forget();
    GameObject* object = nullptr;
    if (!idle_.empty()) {
        // `Forget` has just dropped the dead entries, so this lock finds an object. The copy
        // returned last goes out first.
        object = idle_.back().lock().get();
        idle_.pop_back();
    } else {
        object = Make();
        if (!object) return nullptr;
    }
    object->transform().SetPositionAndRotation(position, rotation);
    for (IPoolable* p : Poolables(*object)) p->OnTakenFromPool();
    if (onTake) onTake(*object);
    // A reset may have destroyed the copy; it is forgotten then.
    if (object->IsDestroyed()) return nullptr;
    object->SetActive(true);
    return object;
}

bool ObjectPool::Return(GameObject* object) {
    if (!object || object->IsDestroyed() || !Holds(all_, object)) return false;
    // A second entry for one copy would let two `Get` calls hand it out at once.
    if (Holds(idle_, object)) return true;
    object->SetActive(false);
    idle_.push_back(object->Ref());
    for (IPoolable* p : Poolables(*object)) p->OnReturnedToPool();
    return true;
}

// Being const, it skips dead entries instead of sweeping them.
int ObjectPool::IdleCount() const {
    return static_cast<int>(std::count_if(idle_.begin(), idle_.end(), [](const auto& r) { return !Gone(r); }));
}

int ObjectPool::Count() const {
    return static_cast<int>(std::count_if(all_.begin(), all_.end(), [](const auto& r) { return !Gone(r); }));
}

}  // namespace engine
