#pragma once

#include <algorithm>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/math.h"

namespace engine::physics_detail {

/// Where two colliders touch: a point and the normal pointing towards the pair's first collider.
struct ContactInfo {
    Vec3 point;
    Vec3 normal;
};

enum class PairEventKind { Enter, Stay, Exit };

struct PairEvent {
    PairEventKind kind;
    std::uint32_t a, b;  ///< Collider ids, a < b.
    bool trigger;
    ContactInfo contact;
};

/// Turns the pairs touching at each step into enter, stay and exit events, in a fixed order (by collider ids).
/// A pair counts as entered once its enter was delivered; only entered pairs give exits, so a listener never sees
/// an exit without its enter, even when a collider leaves while the step's events are being delivered.
class PairTracker {
public:
    void Touch(std::uint32_t a, std::uint32_t b, bool trigger, ContactInfo contact) {
        if (a == b) return;
        if (a > b) {
            std::swap(a, b);
            contact.normal = -contact.normal;
        }
        current_.push_back({a, b, trigger, false, contact});
    }

    /// Ends a step: events for pairs that began, go on (triggers only) or ended.
    std::vector<PairEvent> Finish() {
        std::sort(current_.begin(), current_.end(), Less);
        current_.erase(std::unique(current_.begin(), current_.end(), Same), current_.end());
        std::vector<PairEvent> events;
        std::size_t i = 0, j = 0;
        while (i < pairs_.size() || j < current_.size()) {
            if (j == current_.size() || (i < pairs_.size() && Less(pairs_[i], current_[j]))) {
                const Pair& p = pairs_[i++];
                if (p.entered) events.push_back({PairEventKind::Exit, p.a, p.b, p.trigger, p.contact});
            } else if (i == pairs_.size() || Less(current_[j], pairs_[i])) {
                const Pair& p = current_[j++];
                events.push_back({PairEventKind::Enter, p.a, p.b, p.trigger, p.contact});
            } else {
                Pair& now = current_[j++];
                const Pair& before = pairs_[i++];
                now.entered = before.entered;
                if (before.trigger != now.trigger) {  // A collider turned trigger or solid: a new kind of contact.
                    if (before.entered)
                        events.push_back({PairEventKind::Exit, before.a, before.b, before.trigger, before.contact});
                    now.entered = false;
                    events.push_back({PairEventKind::Enter, now.a, now.b, now.trigger, now.contact});
                } else if (now.entered && now.trigger) {
                    events.push_back({PairEventKind::Stay, now.a, now.b, now.trigger, now.contact});
                } else if (!now.entered) {
                    events.push_back({PairEventKind::Enter, now.a, now.b, now.trigger, now.contact});
                }
            }
        }
        pairs_.swap(current_);
        current_.clear();
        return events;
    }

    /// Marks an enter as delivered; false when the pair is gone (one side left meanwhile).
    bool MarkEntered(std::uint32_t a, std::uint32_t b) {
        auto it = Find(a, b);
        if (it == pairs_.end()) return false;
        it->entered = true;
        return true;
    }
    bool IsTracked(std::uint32_t a, std::uint32_t b) { return Find(a, b) != pairs_.end(); }

    /// Forgets every pair of a collider that leaves; answers the exits owed for the entered ones.
    std::vector<PairEvent> Remove(std::uint32_t id) {
        std::vector<PairEvent> exits;
        for (const Pair& p : pairs_)
            if ((p.a == id || p.b == id) && p.entered) exits.push_back({PairEventKind::Exit, p.a, p.b, p.trigger, p.contact});
        std::erase_if(pairs_, [id](const Pair& p) { return p.a == id || p.b == id; });
        return exits;
    }

