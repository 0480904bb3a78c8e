/*
 * Keeps copies of one template for reuse through two lists of weak references: all_ tracks each
 * copy made, idle_ the ones ready to hand out. Make adds to all_ only; Fill and Return add to
 * idle_, and Get takes from its end. Fill also sets the parent under which Get builds further
 * copies, so it has to run before Get if they need one.
 */
#include "game/loading/object_pool.h"

#include <algorithm>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"

namespace vexor {

namespace {
bool Gone(const std::weak_ptr<engine::GameObject>& ref) {
    const auto object = ref.lock();
    return !object || object->IsDestroyed();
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

engine::GameObject* ObjectPool::Make() {
    engine::GameObject* object = runtime().Instantiate(templateName, {}, {}, parent_);
    if (!object) return nullptr;
    all_.push_back(object->Ref());
    return object;
}

// Adds to what is already there: with defaultCount 5, two calls without a Clear between them leave
// 10 copies.
void ObjectPool::Fill(engine::GameObject* parent) {
    parent_ = parent;
    Forget();
    for (int i = 0; i < defaultCount; ++i) {
        engine::GameObject* object = Make();
        if (!object) {
            runtime().log().Error("object pool " + gameObject().Path() + ": the template \"" + templateName +
                                  "\" built nothing; the pool stays short");
            return;
        }
        object->SetActive(false);
        idle_.push_back(object->Ref());
    }
}

engine::GameObject* ObjectPool::Get(engine::Vec3 position, engine::Quat rotation) {
    // Dropping dead references first is what lets the result of lock() below be used without a
    // null test.
    Forget();
    engine::GameObject* object = nullptr;
    if (!idle_.empty()) {
        object = idle_.back().lock().get();
        idle_.pop_back();
    } else {
        object = Make();
        if (!object) return nullptr;
    }
    object->transform().SetPosition(position);
    object->transform().SetRotation(rotation);
    object->SetActive(true);
    return object;
}

bool ObjectPool::Return(engine::GameObject* object) {
    // An expired reference locks to null, so without this test a null argument could match one in
    // all_.
    if (!object) return false;
    const bool ours =
        std::any_of(all_.begin(), all_.end(), [object](const auto& ref) { return ref.lock().get() == object; });
    if (!ours || object->IsDestroyed()) return false;
    object->SetActive(false);
    // A second Return of the same copy adds no second entry, which would let Get hand it to two
    // callers.
    if (std::none_of(idle_.begin(), idle_.end(), [object](const auto& ref) { return ref.lock().get() == object; }))
        idle_.push_back(object->Ref());
    return true;
}

int ObjectPool::IdleCount() const {
    return static_cast<int>(std::count_if(idle_.begin(), idle_.end(), [](const auto& r) { return !Gone(r); }));
}

int ObjectPool::Count() const {
    return static_cast<int>(std::count_if(all_.begin(), all_.end(), [](const auto& r) { return !Gone(r); }));
}

}  // namespace vexor
