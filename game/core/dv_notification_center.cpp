/*
 * Delivers posted notifications to registered handlers through a table indexed by name id, where
 * an entry holds one list for any sender and a map of lists by sender. AddObserver fills these
 * lists; PostNotification looks up at most two of them and hands them to Walk, which calls the
 * handlers in order. Code that changes a list first checks its invoking mark, and reference counts
 * let a walk keep a list the table has replaced or dropped. receiverCounts_ must move in step with
 * the lists, since the destruction hook relies on it to skip components without registrations.
 */
#include "game/core/dv_notification_center.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace vexor {

/// A list of handlers, shared by the table and by the walks going through it. Everything runs on the main thread,
/// so the count is a plain integer.
struct DvNotificationCenter::HandlerList {
    std::vector<DvHandler> handlers;
    // Starts at one for the table's own reference; each walk adds one through ListHold.
    std::uint32_t refs = 1;
    /// Set while a walk goes through this list; a nested walk of the same list clears it when it ends.
    bool invoking = false;

    static void Release(HandlerList* list) noexcept {
        if (list != nullptr && --list->refs == 0) delete list;
    }
};

/// The registrations of one name. The any-sender list (key: the center) has its own slot, so the common post
/// needs no map lookup.
struct DvNotificationCenter::NameEntry {
    HandlerList* any = nullptr;
    std::unordered_map<DvSender, HandlerList*> bySender;

    NameEntry() = default;
    NameEntry(const NameEntry&) = delete;
    NameEntry& operator=(const NameEntry&) = delete;
    ~NameEntry() {
        HandlerList::Release(any);
        for (auto& [key, list] : bySender)
            HandlerList::Release(list);
    }
};

/// Keeps a list alive and marked as invoking for the length of one walk.
class DvNotificationCenter::ListHold {
public:
    explicit ListHold(HandlerList* list) noexcept : list_(list) {
        ++list_->refs;
        list_->invoking = true;
    }
    ~ListHold() {
        list_->invoking = false;
        HandlerList::Release(list_);
    }
    ListHold(const ListHold&) = delete;
    ListHold& operator=(const ListHold&) = delete;

private:
    HandlerList* list_;
};

DvNotificationCenter& DvNotificationCenter::instance() {
    // Never destroyed: components may unregister while statics are torn down at exit.
    static DvNotificationCenter* center = new DvNotificationCenter();
    return *center;
}

DvNotificationCenter::DvNotificationCenter() = default;
DvNotificationCenter::~DvNotificationCenter() = default;

DvNotificationCenter::NameEntry* DvNotificationCenter::Find(DvName notificationName) const noexcept {
    const std::uint32_t id = notificationName.Id();
    // An id past the end is normal: names are interned without this table growing, and only
    // AddObserver resizes it.
    return id < table_.size() ? table_[id].get() : nullptr;
}

DvNotificationCenter::HandlerList* DvNotificationCenter::FindList(DvName notificationName,
                                                                  DvSender key) const noexcept {
    const NameEntry* entry = Find(notificationName);
    if (entry == nullptr) return nullptr;
    if (key == this) return entry->any;
    auto it = entry->bySender.find(key);
    return it != entry->bySender.end() ? it->second : nullptr;
}

void DvNotificationCenter::AddObserver(const DvHandler& handler, DvName notificationName, DvSender sender) {
    if (!handler) {
        LogError("Can't add a null event handler for notification, " + notificationName.Text());
        return;
    }
    if (notificationName.IsEmpty()) {
        LogError("Can't observe an unnamed notification");
        return;
    }
    const std::uint32_t id = notificationName.Id();
    // Ids are dense, so the table reaches only to the highest name observed: id 140 on a table of
    // 50 gives 141 slots, the new ones null.
    if (id >= table_.size()) table_.resize(id + 1);
    std::unique_ptr<NameEntry>& entry = table_[id];
    if (!entry) entry = std::make_unique<NameEntry>();

    const DvSender key = Key(sender);
    HandlerList*& slot = key == this ? entry->any : entry->bySender[key];
    if (slot == nullptr) slot = new HandlerList();
    // A duplicate leaves before the count goes up; otherwise receiverCounts_ would exceed the
    // registrations that removals can take back.
    if (std::find(slot->handlers.begin(), slot->handlers.end(), handler) != slot->handlers.end()) return;
    if (slot->invoking) {
        // Copy on write: the walk keeps the old list alive and unchanged.
        auto* copy = new HandlerList{slot->handlers};
        // With one walk running, the old list has two references; this drops the table's, leaving
        // one for ListHold to give up when the walk ends. The copy starts with one reference, the
        // table's, and unmarked, so later changes go straight into it.
        HandlerList::Release(slot);
        slot = copy;
    }
    slot->handlers.push_back(handler);
    ++receiverCounts_[handler.Receiver()];
    if (const engine::Component* component = handler.ReceiverComponent()) WatchDestruction(*component);
}

