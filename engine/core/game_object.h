#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.h"
#include "engine/core/transform.h"

namespace engine {

class Component;
class GameObject;
class Runtime;

/// Identifies the scene instance an object belongs to. Each load of a scene gets a new handle; persistent objects
/// (kept across loads) belong to `kPersistentScene`.
using SceneHandle = std::int32_t;
inline constexpr SceneHandle kPersistentScene = 0;

/// A scene object: name, tag, layer, active flag, transform hierarchy and components.
///
/// Objects are created and owned by the `Runtime` (never by user code) and stay in memory until the end of the frame
/// in which they are destroyed, so pointers taken during a frame stay valid through it; `IsDestroyed()` tells whether
/// the object is gone. A `std::weak_ptr` from `Ref()` tells the same across frames.
///
/// Activation: an object is active in the hierarchy when it and all its parents are active. Becoming active calls,
/// object by object parents first, each component's `Awake` (first time only) and `OnEnable` (when enabled);
/// becoming inactive calls `OnDisable`, children first, and ends the routines owned by its components.
class GameObject : public std::enable_shared_from_this<GameObject> {
public:
    GameObject(Runtime& runtime, std::string name, SceneHandle scene);
    ~GameObject();
    GameObject(const GameObject&) = delete;
    GameObject& operator=(const GameObject&) = delete;

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    std::size_t childCount() const { return children_.size(); }
    /// Null when out of range.
    GameObject* GetChild(std::size_t index) const { return index < children_.size() ? children_[index] : nullptr; }
    /// Re-parents (null: becomes a root of its scene). With `worldPositionStays` the world position, rotation and
    /// scale are kept.
    /// Refuses (and answers false) a parent that is this object or one of its descendants, or a destroyed one.
    bool SetParent(GameObject* parent, bool worldPositionStays = true);
    GameObject& root();
    /// The direct or deeper child at a path of names separated by '/', e.g. "Panel/Button"; null when absent.
    GameObject* Find(std::string_view path) const;
    /// The first direct child with this name; null when absent.
    GameObject* FindChild(std::string_view name) const;
    /// The first descendant (depth first, not this object) with this tag; null when absent.
    GameObject* FindDescendantWithTag(std::string_view tag) const;
    /// "Root/Child/Grandchild".
    std::string Path() const;
    /// The path into `out` (its old contents replaced), reusing its storage.
    void PathInto(std::string& out) const;
    bool IsChildOf(const GameObject& ancestor) const;

    SceneHandle scene() const;
    bool IsDestroyed() const { return destroyed_; }
    std::weak_ptr<GameObject> Ref() { return weak_from_this(); }
    Runtime& runtime() const { return runtime_; }

    /// Adds a component built from `args`. On an object active in the hierarchy it is awoken (and enabled) at once,
    /// unless the object is being built as part of a template or scene, which wakes everything when complete.
    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto component = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = component.get();
        Attach(std::move(component));
        return raw;
    }
    /// Destroys a component at the end of the frame (disabled first).
    void RemoveComponent(Component* component);

    template <class T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !IsRemoved(*c)) out.push_back(t);
        return out;
    }
    /// This object first, then its descendants depth first. Inactive objects count only when `includeInactive`.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : children_)
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy_) return;
        for (auto* t : GetComponents<T>()) out.push_back(t);
        for (auto* child : children_) child->GetComponentsInChildren<T>(out, includeInactive);
    }
    /// This object first, then its parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

private:
    friend class Runtime;
    void Attach(std::unique_ptr<Component> component);
    static bool IsRemoved(const Component& c);
    void RefreshActiveInHierarchy(bool parentActive);

    Runtime& runtime_;
    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = true;
    bool destroyed_ = false;
    bool destroyQueued_ = false;
    bool wasActive_ = false;  ///< Scratch for the runtime's activation walk.
    SceneHandle scene_;
    Transform transform_;
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
