#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <utility>

namespace engine {

/// A list of listeners that a UI control calls in the order they were added, each known by the id that
/// `AddListener` answers.
///
/// Listeners may add and remove listeners (themselves included) while the event runs: one added during a call is
/// not called by it, one removed before its turn is skipped, and a listener that removes itself finishes normally.
/// The event may be raised again from inside a listener. An exception thrown by a listener leaves the event usable.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;

    UIEvent() = default;
    UIEvent(const UIEvent&) = delete;
    UIEvent& operator=(const UIEvent&) = delete;

    /// Answers the listener's id (never 0). An empty function is refused with id 0.
    int AddListener(Listener listener) {
        if (!listener) return 0;
        const int id = nextId_++;
        entries_.push_back({id, std::move(listener), false});
        return id;
    }
    /// Answers whether a listener with that id was there.
    bool RemoveListener(int id) {
        for (auto& e : entries_)
            if (e.id == id && !e.removed) {
                e.removed = true;
                Compact();
                return true;
            }
        return false;
    }
    void RemoveAllListeners() {
        for (auto& e : entries_)
            e.removed = true;
        Compact();
    }
    std::size_t ListenerCount() const {
        std::size_t n = 0;
        for (const auto& e : entries_)
            n += e.removed ? 0 : 1;
        return n;
    }

    void Invoke(Args... args) {
        // Entries live in a deque, so listeners added meanwhile never move the one running; removed entries are
        // only erased once no call is running.
        const std::size_t count = entries_.size();
        ++depth_;
        struct Guard {
            UIEvent& event;
            ~Guard() {
                --event.depth_;
                event.Compact();
            }
        } guard{*this};
        for (std::size_t i = 0; i < count && i < entries_.size(); ++i)
            if (!entries_[i].removed) entries_[i].listener(args...);
    }

private:
    struct Entry {
        int id;
        Listener listener;
        bool removed;
    };

    void Compact() {
        if (depth_ == 0) std::erase_if(entries_, [](const Entry& e) { return e.removed; });
    }

    std::deque<Entry> entries_;
    int nextId_ = 1;
    int depth_ = 0;
};

}  // namespace engine
