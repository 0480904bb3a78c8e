/*
 * Keeps the object tree and answers lookups in it, handing activation and component registration
 * over to the runtime. Parent and child links are plain pointers that must agree on both sides,
 * and SetParent refuses links that would form a loop, because the upward walks end only at a null
 * parent. The scene is read from the root alone.
 */
#include "engine/core/game_object.h"

#include "engine/core/component.h"
#include "engine/core/runtime.h"

namespace engine {

GameObject::GameObject(Runtime& runtime, std::string name, SceneHandle scene)
    : runtime_(runtime), name_(std::move(name)), scene_(scene), transform_(*this) {}

GameObject::~GameObject() = default;

void GameObject::SetActive(bool active) {
    if (destroyed_ || active == activeSelf_) return;
    activeSelf_ = active;
    runtime_.ApplyActivation(*this);
}

bool GameObject::SetParent(GameObject* parent, bool worldPositionStays) {
    // Asking for the current parent changes nothing and counts as success, while a destroyed
    // object answers false.
    if (destroyed_ || parent == parent_) return !destroyed_;
    if (parent && (parent == this || parent->IsDestroyed() || parent->IsChildOf(*this))) return false;
    // The world pose and the scene are read before unlinking, while they still follow from the old
    // parent.
    const Vec3 worldPos = transform_.position();
    const Quat worldRot = transform_.rotation();
    const Vec3 worldScale = transform_.lossyScale();
    const SceneHandle oldScene = scene();
    runtime_.RemoveFromParent(*this);
    parent_ = parent;
    if (parent) {
        parent->children_.push_back(this);
    } else {
        // A child's own scene_ is not consulted while it has a parent, so a new root must take
        // over the scene of its former root.
        scene_ = oldScene;
    }
    if (worldPositionStays) {
        transform_.SetPosition(worldPos);
        transform_.SetRotation(worldRot);
        const Vec3 parentScale = parent ? parent->transform().lossyScale() : Vec3::One();
        // World scale 6 under a parent scale of 2 gives local scale 3; a flat parent axis gives 0
        // instead of an infinity.
        auto divide = [](float a, float b) { return b == 0.0f ? 0.0f : a / b; };
        transform_.SetLocalScale({divide(worldScale.x, parentScale.x), divide(worldScale.y, parentScale.y),
                                  divide(worldScale.z, parentScale.z)});
    }
    transform_.MarkDirty();
    // The new parent may differ in activity from the old one, so activation is worked out again
    // after the links are final.
    runtime_.ApplyActivation(*this);
    return true;
}

GameObject& GameObject::root() {
    GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return *o;
}

GameObject* GameObject::FindChild(std::string_view name) const {
    for (auto* child : children_)
        if (child->name_ == name) return child;
    return nullptr;
}

GameObject* GameObject::Find(std::string_view path) const {
    const GameObject* current = this;
    while (!path.empty() && current) {
        const auto slash = path.find('/');
        const std::string_view part = path.substr(0, slash);
        // Empty parts are skipped, so "A//B" finds the same child as "A/B". A path with no names
        // at all ends where it began and answers null.
        current = part.empty() ? current : current->FindChild(part);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    }
    return current == this ? nullptr : const_cast<GameObject*>(current);
}

GameObject* GameObject::FindDescendantWithTag(std::string_view tag) const {
    for (auto* child : children_) {
        if (child->tag_ == tag) return child;
        if (auto* found = child->FindDescendantWithTag(tag)) return found;
    }
    return nullptr;
}

std::string GameObject::Path() const {
    std::string path;
    PathInto(path);
    return path;
}

void GameObject::PathInto(std::string& out) const {
    if (parent_) {
        parent_->PathInto(out);
        out += '/';
        out += name_;
    } else {
        // The recursion reaches the root first, and its assignment replaces the old contents
        // before the descendants append their names.
        out = name_;
    }
}

bool GameObject::IsChildOf(const GameObject& ancestor) const {
    for (const GameObject* o = parent_; o; o = o->parent_)
        if (o == &ancestor) return true;
    return false;
}

SceneHandle GameObject::scene() const {
    const GameObject* o = this;
    while (o->parent_) o = o->parent_;
    return o->scene_;
}

void GameObject::RemoveComponent(Component* component) {
    if (!component || component->gameObject_ != this || component->removed_) return;
    runtime_.componentRemovals_.push_back(component);
    // Marked before it is disabled, so lookups made during that call skip it and a repeated
    // removal returns early.
    component->removed_ = true;
    runtime_.DisableComponent(*component);
}

void GameObject::Attach(std::unique_ptr<Component> component) {
    Component& c = *component;
    // The back pointer is set and ownership stored before registering, so the runtime receives a
    // component that can already reach its object.
    c.gameObject_ = this;
    components_.push_back(std::move(component));
    runtime_.RegisterComponent(c);
}

bool GameObject::IsRemoved(const Component& c) { return c.removed_; }

void GameObject::RefreshActiveInHierarchy(bool parentActive) {
    activeInHierarchy_ = parentActive && activeSelf_ && !destroyed_;
    for (auto* child : children_) child->RefreshActiveInHierarchy(activeInHierarchy_);
}

}  // namespace engine
