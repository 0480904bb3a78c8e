/*
 * Runs a world of objects and components one frame at a time. Step updates the clocks, loads a
 * requested scene, calls Start on newly enabled components, runs fixed steps, update phases, hooks
 * and routines, then calls FinishFrame and looks for a scene request again. Objects built in a
 * batch are woken together by EndBatch when the outermost build is done. Destruction has two
 * stages: Teardown disables and marks, and FinishFrame frees what is marked, so raw pointers held
 * by loops stay valid until then. Component lifecycle calls, hooks and scene callbacks go through
 * Guarded, which logs what they throw.
 */
#include "engine/core/runtime.h"

#include <algorithm>
#include <atomic>

#include "engine/core/template_instance.h"

namespace engine {

// Only a reference to manualClock_ is passed on here; the other constructor reads the clock in its
// body, after the members exist.
Runtime::Runtime() : Runtime(manualClock_) {}

Runtime::Runtime(IClock& clock) : clock_(&clock), routines_(time_, log_) {
    static std::atomic<std::uint64_t> serials{0};
    serial_ = ++serials;
    startClock_ = lastClock_ = clock_->Seconds();
}

Runtime::~Runtime() {
    // Components are disabled and destroyed as at a scene change (they may still use services), then routines and
    // services go, newest service first.
    for (auto* root : Roots(activeHandle_)) Teardown(*root);
    for (auto* root : Roots(kPersistentScene)) Teardown(*root);
    // Catches what the two scene lists did not hold, such as objects created by an OnDestroy
    // above.
    for (auto* object : Objects()) Teardown(*object);
    routines_.StopAll();
    while (!services_.empty()) services_.pop_back();
}

// ---------------------------------------------------------------- objects

template <class F>
void Runtime::Guarded(const Component* component, const char* what, F&& call) {
    // An exception escaping one behaviour is logged and the frame goes on, as for any other faulty component.
    auto where = [&] {
        // Built only after something was thrown, so the many calls that succeed in a frame pay for
        // no string.
        std::string text = std::string("exception in ") + what;
        if (component) text += " of " + component->gameObject().Path();
        return text;
    };
    try {
        call();
    } catch (const std::exception& e) {
        log_.Error(where() + ": " + e.what());
    } catch (...) {
        log_.Error(where() + ": unknown exception");
    }
}

GameObject* Runtime::CreateGameObject(std::string name, GameObject* parent) {
    // A destroyed parent is about to be freed, so the object becomes a root instead.
    if (parent && parent->IsDestroyed()) parent = nullptr;
    auto object = std::make_shared<GameObject>(*this, std::move(name), activeHandle_);
    GameObject* raw = object.get();
    objects_.push_back(std::move(object));
    if (parent) {
        raw->parent_ = parent;
        parent->children_.push_back(raw);
    }
    raw->RefreshActiveInHierarchy(parent ? parent->activeInHierarchy_ : true);
    if (batchDepth_ > 0) batchObjects_.push_back(raw);
    return raw;
}

void Runtime::RegisterComponent(Component& component) {
    component.order_ = nextComponentOrder_++;
    components_.push_back(&component);
    GameObject& object = component.gameObject();
    // An object made in the running batch waits for EndBatch; on an older active object the new
    // component wakes at once, even during a batch.
    if (batchDepth_ > 0 && std::find(batchObjects_.begin(), batchObjects_.end(), &object) != batchObjects_.end())
        return;  // Woken with the rest of its tree.
    if (!object.activeInHierarchy()) return;
    EnableComponent(component);  // Wakes it first, guarded like every lifecycle call.
}

void Runtime::EnableComponent(Component& c) {
    if (c.removed_ || !c.enabled_ || c.enabledNow_ || !c.gameObject().activeInHierarchy()) return;
    if (!c.awoken_) {
        c.awoken_ = true;
        Guarded(&c, "Awake", [&] { c.Awake(); });
        // Awake may have disabled or removed the component, switched its object off or enabled it
        // by a nested call, so the conditions are tested again.
        if (c.removed_ || !c.enabled_ || c.enabledNow_ || !c.gameObject().activeInHierarchy()) return;
    }
    // Set before OnEnable, so a nested enable does nothing and a nested disable does call
    // OnDisable.
    c.enabledNow_ = true;
    // Disabling and enabling again before the first Start lists the component twice; Step skips
    // the second entry because started_ is set by then.
    if (!c.started_) pendingStart_.push_back(&c);
    Guarded(&c, "OnEnable", [&] { c.OnEnable(); });
}

void Runtime::DisableComponent(Component& c) {
    if (!c.enabledNow_) return;
    c.enabledNow_ = false;
    Guarded(&c, "OnDisable", [&] { c.OnDisable(); });
}

void Runtime::CollectPreOrder(GameObject& object, std::vector<GameObject*>& out) {
    out.push_back(&object);
    for (auto* child : object.children_) CollectPreOrder(*child, out);
}

// For a root with children A and B, where A has child A1, this gives A1, A, B, root;
// CollectPreOrder gives root, A, A1, B.
void Runtime::CollectPostOrder(GameObject& object, std::vector<GameObject*>& out) {
    for (auto* child : object.children_) CollectPostOrder(*child, out);
    out.push_back(&object);
}

void Runtime::Wake(GameObject& object) {
    // Index loops: a component may add components or change the tree while being woken.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        // Tested on each turn: an Awake or OnEnable may have switched the object off or destroyed
        // it.
        if (!object.activeInHierarchy() || object.IsDestroyed()) return;
        // A disabled component gets its Awake here as well; EnableComponent then returns early, so
        // OnEnable and Start wait until it is enabled.
        if (!c.removed_ && !c.awoken_) {
            c.awoken_ = true;
            Guarded(&c, "Awake", [&] { c.Awake(); });
        }
        EnableComponent(c);
    }
}

