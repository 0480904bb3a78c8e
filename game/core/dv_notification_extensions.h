#pragma once

#include <concepts>
#include <string_view>

#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_notification_center.h"
#include "game/core/dv_payload.h"

namespace vexor {

/// A notification name, or text that is interned (or looked up) as one.
template <class Name>
concept DvNameOrText = std::same_as<Name, DvName> || std::convertible_to<const Name&, std::string_view>;

/// Short forms for components, all forwarding to the shared center: `PostNotification(this, name, e)` posts with
/// the component itself as sender. The three-argument `AddObserver`/`RemoveObserver` ignore `obj` and observe any
/// sender. Also reachable as `vexor::PostNotification`.
inline namespace DvNotificationExtensions {

template <DvNameOrText Name>
void PostNotification(const void* obj, const Name& notificationName, const DvPayload& e = {}) {
    DvNotificationCenter::instance().PostNotification(notificationName, obj, e);
}

template <DvNameOrText Name>
void AddObserver(const void* /*obj*/, const DvHandler& handler, const Name& notificationName,
                 DvSender sender = nullptr) {
    DvNotificationCenter::instance().AddObserver(handler, notificationName, sender);
}

template <DvNameOrText Name>
void RemoveObserver(const void* /*obj*/, const DvHandler& handler, const Name& notificationName,
                    DvSender sender = nullptr) {
    DvNotificationCenter::instance().RemoveObserver(handler, notificationName, sender);
}

}  // namespace DvNotificationExtensions
}  // namespace vexor
