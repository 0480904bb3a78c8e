#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_payload.h"

namespace engine {
class Log;
}

namespace vexor {

/// The game's publish/subscribe bus: components post named notifications with a sender and one payload, and every
/// handler registered for that name (for that sender, or for any sender) is called at once, in the posting call.
///
/// Registrations are kept per name and per sender key, the key being the sender given at registration or, for
/// "any sender", the center itself. A handler list holds each handler once, in registration order.
///
/// Posting walks the sender's own list, then the any-sender list, calling handlers by position and reading the
/// list's length afresh before each call. While a list is being walked it is marked as invoking; an add or remove
/// on an invoking list replaces it in the table by a copy and changes the copy, so a handler added during a post is
/// not called by that post and one removed during a post is still called by it. The mark is a flag, not a count:
/// a nested post of the same list clears it when it ends, and from then on the rest of the outer walk sees changes
/// made directly to the list. A list stays alive while any walk holds it, even after it left the table.
///
/// A handler whose receiver is an engine component is forgotten when that component is destroyed, wherever it
/// was registered: a post can never reach a destroyed receiver (a warning names the component that did not
/// remove its observers).
///
/// One instance, created on first use and never destroyed; main thread only, re-entrant (handlers may post,
/// register and unregister). Errors of use go to the development log and never to the player.
class DvNotificationCenter {
public:
    static DvNotificationCenter& instance();

    DvNotificationCenter(const DvNotificationCenter&) = delete;
    DvNotificationCenter& operator=(const DvNotificationCenter&) = delete;

    /// Registers `handler` for posts of `notificationName` by `sender`, or by anyone when `sender` is null.
    void AddObserver(const DvHandler& handler, DvName notificationName, DvSender sender = nullptr);
    void AddObserver(const DvHandler& handler, std::string_view notificationName, DvSender sender = nullptr);

    /// Removes that registration; removing one that does not exist does nothing.
    void RemoveObserver(const DvHandler& handler, DvName notificationName, DvSender sender = nullptr);
    void RemoveObserver(const DvHandler& handler, std::string_view notificationName, DvSender sender = nullptr);

    /// Calls the handlers registered for `sender`, then those registered for any sender, with (`sender`, `e`).
    /// Returns after every handler has run.
    void PostNotification(DvName notificationName, DvSender sender = nullptr, const DvPayload& e = {});
    void PostNotification(std::string_view notificationName, DvSender sender = nullptr, const DvPayload& e = {});

    /// Drops empty handler lists and names left without registrations.
    void Clean();

    /// Removes every registration whose receiver is `receiver`; answers how many went.
    std::size_t RemoveObserversOf(const void* receiver);

    /// Where error lines go: the log attached last that is still attached; none sends them to stderr. Each
    /// runtime attaches its own log and detaches it before it goes, so the logs of other runtimes stay.
    void AttachLog(engine::Log* log);
    void DetachLog(engine::Log* log) noexcept;
    /// Replaces every attachment by `log` (none when null).
    void SetLog(engine::Log* log);
    engine::Log* GetLog() const noexcept { return logs_.empty() ? nullptr : logs_.back(); }

    /// Inspection, for tests and debug panels. `sender` null stands for any sender.
    bool HasName(DvName notificationName) const;
    bool HasList(DvName notificationName, DvSender sender) const;
    std::size_t ObserverCount(DvName notificationName, DvSender sender) const;

    /// Test-only: drops every registration, as if no observer had ever registered. Lists being walked finish
    /// their walk.
    void Reset();

private:
    struct HandlerList;
    struct NameEntry;
    class ListHold;

    DvNotificationCenter();
    ~DvNotificationCenter();

    DvSender Key(DvSender sender) const noexcept { return sender != nullptr ? sender : this; }
    NameEntry* Find(DvName notificationName) const noexcept;
    HandlerList* FindList(DvName notificationName, DvSender key) const noexcept;
    /// Logs and answers true when a removal cannot go ahead (null handler, empty name).
    bool RejectRemoval(const DvHandler& handler, std::string_view notificationName) const;
    void RemoveRegistered(const DvHandler& handler, DvName notificationName, DvSender sender);
    static void Walk(HandlerList* list, DvSender sender, const DvPayload& e);
    void LogError(std::string_view text) const;
    void Forget(const DvHandler& handler);
    void WatchDestruction(const engine::Component& component);

    /// Indexed by name id; null where a name has no entry.
    std::vector<std::unique_ptr<NameEntry>> table_;
    std::vector<engine::Log*> logs_;
    /// Registrations per receiver, so forgetting a receiver that has none costs nothing.
    std::unordered_map<const void*, std::uint32_t> receiverCounts_;
    /// Runtimes (by serial) that tell the bus of each destroyed component.
    std::unordered_set<std::uint64_t> watchedRuntimes_;
};

}  // namespace vexor