void Runtime::ApplyActivation(GameObject& object) {
    const bool parentActive = object.parent_ ? object.parent_->activeInHierarchy_ : true;
    std::vector<GameObject*> subtree;
    CollectPreOrder(object, subtree);
    // The old state is kept on each object before the refresh overwrites it, so the loops below
    // act only on objects whose state changed.
    for (auto* o : subtree) o->wasActive_ = o->activeInHierarchy_;
    object.RefreshActiveInHierarchy(parentActive);

    // Parents first for enabling.
    for (GameObject* o : subtree) {
        if (!o->wasActive_ && o->activeInHierarchy_ && !o->destroyed_) {
            // Objects of the open batch are left to EndBatch, which wakes them if they are active
            // by then.
            const bool pendingBatch = batchDepth_ > 0 &&
                                      std::find(batchObjects_.begin(), batchObjects_.end(), o) != batchObjects_.end();
            if (!pendingBatch) Wake(*o);
        }
    }
    // Children first for disabling, in the same order as a teardown.
    subtree.clear();
    CollectPostOrder(object, subtree);
    std::vector<Component*> deactivated;
    for (GameObject* o : subtree) {
        if (o->wasActive_ && !o->activeInHierarchy_) {
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                Component& c = *o->components_[k];
                DisableComponent(c);
                deactivated.push_back(&c);
            }
        }
    }
    routines_.StopOwnedByAny(deactivated);
}

void Runtime::RemoveFromParent(GameObject& object) {
    if (!object.parent_) return;
    auto& siblings = object.parent_->children_;
    siblings.erase(std::remove(siblings.begin(), siblings.end(), &object), siblings.end());
    object.parent_ = nullptr;
}

void Runtime::TeardownComponent(Component& c) {
    // Raised before OnDisable runs, so that EnableComponent refuses to enable the component again
    // from there.
    c.removed_ = true;
    DisableComponent(c);
    routines_.StopOwnedBy(&c);
    // Also ends a second teardown of the same component, so OnDestroy and the hooks run once.
    if (c.destroyed_) return;
    c.destroyed_ = true;
    sweepPending_ = true;
    if (c.awoken_) Guarded(&c, "OnDestroy", [&] { c.OnDestroy(); });
    for (std::size_t i = 0; i < destroyedHooks_.size(); ++i) {
        auto hook = destroyedHooks_[i].second;  // A hook may add or remove hooks.
        if (hook) Guarded(&c, "a component-destroyed hook", [&] { hook(c); });
    }
}

