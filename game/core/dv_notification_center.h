#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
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

    /// Where error lines go; null sends them to stderr. The log must outlive its attachment: detach it (null)
    /// before destroying it.
    void SetLog(engine::Log* log) noexcept { log_ = log; }
    engine::Log* GetLog() const noexcept { return log_; }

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

    /// Indexed by name id; null where a name has no entry.
    std::vector<std::unique_ptr<NameEntry>> table_;
    engine::Log* log_ = nullptr;
};

}  // namespace vexor
