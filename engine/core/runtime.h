#pragma once

#include <functional>
#include <map>
#include <stdexcept>
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/clock.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/routine_scheduler.h"
#include "engine/core/time.h"

namespace engine {

/// The active scene, as components see it.
struct SceneInfo {
    std::string name;
    int buildIndex = -1;
};

/// Builds a scene's objects into the runtime.
using SceneBuilder = std::function<void(Runtime&)>;
/// Builds one object tree and answers its root.
using TemplateBuilder = std::function<GameObject*(Runtime&)>;

/// What an instantiation is asked to build: the registered template, the asset it comes from (empty when code
/// instantiates the template by name) and that asset's data (JSON text, empty when there is none).
struct TemplateData {
    std::string_view templateName;
    std::string_view assetKey;
    std::string_view data;
};
/// Builds one object tree from its template data and answers its root (null when the data cannot be built; the
/// builder logs why).
using DataTemplateBuilder = std::function<GameObject*(Runtime&, const TemplateData&)>;

/// Where a frame hook of another engine module runs.
enum class FramePhase { FixedStep, BeforeUpdate, AfterUpdate, EndOfFrame };

/// The runtime handed to every component: objects, scenes, the frame loop, time, routines, the log, and the
/// services of the other engine modules (prefs, calendar, web, ...), reached by type.
///
/// One frame (`Step`):
/// 1. time advances from the clock; a scene load requested before the first frame is carried out;
/// 2. `Start` for components enabled since the last frame;
/// 3. fixed steps while the game-time accumulator holds one (`FixedUpdate`, then FixedStep hooks);
/// 4. BeforeUpdate hooks (input, web and service completions), `Update`, the routine step, AfterUpdate hooks
///    (tweens), `LateUpdate`, the end-of-frame routine step, EndOfFrame hooks;
/// 5. objects destroyed during the frame go (disabled, then destroyed, children first), then a requested scene
///    load replaces the active scene: the outgoing scene's components are all disabled, then all destroyed, the
///    new scene is built and woken (Awake, OnEnable), then the scene-loaded callbacks run. Persistent objects stay.
///
/// An exception escaping a component's lifecycle call, a frame hook, a scene builder or a scene-loaded callback is
/// logged as an error naming the call and the object, and the frame goes on.
///
/// Nothing here is global: tests build a fresh runtime each time. The default clock is a manual one, so a
/// runtime steps simulated time (`Step(dt)`) unless a real clock is given.
class Runtime {
public:
    Runtime();
    explicit Runtime(IClock& clock);
    ~Runtime();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    Log& log() { return log_; }
    Time& time() { return time_; }
    const Time& time() const { return time_; }
    const IClock& clock() const { return *clock_; }
    RoutineScheduler& routines() { return routines_; }

    // ---- services of other engine modules, by type; destroyed in reverse order of addition, before objects.
    template <class T, class... Args>
    T& AddService(Args&&... args) {
        auto service = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *service;
        services_.emplace_back(std::type_index(typeid(T)), std::move(service));
        return ref;
    }
    template <class T>
    T* FindService() const {
        for (const auto& [type, service] : services_)
            if (type == std::type_index(typeid(T))) return static_cast<T*>(service.get());
        return nullptr;
    }
    /// The service of type T; a missing service is a programming error (std::logic_error).
    template <class T>
    T& Service() const {
        if (T* t = FindService<T>()) return *t;
        throw std::logic_error(std::string("runtime service missing: ") + typeid(T).name());
    }