void Runtime::Teardown(GameObject& object) {
    if (object.destroyed_) return;
    std::vector<GameObject*> subtree;
    CollectPostOrder(object, subtree);
    // Everything of the tree is disabled before anything is destroyed, children first; then the tree's routines
    // stop, in one pass over the routines.
    std::vector<Component*> components;
    for (auto* o : subtree) {
        for (std::size_t k = 0; k < o->components_.size(); ++k) {
            Component& c = *o->components_[k];
            c.removed_ = true;
            DisableComponent(c);
            components.push_back(&c);
        }
    }
    routines_.StopOwnedByAny(components);
    for (auto* o : subtree) {
        o->activeInHierarchy_ = false;
        // Components disabled above are not disabled twice, while one added to the object by some
        // OnDisable gets its full teardown here.
        for (std::size_t k = 0; k < o->components_.size(); ++k) TeardownComponent(*o->components_[k]);
        // Set after the components' OnDestroy. A nested Teardown from there may walk the tree
        // again, but destroyed_ on each component keeps OnDestroy from repeating.
        o->destroyed_ = true;
    }
    sweepPending_ = true;
    RemoveFromParent(object);
}

void Runtime::Destroy(GameObject* object, double delaySeconds) {
    if (!object || object->destroyed_) return;
    if (delaySeconds > 0) {
        // The entry holds a reference that can expire, so it does not keep the object alive. At
        // time 4 a delay of 2 gives 6: the object goes at the end of the first frame whose scaled
        // time reaches 6.
        timedDestroys_.push_back({object->Ref(), time_.time + delaySeconds});
        return;
    }
    if (object->destroyQueued_) return;
    object->destroyQueued_ = true;
    destroyQueue_.push_back(object->Ref());
}

void Runtime::DestroyImmediate(GameObject* object) {
    if (!object || object->destroyed_) return;
    // The callbacks run now, but the memory stays until FinishFrame, so the caller's pointer
    // remains valid until then.
    Teardown(*object);
}

void Runtime::DontDestroyOnLoad(GameObject* object) {
    if (!object || object->destroyed_) return;
    // The whole tree is kept, since a scene load picks what to destroy by the scene of the root.
    object->root().scene_ = kPersistentScene;
}

GameObject* Runtime::Find(std::string_view path) const {
    const auto slash = path.find('/');
    // For "A/B/C" first is A and rest is B/C. Without a slash rest is empty and the root itself is
    // the answer.
    const std::string_view first = path.substr(0, slash);
    const std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    for (const SceneHandle scene : {activeHandle_, kPersistentScene}) {
        for (const auto& o : objects_) {
            if (o->destroyed_ || o->parent_ || o->scene_ != scene || o->name_ != first) continue;
            if (rest.empty()) return o.get();
            if (auto* found = o->Find(rest)) return found;
        }
    }
    return nullptr;
}

std::vector<GameObject*> Runtime::Roots(SceneHandle scene) const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_ && !o->parent_ && o->scene_ == scene) out.push_back(o.get());
    return out;
}

std::vector<GameObject*> Runtime::Objects() const {
    std::vector<GameObject*> out;
    for (const auto& o : objects_)
        if (!o->destroyed_) out.push_back(o.get());
    return out;
}

// ---------------------------------------------------------------- templates

void Runtime::RegisterTemplate(std::string name, TemplateBuilder builder) {
    // The wrapper drops the data argument, so both kinds of builder share one table; a later
    // registration under the same name replaces the earlier one.
    templates_[std::move(name)] = [builder = std::move(builder)](Runtime& rt, const TemplateData&) {
        return builder(rt);
    };
}

void Runtime::RegisterTemplate(std::string name, DataTemplateBuilder builder) {
    templates_[std::move(name)] = std::move(builder);
}

bool Runtime::HasTemplate(std::string_view name) const { return templates_.find(name) != templates_.end(); }

GameObject* Runtime::Build(const std::function<GameObject*()>& build) {
    ++batchDepth_;
    GameObject* root = nullptr;
    try {
        root = build();
    } catch (...) {
        // Without this the depth would stay raised and objects created later would never wake.
        // What the builder made before it threw stays, and is woken if active.
        EndBatch();
        throw;
    }
    EndBatch();
    return root;
}

void Runtime::EndBatch() {
    // Nested builds only count down: a template built inside another goes from 2 to 1, and the
    // outer one wakes the objects of both.
    if (--batchDepth_ > 0) return;
    std::vector<GameObject*> batch;
    // Taken out first: waking may create objects or open another batch, which fills batchObjects_
    // anew.
    batch.swap(batchObjects_);
    for (auto* o : batch)
        if (!o->destroyed_ && o->activeInHierarchy_) Wake(*o);
}

GameObject* Runtime::Instantiate(std::string_view templateName, Vec3 position, Quat rotation, GameObject* parent,
                                 std::string instanceName) {
    return Instantiate(TemplateData{templateName, {}, {}}, position, rotation, parent, std::move(instanceName));
}