void DvNotificationCenter::WatchDestruction(const engine::Component& component) {
    if (!component.attached()) return;
    engine::Runtime& runtime = component.runtime();
    // One hook serves all components of a runtime, so a serial already in the set needs no second
    // one.
    if (!watchedRuntimes_.insert(runtime.serial()).second) return;
    runtime.AddComponentDestroyedHook([this](engine::Component& destroyed) {
        // The receiver's address as handlers hold it: the component itself, or its most derived object.
        for (const void* receiver : {static_cast<const void*>(&destroyed), dynamic_cast<const void*>(&destroyed)}) {
            // When both addresses are equal the second pass stops here, since the first has erased
            // the count; the warning appears once.
            if (!receiverCounts_.contains(receiver)) continue;
            const std::size_t removed = RemoveObserversOf(receiver);
            if (removed == 0) continue;
            const std::string text = destroyed.gameObject().Path() + " was destroyed with " +
                                     std::to_string(removed) + " observers registered; they are removed";
            if (engine::Log* log = GetLog())
                log->Warning(text);
            else
                std::fprintf(stderr, "[warning] %s\n", text.c_str());
        }
    });
}

void DvNotificationCenter::Forget(const DvHandler& handler) {
    auto it = receiverCounts_.find(handler.Receiver());
    if (it != receiverCounts_.end() && --it->second == 0) receiverCounts_.erase(it);
}

std::size_t DvNotificationCenter::RemoveObserversOf(const void* receiver) {
    // Leaves early because the scan below visits every list in the table: registrations are not
    // indexed by receiver.
    if (!receiverCounts_.contains(receiver)) return 0;
    std::size_t removed = 0;
    auto strip = [&](HandlerList*& slot) {
        if (slot == nullptr) return;
        const auto matches = [receiver](const DvHandler& h) { return h.Receiver() == receiver; };
        if (std::none_of(slot->handlers.begin(), slot->handlers.end(), matches)) return;
        if (slot->invoking) {
            auto* copy = new HandlerList{slot->handlers};
            HandlerList::Release(slot);
            slot = copy;
        }
        removed += std::erase_if(slot->handlers, matches);
    };
    for (auto& entry : table_) {
        if (!entry) continue;
        strip(entry->any);
        for (auto& [key, list] : entry->bySender) strip(list);
    }
    // Every matching handler has left the table by now, so the count is dropped whole instead of
    // one by one through Forget.
    receiverCounts_.erase(receiver);
    return removed;
}

void DvNotificationCenter::AddObserver(const DvHandler& handler, std::string_view notificationName, DvSender sender) {
    AddObserver(handler, DvName(notificationName), sender);
}

bool DvNotificationCenter::RejectRemoval(const DvHandler& handler, std::string_view notificationName) const {
    if (!handler) {
        LogError("Can't remove a null event handler for notification, " + std::string(notificationName));
        return true;
    }
    if (notificationName.empty()) {
        LogError("A notification name is required to stop observation");
        return true;
    }
    return false;
}

void DvNotificationCenter::RemoveRegistered(const DvHandler& handler, DvName notificationName, DvSender sender) {
    NameEntry* entry = Find(notificationName);
    if (entry == nullptr) return;
    const DvSender key = Key(sender);
    HandlerList** slot = nullptr;
    if (key == this) {
        if (entry->any != nullptr) slot = &entry->any;
    } else if (auto it = entry->bySender.find(key); it != entry->bySender.end()) {
        slot = &it->second;
    }
    if (slot == nullptr) return;

    HandlerList* list = *slot;
    auto found = std::find(list->handlers.begin(), list->handlers.end(), handler);
    if (found == list->handlers.end()) return;
    // Kept as a position because the iterator belongs to the old list; the copy has the same
    // order, so the position holds for both.
    const auto index = found - list->handlers.begin();
    if (list->invoking) {
        auto* copy = new HandlerList{list->handlers};
        HandlerList::Release(list);
        *slot = list = copy;
    }
    // The list stays in the table even when empty, until Clean.
    list->handlers.erase(list->handlers.begin() + index);
    Forget(handler);
}

void DvNotificationCenter::RemoveObserver(const DvHandler& handler, DvName notificationName, DvSender sender) {
    if (RejectRemoval(handler, notificationName.Text())) return;
    RemoveRegistered(handler, notificationName, sender);
}

