#pragma once

#include <initializer_list>
#include <utility>

#include "game/core/dv_handler.h"
#include "game/core/dv_name.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

/// Registers (`on`) or removes each handler for its notification, from any sender: a component lists its
/// observers once and calls this from OnEnable and OnDisable.
inline void ObserveAll(bool on, std::initializer_list<std::pair<DvHandler, DvName>> observers) {
    auto& bus = DvNotificationCenter::instance();
    for (const auto& [handler, name] : observers) {
        if (on)
            bus.AddObserver(handler, name);
        else
            bus.RemoveObserver(handler, name);
    }
}

}  // namespace vexor