GameObject* Runtime::Instantiate(const TemplateData& source, Vec3 position, Quat rotation, GameObject* parent,
                                 std::string instanceName) {
    auto it = templates_.find(source.templateName);
    if (it == templates_.end()) {
        log_.Error("cannot instantiate unknown template " + std::string(source.templateName));
        return nullptr;
    }
    const DataTemplateBuilder& builder = it->second;
    // Parent, position, rotation and name are set inside the batch, so an Awake already sees them.
    // The returned root may have been destroyed by its own Awake, though its memory lasts until
    // FinishFrame.
    return Build([&]() -> GameObject* {
        GameObject* root = builder(*this, source);
        if (!root) return nullptr;
        // A builder may hand back the root of another template's instance: the outer template names it.
        if (auto* origin = root->GetComponent<TemplateInstance>()) {
            origin->templateName_ = source.templateName;
            origin->assetKey_ = source.assetKey;
        } else {
            root->AddComponent<TemplateInstance>(std::string(source.templateName), std::string(source.assetKey));
        }
        if (parent) root->SetParent(parent, false);
        root->transform().SetPosition(position);
        root->transform().SetRotation(rotation);
        if (!instanceName.empty()) root->SetName(std::move(instanceName));
        return root;
    });
}

// ---------------------------------------------------------------- scenes

bool Runtime::RegisterScene(std::string name, int buildIndex, SceneBuilder builder) {
    // An empty name is refused because an empty pendingScene_ means that no load is waiting.
    if (name.empty() || scenes_.count(name)) {
        log_.Error("scene name refused (empty or taken): " + name);
        return false;
    }
    for (const auto& [other, entry] : scenes_) {
        if (entry.buildIndex == buildIndex) {
            log_.Error("scene " + name + " refused: build index " + std::to_string(buildIndex) + " belongs to " + other);
            return false;
        }
    }
    scenes_.emplace(std::move(name), SceneEntry{buildIndex, std::move(builder)});
    return true;
}

bool Runtime::HasScene(std::string_view name) const { return scenes_.find(name) != scenes_.end(); }

SceneInfo Runtime::SceneByName(std::string_view name) const {
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return {};
    return {it->first, it->second.buildIndex};
}

bool Runtime::LoadScene(std::string_view name) {
    if (!HasScene(name)) {
        log_.Error("cannot load unknown scene \"" + std::string(name) + "\"");
        return false;
    }
    // Only noted here; Step loads it at the end of the running frame or the start of the next. A
    // later request replaces this one.
    pendingScene_ = std::string(name);
    return true;
}

bool Runtime::LoadScene(int buildIndex) {
    for (const auto& [name, entry] : scenes_)
        if (entry.buildIndex == buildIndex) return LoadScene(name);
    log_.Error("cannot load unknown scene with build index " + std::to_string(buildIndex));
    return false;
}

int Runtime::AddSceneLoadedCallback(std::function<void(const SceneInfo&)> callback) {
    const int id = nextCallbackId_++;
    sceneLoadedCallbacks_.emplace_back(id, std::move(callback));
    return id;
}

void Runtime::RemoveSceneLoadedCallback(int id) {
    std::erase_if(sceneLoadedCallbacks_, [id](const auto& entry) { return entry.first == id; });
}

void Runtime::StopAllRoutinesOfActiveScene() {
    const SceneHandle scene = activeHandle_;
    routines_.StopWhere([scene](const Component& c) { return c.gameObject().scene() == scene; });
}

