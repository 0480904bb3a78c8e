#pragma once

#include <algorithm>
#include <functional>
#include <utility>
#include <vector>

namespace vexor {

/// A class-wide event: listeners are added with an owner key and removed by it (components add themselves when
/// enabled and remove themselves when disabled, so no listener outlives its component). Raising calls a copy of
/// the list, so a listener may add or remove listeners while it runs.
template <class... Args>
class ClassEvent {
public:
    using Listener = std::function<void(Args...)>;

    void Add(const void* owner, Listener listener) { listeners_.emplace_back(owner, std::move(listener)); }
    void Remove(const void* owner) {
        std::erase_if(listeners_, [owner](const auto& entry) { return entry.first == owner; });
    }
    void Raise(Args... args) const {
        const auto copy = listeners_;
        for (const auto& [owner, listener] : copy)
            if (Contains(owner)) listener(args...);
    }
    std::size_t size() const { return listeners_.size(); }

private:
    bool Contains(const void* owner) const {
        return std::any_of(listeners_.begin(), listeners_.end(), [owner](const auto& e) { return e.first == owner; });
    }
    std::vector<std::pair<const void*, Listener>> listeners_;
};

}  // namespace vexor