    // ---- objects
    /// A new object in the active scene, or under `parent` (in the parent's scene).
    GameObject* CreateGameObject(std::string name, GameObject* parent = nullptr);
    /// Destroys at the end of this frame, or once `delaySeconds` of game time have passed.
    void Destroy(GameObject* object, double delaySeconds = 0);
    /// Disables, destroys and detaches the object now; its memory lasts until the end of the frame.
    void DestroyImmediate(GameObject* object);
    /// Keeps the object's root (and its tree) across scene loads.
    void DontDestroyOnLoad(GameObject* object);
    /// An object by path from a root, "Root/Child/...": the active scene's roots first, then persistent ones.
    /// Inactive objects are found too.
    GameObject* Find(std::string_view path) const;
    std::vector<GameObject*> Roots(SceneHandle scene) const;
    /// Every live object, in creation order.
    std::vector<GameObject*> Objects() const;
    /// Calls `visit` with each of the scene's roots, then with every live object, in creation order, without the
    /// lists `Roots` and `Objects` build. `visit` must not create or destroy objects.
    template <class F>
    void ForEachRoot(SceneHandle scene, F&& visit) const {
        for (const auto& o : objects_)
            if (!o->IsDestroyed() && !o->parent() && o->scene() == scene) visit(*o);
    }
    template <class F>
    void ForEachObject(F&& visit) const {
        for (const auto& o : objects_)
            if (!o->IsDestroyed()) visit(*o);
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (const auto& o : objects_) {
            if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            if (auto* t = o->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (const auto& o : objects_) {
            if (o->IsDestroyed() || (!includeInactive && !o->activeInHierarchy())) continue;
            for (auto* t : o->GetComponents<T>()) out.push_back(t);
        }
        return out;
    }

    // ---- templates
    void RegisterTemplate(std::string name, TemplateBuilder builder);
    /// A template whose builder reads the data of the asset it is instantiated from.
    void RegisterTemplate(std::string name, DataTemplateBuilder builder);
    bool HasTemplate(std::string_view name) const;
    /// Builds a fresh object tree from the template at a world pose (under `parent` when given), named
    /// `instanceName` when not empty. Every component of the tree wakes once the whole tree exists. An unknown
    /// template is logged and answers null. The root carries a `TemplateInstance` naming its template and asset.
    GameObject* Instantiate(std::string_view templateName, Vec3 position = {}, Quat rotation = {},
                            GameObject* parent = nullptr, std::string instanceName = {});
    /// The same, handing the asset's key and data to the template's builder.
    GameObject* Instantiate(const TemplateData& source, Vec3 position = {}, Quat rotation = {},
                            GameObject* parent = nullptr, std::string instanceName = {});
    /// Runs `build` as one construction batch: components added inside it wake together when it returns.
    GameObject* Build(const std::function<GameObject*()>& build);

    // ---- scenes
    /// Registers a scene; a name or build index already taken is refused and logged.
    bool RegisterScene(std::string name, int buildIndex, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    /// Asks to replace the active scene at the end of the current frame (or at the start of the first one); the
    /// calling code goes on. An unknown scene is logged and refused. The last request of a frame wins.
    bool LoadScene(std::string_view name);
    bool LoadScene(int buildIndex);
    /// Name and build index of a registered scene (build index -1 and empty name when unknown).
    SceneInfo SceneByName(std::string_view name) const;
    const SceneInfo& activeScene() const { return activeScene_; }
    SceneHandle activeSceneHandle() const { return activeHandle_; }
    bool IsLoadPending() const { return !pendingScene_.empty(); }
    int AddSceneLoadedCallback(std::function<void(const SceneInfo&)> callback);
    void RemoveSceneLoadedCallback(int id);
    /// "Stop all routines" as a leaving scene means it: stops every routine owned by a component of the active
    /// scene (or running a child bound to one); routines of persistent objects (score sends, music fades, the
    /// play-time guard) go on.
    void StopAllRoutinesOfActiveScene();

    // ---- frame loop
    /// Advances the runtime's own manual clock by `dt` real seconds and runs one frame. With an external clock,
    /// `dt` is ignored and the clock is read as it is.
    void Step(double dt);
    /// Runs one frame with the time the clock shows.
    void Step();
    int AddFrameHook(FramePhase phase, std::function<void()> hook);
    void RemoveFrameHook(int id);

    /// Calls `hook` with each component as it is destroyed (after its OnDestroy), so registries outside the
    /// engine can forget it before its memory goes.
    int AddComponentDestroyedHook(std::function<void(Component&)> hook);
    void RemoveComponentDestroyedHook(int id);
    /// A number that no other runtime of this process has, even after this one is gone.
    std::uint64_t serial() const { return serial_; }

private:
    friend class GameObject;
    friend class Component;

    struct SceneEntry {
        int buildIndex;
        SceneBuilder builder;
    };
    struct FrameHook {
        int id;
        FramePhase phase;
        std::function<void()> hook;
    };
    struct TimedDestroy {
        std::weak_ptr<GameObject> object;
        double at;
    };

    template <class F>
    void Guarded(const Component* component, const char* what, F&& call);
    void RegisterComponent(Component& component);
    void Wake(GameObject& object);
    void EnableComponent(Component& component);
    void DisableComponent(Component& component);
    void ApplyActivation(GameObject& object);
    void Teardown(GameObject& object);
    void TeardownComponent(Component& component);
    void EndBatch();
    void RunHooks(FramePhase phase);
    void FinishFrame();
    void ProcessDestroys();
    void ProcessSceneLoad();
    void CollectPostOrder(GameObject& object, std::vector<GameObject*>& out);
    void CollectPreOrder(GameObject& object, std::vector<GameObject*>& out);
    void RemoveFromParent(GameObject& object);

    ManualClock manualClock_;
    IClock* clock_;
    Log log_;
    Time time_;
    RoutineScheduler routines_;
    double startClock_ = 0;
    double lastClock_ = 0;
    double fixedAccumulator_ = 0;
    bool inFrame_ = false;
    /// Something was destroyed since the last frame's end, so its lists want sweeping.
    bool sweepPending_ = false;

    std::vector<std::pair<std::type_index, std::shared_ptr<void>>> services_;
    std::vector<std::shared_ptr<GameObject>> objects_;
    std::vector<Component*> components_;
    std::vector<Component*> pendingStart_;
    std::uint64_t nextComponentOrder_ = 1;
    std::vector<std::weak_ptr<GameObject>> destroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<Component*> componentRemovals_;
    std::vector<std::shared_ptr<GameObject>> graveyard_;
    int batchDepth_ = 0;
    std::vector<GameObject*> batchObjects_;

    std::map<std::string, DataTemplateBuilder, std::less<>> templates_;
    std::map<std::string, SceneEntry, std::less<>> scenes_;
    SceneInfo activeScene_;
    SceneHandle activeHandle_ = kPersistentScene + 1;
    SceneHandle nextHandle_ = kPersistentScene + 2;
    std::string pendingScene_;
    std::vector<std::pair<int, std::function<void(const SceneInfo&)>>> sceneLoadedCallbacks_;
    std::vector<FrameHook> hooks_;
    std::vector<std::pair<int, std::function<void(Component&)>>> destroyedHooks_;
    std::uint64_t serial_ = 0;
    int nextHookId_ = 1;
    int nextCallbackId_ = 1;
    std::vector<Component*> phaseBuffer_;
};

}  // namespace engine