void Runtime::ProcessSceneLoad() {
    // Cleared up front, so that a LoadScene made by the builder or a callback is kept for the next
    // look in Step.
    const std::string name = std::exchange(pendingScene_, {});
    auto it = scenes_.find(name);
    if (it == scenes_.end()) return;

    const std::vector<GameObject*> outgoing = Roots(activeHandle_);
    // First every outgoing component is disabled (observers removed) and the scene's routines stop, then
    // everything is destroyed.
    std::vector<Component*> components;
    std::vector<GameObject*> subtree;
    for (auto* root : outgoing) {
        subtree.clear();
        CollectPostOrder(*root, subtree);
        for (auto* o : subtree)
            for (std::size_t k = 0; k < o->components_.size(); ++k) {
                DisableComponent(*o->components_[k]);
                components.push_back(o->components_[k].get());
            }
    }
    routines_.StopOwnedByAny(components);
    for (auto* root : outgoing) Teardown(*root);

    // A fresh handle before building: objects take activeHandle_ on creation and so belong to the
    // new scene.
    activeHandle_ = nextHandle_++;
    activeScene_ = SceneInfo{it->first, it->second.buildIndex};
    const std::string loadedName = it->first;
    const SceneBuilder builder = it->second.builder;
    ++batchDepth_;
    // A builder that throws leaves the scene active with what it had built, and the callbacks
    // still run.
    if (builder) Guarded(nullptr, ("building scene " + loadedName).c_str(), [&] { builder(*this); });
    EndBatch();

    const SceneInfo loaded = activeScene_;
    // Walking a copy lets callbacks add or remove others: an added one waits for the next load, a
    // removed one is skipped by the test below.
    const auto callbacks = sceneLoadedCallbacks_;
    for (const auto& [id, callback] : callbacks) {
        const bool stillRegistered = std::any_of(sceneLoadedCallbacks_.begin(), sceneLoadedCallbacks_.end(),
                                                 [id = id](const auto& e) { return e.first == id; });
        if (stillRegistered) Guarded(nullptr, "a scene-loaded callback", [&] { callback(loaded); });
    }
    // Objects destroyed while the scene was built (in Awake or OnEnable) or by a callback go now: they never start.
    ProcessDestroys();
}

// ---------------------------------------------------------------- frame loop

int Runtime::AddFrameHook(FramePhase phase, std::function<void()> hook) {
    const int id = nextHookId_++;
    hooks_.push_back({id, phase, std::move(hook)});
    return id;
}

void Runtime::RemoveFrameHook(int id) {
    for (auto& h : hooks_)
        if (h.id == id) h.hook = nullptr;  // Compacted after the frame, so a hook may remove itself.
}

int Runtime::AddComponentDestroyedHook(std::function<void(Component&)> hook) {
    const int id = nextHookId_++;
    destroyedHooks_.emplace_back(id, std::move(hook));
    return id;
}

void Runtime::RemoveComponentDestroyedHook(int id) {
    std::erase_if(destroyedHooks_, [id](const auto& entry) { return entry.first == id; });
}

void Runtime::RunHooks(FramePhase phase) {
    for (std::size_t i = 0; i < hooks_.size(); ++i)
        if (hooks_[i].phase == phase && hooks_[i].hook) {
            auto hook = hooks_[i].hook;  // The vector may grow while it runs.
            Guarded(nullptr, "a frame hook", hook);
        }
}

void Runtime::Step(double dt) {
    if (clock_ == &manualClock_) manualClock_.Advance(dt);
    Step();
}

