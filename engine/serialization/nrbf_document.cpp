/*
 * Covers the lookup side of the document model: decoding primitives, reading array elements from
 * either storage form, and finding an entry by object id. Entries stay in the order they were
 * appended, while a separate index maps ids to positions, either as a direct table or as a sorted
 * list. Add extends whichever index is active; RebuildIndex chooses between the two from the ids
 * present. Code that fills the entries directly has to run RebuildIndex before Find or IndexOf can
 * see them.
 */
#include "engine/serialization/nrbf_document.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <stdexcept>

namespace engine::nrbf {

// The variant's index selects the table entry, so kTypes must follow the order of Primitive's
// alternatives.
PrimitiveType TypeOf(const Primitive& value) {
    static constexpr PrimitiveType kTypes[] = {
        PrimitiveType::Boolean, PrimitiveType::Byte,     PrimitiveType::SByte,    PrimitiveType::Int16,
        PrimitiveType::UInt16,  PrimitiveType::Int32,    PrimitiveType::UInt32,   PrimitiveType::Int64,
        PrimitiveType::UInt64,  PrimitiveType::Single,   PrimitiveType::Double,   PrimitiveType::Char,
        PrimitiveType::Decimal, PrimitiveType::DateTime, PrimitiveType::TimeSpan,
    };
    // Catches an alternative added without a table entry, but not two entries in the wrong order.
    static_assert(std::size(kTypes) == std::variant_size_v<Primitive>);
    return kTypes[value.index()];
}

// Shifts the bytes together one at a time, so the host's byte order does not matter. For Int16 the
// bytes FE FF give raw 0xFFFE, which the cast turns into -2.
Primitive DecodeFixed(PrimitiveType type, const std::uint8_t* bytes) {
    std::uint64_t raw = 0;
    const std::size_t size = FixedSize(type);
    for (std::size_t i = 0; i < size; ++i)
        raw |= std::uint64_t{bytes[i]} << (8 * i);
    switch (type) {
        case PrimitiveType::Boolean:
            return raw != 0;
        case PrimitiveType::Byte:
            return static_cast<std::uint8_t>(raw);
        case PrimitiveType::SByte:
            return static_cast<std::int8_t>(raw);
        case PrimitiveType::Int16:
            return static_cast<std::int16_t>(raw);
        case PrimitiveType::UInt16:
            return static_cast<std::uint16_t>(raw);
        case PrimitiveType::Int32:
            return static_cast<std::int32_t>(static_cast<std::uint32_t>(raw));
        case PrimitiveType::UInt32:
            return static_cast<std::uint32_t>(raw);
        case PrimitiveType::Int64:
            return static_cast<std::int64_t>(raw);
        case PrimitiveType::UInt64:
            return raw;
        case PrimitiveType::Single:
            return std::bit_cast<float>(static_cast<std::uint32_t>(raw));
        case PrimitiveType::Double:
            return std::bit_cast<double>(raw);
        case PrimitiveType::TimeSpan:
            return TimeSpan{static_cast<std::int64_t>(raw)};
        case PrimitiveType::DateTime:
            return DateTime{raw};
        // Char and Decimal have no case above and end here.
        default:
            throw std::invalid_argument("nrbf: primitive type without a fixed size");
    }
}

// Filled `elements` take precedence over `packed`. Otherwise 12 packed bytes of a 4-byte type
// count as 3 elements.
std::size_t ArrayObject::Size() const {
    if (!elements.empty() || packed.empty()) return elements.size();
    const std::size_t size = FixedSize(elementType.primitiveType);
    return size == 0 ? 0 : packed.size() / size;
}

// Both storage forms throw std::out_of_range for a bad index: vector::at does it for `elements`,
// the explicit check for `packed`.
Value ArrayObject::At(std::size_t index) const {
    if (!elements.empty() || packed.empty()) return elements.at(index);
    const std::size_t size = FixedSize(elementType.primitiveType);
    if (size == 0 || index >= packed.size() / size) throw std::out_of_range("nrbf array element");
    return DecodeFixed(elementType.primitiveType, reinterpret_cast<const std::uint8_t*>(packed.data()) + index * size);
}

const Member* ClassObject::Find(std::string_view name) const {
    for (const Member& member : members) {
        if (member.name == name) return &member;
    }
    return nullptr;
}

const Member* ClassObject::Find(std::string_view name, std::size_t hint) const {
    // A wrong or too large hint only costs this test. If a name occurs twice, the hint can select
    // the later member where the plain search returns the first.
    if (hint < members.size() && members[hint].name == name) return &members[hint];
    return Find(name);
}

// With maxId_ at 0 in an empty document, the first object gets id 1.
std::int32_t Document::Add(Object object) {
    if (maxId_ == std::numeric_limits<std::int32_t>::max())
        throw std::length_error("nrbf document: object ids exhausted");
    const std::int32_t id = maxId_ + 1;
    const auto position = static_cast<std::uint32_t>(entries_.size());
    entries_.push_back(Entry{id, 0, std::move(object)});
    maxId_ = id;
    if (useDense_) {
        dense_.resize(static_cast<std::size_t>(id) + 1, 0);
        // For that first object, slot 1 receives 1 (position 0 plus 1) and slot 0 stays 0, meaning
        // no object.
        dense_[static_cast<std::size_t>(id)] = position + 1;
    } else {
        sparse_.emplace_back(id, position);  // larger than every id so far: the list stays sorted
    }
    return id;
}

const Object* Document::Find(std::int32_t id) const {
    const std::ptrdiff_t index = IndexOf(id);
    return index < 0 ? nullptr : &entries_[static_cast<std::size_t>(index)].object;
}

std::ptrdiff_t Document::IndexOf(std::int32_t id) const {
    if (useDense_) {
        if (id < 0 || static_cast<std::size_t>(id) >= dense_.size()) return -1;
        // An unused slot holds 0 and so comes out as -1.
        return static_cast<std::ptrdiff_t>(dense_[static_cast<std::size_t>(id)]) - 1;
    }
    auto it =
        std::lower_bound(sparse_.begin(), sparse_.end(), id,
                         [](const std::pair<std::int32_t, std::uint32_t>& e, std::int32_t v) { return e.first < v; });
    if (it == sparse_.end() || it->first != id) return -1;
    return static_cast<std::ptrdiff_t>(it->second);
}

std::ptrdiff_t Document::RebuildIndex() {
    dense_.clear();
    sparse_.clear();
    // Starting both at 0 leaves maxId_ at 0 when all ids are negative, so the next Add still hands
    // out 1.
    std::int64_t lowest = 0;
    std::int64_t highest = 0;
    for (const Entry& entry : entries_) {
        lowest = std::min<std::int64_t>(lowest, entry.id);
        highest = std::max<std::int64_t>(highest, entry.id);
    }
    maxId_ = static_cast<std::int32_t>(highest);
    const auto count = static_cast<std::int64_t>(entries_.size());
    // Ties the table's size to the number of entries rather than to the largest id. Ten entries
    // allow ids up to 1063; a higher id, or a single negative one, selects the sorted list.
    useDense_ = lowest >= 0 && highest < 4 * count + 1024;
    if (useDense_) {
        dense_.assign(static_cast<std::size_t>(highest) + 1, 0);
        for (std::size_t i = 0; i < entries_.size(); ++i) {
            std::uint32_t& slot = dense_[static_cast<std::size_t>(entries_[i].id)];
            // An earlier entry already took this slot, so entry i is the repeat. The index is left
            // incomplete.
            if (slot != 0) return static_cast<std::ptrdiff_t>(i);
            slot = static_cast<std::uint32_t>(i) + 1;
        }
        return -1;
    }
    sparse_.reserve(entries_.size());
    for (std::size_t i = 0; i < entries_.size(); ++i)
        sparse_.emplace_back(entries_[i].id, static_cast<std::uint32_t>(i));
    // Stability keeps entries with equal ids in entry order, so the second of a pair is the later
    // one.
    std::stable_sort(sparse_.begin(), sparse_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 1; i < sparse_.size(); ++i) {
        if (sparse_[i].first == sparse_[i - 1].first) return static_cast<std::ptrdiff_t>(sparse_[i].second);
    }
    return -1;
}

}  // namespace engine::nrbf
