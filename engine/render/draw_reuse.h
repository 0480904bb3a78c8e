#pragma once

// Private to engine/render: filling the snapshot's lists frame after frame without allocating.

#include <algorithm>
#include <cstddef>
#include <vector>

namespace engine::draw_reuse {

/// Fills `list` item by item, handing out the items (with their strings' storage) left from the last frame
/// before it grows. Every field of an item handed out must be set. `Finish` drops what this frame did not use.
template <class T>
class Refill {
public:
    explicit Refill(std::vector<T>& list) : list_(list) {}
    T& Next() {
        if (used_ == list_.size()) list_.emplace_back();
        return list_[used_++];
    }
    /// Takes back the item the last `Next` handed out.
    void Undo() { --used_; }
    void Finish() { list_.resize(used_); }

private:
    std::vector<T>& list_;
    std::size_t used_ = 0;
};

/// A stable sort by `key` that needs no buffer (std::stable_sort allocates one): each item out of place is moved
/// behind the last earlier item with a key not greater. Cheap for the nearly sorted lists drawing has.
template <class T, class Key>
void StableSortInPlace(std::vector<T>& list, Key key) {
    for (std::size_t i = 1; i < list.size(); ++i) {
        const auto k = key(list[i]);
        if (!(k < key(list[i - 1]))) continue;
        const auto begin = list.begin();
        const auto at = std::upper_bound(begin, begin + static_cast<std::ptrdiff_t>(i), k,
                                         [&key](const auto& value, const T& item) { return value < key(item); });
        std::rotate(at, begin + static_cast<std::ptrdiff_t>(i), begin + static_cast<std::ptrdiff_t>(i) + 1);
    }
}

}  // namespace engine::draw_reuse