void Runtime::Step() {
    if (inFrame_) {
        log_.Error("Step called from inside a frame; ignored");
        return;
    }
    inFrame_ = true;
    struct FrameFlag {
        bool& flag;
        ~FrameFlag() { flag = false; }
    } frameFlag{inFrame_};  // Whatever happens inside, the next frame can run.
    const double now = clock_->Seconds();
    const double real = std::max(0.0, now - lastClock_);
    lastClock_ = now;
    ++time_.frameCount;
    time_.unscaledDeltaTime = static_cast<float>(real);
    // Capped before scaling: with maximumDeltaTime 0.1 and timeScale 2, a frame of 0.5 seconds
    // gives deltaTime 0.2, while unscaledTime grows by 0.5.
    time_.deltaTime = static_cast<float>(std::min<double>(real, time_.maximumDeltaTime) * time_.timeScale);
    time_.time += time_.deltaTime;
    time_.unscaledTime += real;
    time_.realtimeSinceStartup = now - startClock_;
    routines_.BeginFrame(time_.frameCount);

    if (!pendingScene_.empty()) ProcessSceneLoad();

    // Start, in the order the components were enabled; a Start may enable others, which start too.
    for (std::size_t i = 0; i < pendingStart_.size(); ++i) {
        Component* c = pendingStart_[i];
        if (c->started_ || c->removed_ || !c->enabledNow_) continue;
        c->started_ = true;
        Guarded(c, "Start", [c] { c->Start(); });
    }
    // A component disabled before its Start stays listed and is tried again next frame.
    std::erase_if(pendingStart_, [](Component* c) { return c->started_ || c->removed_; });

    auto runPhase = [this](void (Component::*method)(), const char* name, unsigned char idle) {
        // The calls go over a copy because they may register components and so grow components_.
        // The copied pointers stay valid, as components are freed only in FinishFrame.
        phaseBuffer_.clear();
        for (Component* c : components_)
            if (!(c->idlePhases_ & idle)) phaseBuffer_.push_back(c);
        for (Component* c : phaseBuffer_)
            if (c->started_ && c->enabledNow_ && !c->removed_) Guarded(c, name, [c, method] { (c->*method)(); });
    };

    if (time_.timeScale > 0) {
        fixedAccumulator_ += time_.deltaTime;
        const double step = time_.fixedDeltaTime;
        int steps = 0;
        // With maximumDeltaTime 0.25 and fixedDeltaTime 0.1 this is 3. A first frame of 0.25 then
        // makes 2 steps and carries 0.05 over to the next.
        const int maxSteps = static_cast<int>(time_.maximumDeltaTime / time_.fixedDeltaTime) + 1;
        const float frameDelta = time_.deltaTime;
        while (step > 0 && fixedAccumulator_ + 1e-9 >= step && steps < maxSteps) {
            fixedAccumulator_ -= step;
            time_.fixedTime += step;
            ++steps;
            // Physics-step code reads the frame time: during fixed steps it is the fixed step.
            time_.deltaTime = time_.fixedDeltaTime;
            runPhase(&Component::FixedUpdate, "FixedUpdate", Component::kIdleFixedUpdate);
            RunHooks(FramePhase::FixedStep);
            time_.deltaTime = frameDelta;
        }
        // At the limit the backlog is dropped instead of burdening the following frames: with the
        // same settings and timeScale 4, a capped frame has a delta of 1.0, 3 steps run and the
        // remaining 0.7 is discarded.
        if (steps == maxSteps) fixedAccumulator_ = 0;
    }

    RunHooks(FramePhase::BeforeUpdate);
    runPhase(&Component::Update, "Update", Component::kIdleUpdate);
    routines_.StepFrame();
    RunHooks(FramePhase::AfterUpdate);
    runPhase(&Component::LateUpdate, "LateUpdate", Component::kIdleLateUpdate);
    routines_.StepEndOfFrame();
    RunHooks(FramePhase::EndOfFrame);

    FinishFrame();
    // Asked again after the frame's destroys, so a load requested in this frame need not wait. Its
    // active objects wake now and start in the next Step; the old ones are freed by the next
    // FinishFrame.
    if (!pendingScene_.empty()) ProcessSceneLoad();
}

void Runtime::ProcessDestroys() {
    // Destroying may queue further destroys (OnDestroy of one object destroys another): loop until quiet.
    while (!destroyQueue_.empty() || !componentRemovals_.empty()) {
        // Taken out whole, so destroys queued by these teardowns land in a new queue for the next
        // turn.
        auto queue = std::exchange(destroyQueue_, {});
        for (auto& weak : queue)
            if (auto object = weak.lock()) Teardown(*object);
        auto removals = std::exchange(componentRemovals_, {});
        // A component may have gone with its object just above. Its flag can still be read,
        // because only FinishFrame frees components and it does so after this call.
        for (Component* c : removals)
            if (!c->destroyed_) TeardownComponent(*c);
    }
}

void Runtime::FinishFrame() {
    // Timed destroys that are due join the frame's destroy queue.
    for (auto& timed : timedDestroys_)
        if (time_.time >= timed.at)
            if (auto object = timed.object.lock()) Destroy(object.get());
    std::erase_if(timedDestroys_, [this](const TimedDestroy& t) { return time_.time >= t.at || t.object.expired(); });

    ProcessDestroys();
    std::erase_if(hooks_, [](const FrameHook& h) { return !h.hook; });
    if (!sweepPending_) return;  // nothing went: no need to walk every object
    sweepPending_ = false;

    // Free what went this frame: component lists first, then the objects that own them.
    std::erase_if(components_, [](Component* c) { return c->destroyed_; });
    std::erase_if(pendingStart_, [](Component* c) { return c->destroyed_; });
    for (auto& o : objects_)
        if (!o->destroyed_)
            std::erase_if(o->components_, [](const std::unique_ptr<Component>& c) { return c->destroyed_; });
    // The extra references put off the destructors until clear(), when objects_ is no longer in
    // the middle of being changed.
    for (auto& o : objects_)
        if (o->destroyed_) graveyard_.push_back(o);
    std::erase_if(objects_, [](const std::shared_ptr<GameObject>& o) { return o->destroyed_; });
    graveyard_.clear();
}

}  // namespace engine
