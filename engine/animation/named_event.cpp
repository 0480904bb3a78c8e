/*
 * Delivers named events to an object's components and then to handlers registered by function
 * name. The handler table lives in a shared State: NamedEventHandlers owns it, while an
 * EventSubscription holds a weak pointer to it plus an id, so either may be destroyed first.
 * Dropping a subscription calls back into Remove with that id. Delivery works on lists gathered
 * beforehand because the code it calls may change the originals.
 */
#include "engine/animation/named_event.h"

#include <algorithm>

#include "engine/core/component.h"
#include "engine/core/game_object.h"

namespace engine {

EventSubscription::EventSubscription(EventSubscription&& other) noexcept
    : table_(std::move(other.table_)), id_(other.id_), remove_(other.remove_) {
    other.table_.reset();
    other.id_ = 0;
}

EventSubscription& EventSubscription::operator=(EventSubscription&& other) noexcept {
    if (this != &other) {
        // The handler held so far has to be removed before the new table and id overwrite the data
        // that finds it.
        Reset();
        table_ = std::move(other.table_);
        id_ = other.id_;
        remove_ = other.remove_;
        other.table_.reset();
        other.id_ = 0;
    }
    return *this;
}

EventSubscription::~EventSubscription() {
    Reset();
}

void EventSubscription::Reset() {
    // Locking fails once the table is gone or after an earlier Reset or move, so repeated calls do
    // nothing; while locked, the State cannot vanish during the removal.
    if (auto table = table_.lock(); table && remove_) remove_(table.get(), id_);
    table_.reset();
    id_ = 0;
}

bool EventSubscription::active() const {
    return !table_.expired();
}

NamedEventHandlers::NamedEventHandlers() : state_(std::make_shared<State>()) {}

EventSubscription NamedEventHandlers::Add(std::string function, Handler handler) {
    const int id = state_->nextId++;
    state_->entries.push_back(Entry{id, std::move(function), std::make_shared<Handler>(std::move(handler))});
    return EventSubscription(std::static_pointer_cast<void>(state_), id, &NamedEventHandlers::Remove);
}

void NamedEventHandlers::Remove(void* state, int id) {
    auto& entries = static_cast<State*>(state)->entries;
    std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
}

int NamedEventHandlers::Dispatch(const NamedEvent& event) const {
    // Handlers may subscribe or unsubscribe from inside a call: walk a copy of the matching ones, and skip those
    // dropped meanwhile.
    std::vector<std::pair<int, std::shared_ptr<Handler>>> matching;
    for (const Entry& e : state_->entries)
        if (e.function == event.function) matching.emplace_back(e.id, e.handler);
    int called = 0;
    for (const auto& [id, handler] : matching) {
        // With handlers A and B matched, if A drops B's subscription, B's id is no longer in the
        // table, so B is skipped and the answer is 1.
        const bool still = std::any_of(state_->entries.begin(), state_->entries.end(),
                                       [id = id](const Entry& e) { return e.id == id; });
        if (!still) continue;
        (*handler)(event);
        ++called;
    }
    return called;
}

bool NamedEventHandlers::Has(std::string_view function) const {
    return std::any_of(state_->entries.begin(), state_->entries.end(),
                       [function](const Entry& e) { return e.function == function; });
}

bool DeliverNamedEvent(GameObject& target, const NamedEvent& event, const NamedEventHandlers* handlers) {
    if (target.IsDestroyed()) return false;
    bool taken = false;
    // Receivers are collected first: one may add or remove components while it handles the event.
    std::vector<INamedEventReceiver*> receivers;
    for (Component* component : target.GetComponents<Component>())
        if (auto* receiver = dynamic_cast<INamedEventReceiver*>(component)) receivers.push_back(receiver);
    for (INamedEventReceiver* receiver : receivers) {
        if (target.IsDestroyed()) break;
        // The call stands left of the ||, so short-circuiting cannot skip later receivers once one
        // has taken the event.
        taken = receiver->OnNamedEvent(event) || taken;
    }
    if (handlers && !target.IsDestroyed()) taken = handlers->Dispatch(event) > 0 || taken;
    return taken;
}

}  // namespace engine