void DvNotificationCenter::RemoveObserver(const DvHandler& handler, std::string_view notificationName,
                                          DvSender sender) {
    if (RejectRemoval(handler, notificationName)) return;
    // A text never interned was never registered: nothing to remove, and no need to grow the name table.
    const DvName name = DvName::Find(notificationName);
    if (!name.IsEmpty()) RemoveRegistered(handler, name, sender);
}

void DvNotificationCenter::Walk(HandlerList* list, DvSender sender, const DvPayload& e) {
    ListHold hold(list);
    // The size is read again before each call because the list may grow during the walk. Take two
    // handlers, the first of which posts again so that this same list is walked: when the nested
    // walk ends the mark is off, so a handler added after it goes directly into this list, the
    // size becomes 3, and this loop calls the new one too.
    for (std::size_t i = 0; i < list->handlers.size(); ++i) {
        // A copy: the call may append to this very list and move its elements.
        const DvHandler handler = list->handlers[i];
        handler(sender, e);
    }
}

void DvNotificationCenter::PostNotification(DvName notificationName, DvSender sender, const DvPayload& e) {
    if (notificationName.IsEmpty()) {
        LogError("A notification name is required");
        return;
    }
    if (Find(notificationName) == nullptr) return;
    // Each list is looked up afresh: the handlers of the first may have changed the table.
    if (sender != nullptr) {
        if (HandlerList* own = FindList(notificationName, sender)) Walk(own, sender, e);
    }
    // The center is only the lookup key here; handlers receive the sender as posted, null
    // included.
    if (HandlerList* any = FindList(notificationName, this)) Walk(any, sender, e);
}

void DvNotificationCenter::PostNotification(std::string_view notificationName, DvSender sender, const DvPayload& e) {
    if (notificationName.empty()) {
        LogError("A notification name is required");
        return;
    }
    const DvName name = DvName::Find(notificationName);
    // A text that was never interned has no observers, so this ends without an error, unlike an
    // empty name.
    if (!name.IsEmpty()) PostNotification(name, sender, e);
}

void DvNotificationCenter::Clean() {
    // Testing before decrementing keeps the unsigned counter from wrapping: size 3 visits 2, 1, 0
    // and size 0 visits nothing.
    for (std::size_t id = table_.size(); id-- > 0;) {
        std::unique_ptr<NameEntry>& entry = table_[id];
        if (!entry) continue;
        if (entry->any != nullptr && entry->any->handlers.empty()) {
            HandlerList::Release(entry->any);
            entry->any = nullptr;
        }
        std::erase_if(entry->bySender, [](const auto& keyed) {
            if (!keyed.second->handlers.empty()) return false;
            // The map holds plain pointers, so erasing a pair would not release its list; that is
            // done here, just before the pair goes. A list still being walked survives on the
            // walk's reference.
            HandlerList::Release(keyed.second);
            return true;
        });
        if (entry->any == nullptr && entry->bySender.empty()) entry.reset();
    }
}

// True also for an entry whose lists have all emptied, until Clean removes it.
bool DvNotificationCenter::HasName(DvName notificationName) const {
    return Find(notificationName) != nullptr;
}

bool DvNotificationCenter::HasList(DvName notificationName, DvSender sender) const {
    return FindList(notificationName, Key(sender)) != nullptr;
}

std::size_t DvNotificationCenter::ObserverCount(DvName notificationName, DvSender sender) const {
    const HandlerList* list = FindList(notificationName, Key(sender));
    return list != nullptr ? list->handlers.size() : 0;
}

// watchedRuntimes_ stays as it is because the hooks remain installed; clearing it would put a
// second hook on a runtime at its next component registration. Attached logs stay too.
void DvNotificationCenter::Reset() {
    table_.clear();
    receiverCounts_.clear();
}

void DvNotificationCenter::AttachLog(engine::Log* log) {
    if (!log) return;
    // Detaching first keeps a log in the list once and moves it to the end: with A, B attached,
    // attaching A again gives B, A and GetLog answers A.
    DetachLog(log);
    logs_.push_back(log);
}

void DvNotificationCenter::DetachLog(engine::Log* log) noexcept { std::erase(logs_, log); }

void DvNotificationCenter::SetLog(engine::Log* log) {
    logs_.clear();
    if (log) logs_.push_back(log);
}

void DvNotificationCenter::LogError(std::string_view text) const {
    if (engine::Log* log = GetLog()) {
        log->Error(text);
    } else {
        std::fprintf(stderr, "[error] %.*s\n", static_cast<int>(text.size()), text.data());
    }
}

}  // namespace vexor