    std::size_t size() const { return pairs_.size(); }

private:
    struct Pair {
        std::uint32_t a, b;
        bool trigger;
        bool entered;
        ContactInfo contact;
    };
    static bool Less(const Pair& x, const Pair& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; }
    static bool Same(const Pair& x, const Pair& y) { return x.a == y.a && x.b == y.b; }
    std::vector<Pair>::iterator Find(std::uint32_t a, std::uint32_t b) {
        if (a > b) std::swap(a, b);
        Pair key{a, b, false, false, {}};
        auto it = std::lower_bound(pairs_.begin(), pairs_.end(), key, Less);
        return it != pairs_.end() && Same(*it, key) ? it : pairs_.end();
    }

    std::vector<Pair> pairs_;    ///< Sorted.
    std::vector<Pair> current_;  ///< This step's touches.
};

/// Calls `call(listener)` for every enabled component on `object` that implements `Listener`; the list is taken
/// first, so listeners may add or remove components while it runs.
template <class Listener, class Object, class Call>
void ForEachListener(Object& object, Call&& call) {
    if (object.IsDestroyed()) return;
    // An object has a listener or two: the list lives on the stack unless it is long.
    constexpr std::size_t kInline = 8;
    Listener* first[kInline]{};
    std::vector<Listener*> rest;
    std::size_t count = 0;
    // Whether a class implements `Listener` is known once per class: most components do not, and asking the
    // language's cast for each component of each object on each event costs more than the events themselves.
    thread_local std::unordered_map<const std::type_info*, bool> implements;
    for (const auto& c : object.components()) {
        const Component& component = *c;
        const auto [known, fresh] = implements.try_emplace(&typeid(component), false);
        if (fresh) known->second = dynamic_cast<Listener*>(c.get()) != nullptr;
        if (!known->second) continue;
        if (auto* l = dynamic_cast<Listener*>(c.get()); l && c->isActiveAndEnabled()) {
            if (count < kInline) first[count] = l;
            else rest.push_back(l);
            ++count;
        }
    }
    for (std::size_t i = 0; i < count; ++i) {
        Listener* l = i < kInline ? first[i] : rest[i - kInline];
        if (dynamic_cast<const Component*>(l)->isActiveAndEnabled()) call(*l);
    }
}

}  // namespace engine::physics_detail

namespace engine::physics_detail {

/// Delivers one pair event to both sides (each collider's object, and its body's object when that is another):
/// `Traits` names the collider, listener and contact types and how a listener is called; `resolve(id)` answers the
/// live collider of an id (null once it left); `makeContact(self, other, sign)` builds the contact one side sees,
/// `sign` being -1 for the pair's second collider. An enter whose pair went meanwhile, or a pair one of whose
/// colliders left while the first side was told, goes no further.
template <class Traits, class Resolve, class MakeContact>
void DeliverPairEvent(PairTracker& tracker, const PairEvent& e, Resolve&& resolve, MakeContact&& makeContact) {
    using ColliderT = typename Traits::Collider;
    ColliderT* a = resolve(e.a);
    ColliderT* b = resolve(e.b);
    if (!a || !b) return;
    if (e.kind == PairEventKind::Enter && !tracker.MarkEntered(e.a, e.b)) return;
    if (!e.trigger && e.kind == PairEventKind::Stay) return;
    auto sides = [](ColliderT& self, auto&& call) {
        GameObject& o = self.gameObject();
        call(o);
        if (auto* rb = self.attachedRigidbody(); rb && &rb->gameObject() != &o) call(rb->gameObject());
    };
    auto tell = [&](ColliderT& self, ColliderT& other, float sign) {
        if (e.trigger) {
            sides(self, [&](GameObject& o) {
                ForEachListener<typename Traits::TriggerListener>(o, [&](auto& l) { Traits::Trigger(l, e.kind, other); });
            });
        } else {
            const auto contact = makeContact(self, other, sign);
            sides(self, [&](GameObject& o) {
                ForEachListener<typename Traits::CollisionListener>(o, [&](auto& l) { Traits::Contact(l, e.kind, contact); });
            });
        }
    };
    tell(*a, *b, 1.0f);
    if (e.kind != PairEventKind::Exit && !tracker.IsTracked(e.a, e.b)) return;
    tell(*b, *a, -1.0f);
}

}  // namespace engine::physics_detail
