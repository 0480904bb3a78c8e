#include "game/progress/save_data.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "engine/serialization/nrbf_reader.h"
#include "engine/serialization/nrbf_utf8.h"
#include "game/progress/save_data_members.h"

namespace vexor {

namespace {

namespace nrbf = engine::nrbf;
using namespace detail;

/// The bytes of a SaveData class record from its member count to its last member type (the library id follows), as
/// every writer of the format gives them: the 24 members in the record's order with their declared types.
const std::vector<std::uint8_t>& ClassLayout() {
    static const std::vector<std::uint8_t> layout = [] {
        std::vector<std::uint8_t> out = {static_cast<std::uint8_t>(std::size(kFields)), 0, 0, 0};
        for (const Field& field : kFields) {
            out.push_back(static_cast<std::uint8_t>(field.name.size()));  // every name is shorter than 128 bytes
            out.insert(out.end(), field.name.begin(), field.name.end());
        }
        std::vector<std::uint8_t> types;
        std::vector<std::uint8_t> infos;
        for (const Field& field : kFields) {
            const nrbf::MemberType type = std::visit(
                Overloaded{[](std::int32_t SaveData::*) { return kInt32; }, [](bool SaveData::*) { return kBoolean; },
                           [](std::string SaveData::*) { return kString; },
                           [](std::vector<std::int32_t> SaveData::*) { return kInt32Array; },
                           [](std::vector<bool> SaveData::*) { return kBooleanArray; },
                           [](std::vector<std::string> SaveData::*) { return kStringArray; }},
                field.pointer);
            types.push_back(static_cast<std::uint8_t>(type.binaryType));
            if (type.primitiveType != nrbf::PrimitiveType::None) {
                infos.push_back(static_cast<std::uint8_t>(type.primitiveType));
            }
        }
        out.insert(out.end(), types.begin(), types.end());
        out.insert(out.end(), infos.begin(), infos.end());
        return out;
    }();
    return layout;
}

constexpr std::uint8_t Record(nrbf::RecordType type) {
    return static_cast<std::uint8_t>(type);
}

/// Reads a record straight from the stream, without building a document, when the stream has the layout any
/// BinaryFormatter-compatible writer gives a SaveData: the header, libraries, the SaveData class record as root with
/// the 24 members in order and as declared, its strings inline, null or referring to earlier strings, its arrays
/// referenced from it and written after it as single-dimension records in any order, then MessageEnd. Every count,
/// length, id and record type is checked before use, as the general reader checks them, and texts must be UTF-8.
/// Answers false at the first thing it does not expect, whether the stream is broken or merely laid out another way;
/// the general reader then decides and words the error. So it never accepts a stream the general reader refuses, and
/// what it accepts decodes to the same record.
class DirectDecoder {
public:
    explicit DirectDecoder(std::span<const std::uint8_t> bytes)
        : base_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()) {}

    bool Decode(SaveDataView& view) {
        if (static_cast<std::size_t>(end_ - base_) >= kMaxStream) return false;
        std::int32_t rootId = 0;
        if (!Header(rootId) || !Class(rootId) || !Members(view) || !Arrays(view)) return false;
        std::uint8_t end = 0;
        if (!U8(end) || end != Record(nrbf::RecordType::MessageEnd)) return false;
        view.streamLength = static_cast<std::size_t>(p_ - base_);
        // The texts are all in now, so their storage no longer moves.
        view._kivetsID = std::span(view.texts).subspan(textRuns_[0].first, textRuns_[0].second);
        view._lastScanned = std::span(view.texts).subspan(textRuns_[1].first, textRuns_[1].second);
        return Lengths(view);
    }

private:
    /// What an object id stands for. `state`: an id not seen yet; an object read; for a string, the offset of its
    /// text + 1 (with its `length`); for an array still to come, kPending - the index of the member that refers to it.
    struct Slot {
        std::int32_t state;
        std::uint32_t length;
    };
    static constexpr std::int32_t kFree = 0;
    static constexpr std::int32_t kTaken = -1;
    static constexpr std::int32_t kPending = -2;
    /// Ids up to this many use the flat table; larger ones are left to the general reader.
    static constexpr std::int32_t kMaxId = 1 << 16;
    static constexpr std::size_t kMaxStream = std::size_t{1} << 30;
    static constexpr std::size_t kMaxLibraries = 8;

    std::size_t Left() const { return static_cast<std::size_t>(end_ - p_); }

    bool U8(std::uint8_t& out) {
        if (p_ == end_) return false;
        out = *p_++;
        return true;
    }

    bool I32(std::int32_t& out) {
        if (Left() < 4) return false;
        out = Int32Elements(p_, 1)[0];
        p_ += 4;
        return true;
    }

    /// The 7-bit length prefix at `p`, of at most five bytes and at most 2^31-1; 0 bytes used when it is not one.
    static std::size_t Length(const std::uint8_t* p, const std::uint8_t* end, std::uint32_t& length) {
        length = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            if (p + i == end) return 0;
            const std::uint8_t b = p[i];
            if (i == 4 && b > 0x07) return 0;
            length |= std::uint32_t{b & 0x7Fu} << (7 * i);
            if ((b & 0x80) == 0) return i + 1;
        }
        return 0;
    }

    /// A length-prefixed UTF-8 text.
    __attribute__((always_inline)) bool Text(std::string_view& out) {
        std::uint32_t length = 0;
        std::size_t prefix = 1;
        if (p_ != end_ && *p_ < 0x80) {
            length = *p_;  // the usual one-byte length
        } else {
            prefix = Length(p_, end_, length);
            if (prefix == 0) return false;
        }
        if (Left() - prefix < length) return false;
        const std::uint8_t* text = p_ + prefix;
        if (!nrbf::IsUtf8(text, length)) return false;
        out = std::string_view(reinterpret_cast<const char*>(text), length);
        p_ = text + length;
        return true;
    }

    /// The slot of object id `id`, or nullptr when the id is 0 or outside the flat table.
    __attribute__((always_inline)) Slot* SlotOf(std::int32_t id) {
        const auto index = static_cast<std::size_t>(id);
        if (index < cleared_ && id > 0) [[likely]]
            return &local_[index];
        return FarSlot(id);
    }

    /// The local slots not cleared yet (ids mostly count up from 1, so they are cleared as far as the ids go), and
    /// the slots past the local ones, for records with many objects.
    Slot* FarSlot(std::int32_t id) {
        if (id <= 0 || id >= kMaxId) return nullptr;
        if (static_cast<std::size_t>(id) < std::size(local_)) {
            const std::size_t end = std::min(std::size(local_), std::max<std::size_t>(id + 1, cleared_ + 64));
            std::fill(local_ + cleared_, local_ + end, Slot{kFree, 0});
            cleared_ = end;
            return &local_[id];
        }
        const std::size_t index = static_cast<std::size_t>(id) - std::size(local_);
        if (index >= far_.size()) far_.resize(std::max(index + 1, far_.size() * 2), Slot{kFree, 0});
        return &far_[index];
    }

    /// A new object's id, which no object before it has.
    __attribute__((always_inline)) Slot* NewId() {
        std::int32_t id = 0;
        if (!I32(id)) return nullptr;
        Slot* slot = SlotOf(id);
        return slot != nullptr && slot->state == kFree ? slot : nullptr;
    }

    /// A BinaryObjectString record after its type byte.
    bool NewString(std::string_view& text) {
        Slot* slot = NewId();
        if (slot == nullptr || !Text(text)) return false;
        slot->state = static_cast<std::int32_t>(reinterpret_cast<const std::uint8_t*>(text.data()) - base_) + 1;
        slot->length = static_cast<std::uint32_t>(text.size());
        return true;
    }

    /// A MemberReference record after its type byte, to a string read earlier.
    bool EarlierString(std::string_view& text) {
        std::int32_t id = 0;
        if (!I32(id)) return false;
        const Slot* slot = SlotOf(id);
        if (slot == nullptr || slot->state <= 0) return false;
        text = std::string_view(reinterpret_cast<const char*>(base_) + (slot->state - 1), slot->length);
        return true;
    }

    bool Header(std::int32_t& rootId) {
        std::uint8_t type = 0;
        std::int32_t headerId = 0, major = 0, minor = 0;
        return U8(type) && type == Record(nrbf::RecordType::SerializedStreamHeader) && I32(rootId) && I32(headerId) &&
               I32(major) && I32(minor) && major == 1 && minor == 0;
    }

    /// The libraries before the class record, then the class record up to its member values.
    bool Class(std::int32_t rootId) {
        std::int32_t libraries[kMaxLibraries];
        std::size_t libraryCount = 0;
        std::uint8_t type = 0;
        for (;;) {
            if (!U8(type)) return false;
            if (type != Record(nrbf::RecordType::BinaryLibrary)) break;
            std::int32_t id = 0;
            std::string_view name;
            if (libraryCount == kMaxLibraries || !I32(id) || !Text(name)) return false;
            if (std::find(libraries, libraries + libraryCount, id) != libraries + libraryCount) return false;
            libraries[libraryCount++] = id;
        }
        if (type != Record(nrbf::RecordType::ClassWithMembersAndTypes)) return false;
        std::int32_t id = 0;
        if (!I32(id) || id != rootId) return false;
        Slot* slot = SlotOf(id);
        if (slot == nullptr) return false;
        slot->state = kTaken;
        static constexpr std::uint8_t kName[] = {8, 'S', 'a', 'v', 'e', 'D', 'a', 't', 'a'};
        const std::vector<std::uint8_t>& layout = ClassLayout();
        if (Left() < sizeof kName + layout.size() || std::memcmp(p_, kName, sizeof kName) != 0 ||
            std::memcmp(p_ + sizeof kName, layout.data(), layout.size()) != 0) {
            return false;
        }
        p_ += sizeof kName + layout.size();
        std::int32_t library = 0;
        if (!I32(library)) return false;
        return std::find(libraries, libraries + libraryCount, library) != libraries + libraryCount;
    }

    /// A string member's value record.
    bool StringMember(std::string_view& out) {
        std::uint8_t type = 0;
        if (!U8(type)) return false;
        out = {};
        if (type == Record(nrbf::RecordType::BinaryObjectString)) return NewString(out);
        if (type == Record(nrbf::RecordType::MemberReference)) return EarlierString(out);
        return type == Record(nrbf::RecordType::ObjectNull);
    }

    bool Members(SaveDataView& view) {
        for (std::size_t i = 0; i < std::size(kFields); ++i) {
            const bool ok = std::visit(Overloaded{
                                           [&](std::int32_t SaveDataView::*p) { return I32(view.*p); },
                                           [&](bool SaveDataView::*p) {
                                               std::uint8_t b = 0;
                                               if (!U8(b)) return false;
                                               view.*p = b != 0;
                                               return true;
                                           },
                                           [&](std::string_view SaveDataView::*p) { return StringMember(view.*p); },
                                           [&](auto) {
                                               // An array: a reference to its record, which comes after the class
                                               // record.
                                               std::uint8_t type = 0;
                                               if (!U8(type) || type != Record(nrbf::RecordType::MemberReference))
                                                   return false;
                                               Slot* slot = NewId();
                                               if (slot == nullptr) return false;
                                               slot->state = kPending - static_cast<std::int32_t>(i);
                                               ++arraysLeft_;
                                               return true;
                                           },
                                       },
                                       kFields[i].view);
            if (!ok) return false;
        }
        return true;
    }

    /// The array records the class refers to, in any order.
    bool Arrays(SaveDataView& view) {
        while (arraysLeft_ > 0) {
            std::uint8_t type = 0;
            std::int32_t id = 0;
            std::int32_t count = 0;
            if (!U8(type) || !I32(id)) return false;
            Slot* slot = SlotOf(id);
            if (slot == nullptr || slot->state > kPending) return false;
            const auto field = static_cast<std::size_t>(kPending - slot->state);
            slot->state = kTaken;
            --arraysLeft_;
            if (!I32(count) || count < 0) return false;
            const auto size = static_cast<std::size_t>(count);
            const bool ok = std::visit(Overloaded{
                                           [&](Int32Elements SaveDataView::*p) {
                                               return type == Record(nrbf::RecordType::ArraySinglePrimitive) &&
                                                      Primitives<nrbf::PrimitiveType::Int32, 4>(view.*p, size);
                                           },
                                           [&](BooleanElements SaveDataView::*p) {
                                               return type == Record(nrbf::RecordType::ArraySinglePrimitive) &&
                                                      Primitives<nrbf::PrimitiveType::Boolean, 1>(view.*p, size);
                                           },
                                           [&](std::span<const std::string_view> SaveDataView::*p) {
                                               return type == Record(nrbf::RecordType::ArraySingleString) &&
                                                      Texts(view, p == &SaveDataView::_kivetsID ? 0 : 1, size);
                                           },
                                           [](auto) { return false; },
                                       },
                                       kFields[field].view);
            if (!ok) return false;
        }
        return true;
    }

    /// The elements of a primitive array of `Type`, `Size` bytes each.
    template <nrbf::PrimitiveType Type, std::size_t Size, class Elements>
    bool Primitives(Elements& out, std::size_t count) {
        std::uint8_t element = 0;
        if (!U8(element) || element != static_cast<std::uint8_t>(Type)) return false;
        constexpr std::size_t size = Size;
        if (Left() / size < count) return false;
        out = Elements(p_, count);
        p_ += count * size;
        return true;
    }

    /// The elements of string array `run` (0 or 1), as a run of `view.texts`.
    bool Texts(SaveDataView& view, std::size_t run, std::size_t count) {
        // Every element takes at least one byte, but for the null runs, which the general reader also bounds.
        if (count > Left()) return false;
        std::vector<std::string_view>& texts = view.texts;
        if (texts.capacity() == 0) texts.reserve(2 * count);  // the other string array is usually as long
        const std::size_t first = texts.size();
        textRuns_[run] = {first, count};
        texts.resize(first + count);  // empty texts, which the null records leave in place
        std::string_view* out = texts.data() + first;
        for (std::size_t i = 0; i < count;) {
            std::uint8_t type = 0;
            if (!U8(type)) return false;
            std::size_t nulls = 0;
            switch (static_cast<nrbf::RecordType>(type)) {
                case nrbf::RecordType::BinaryObjectString:
                    if (!NewString(out[i++])) return false;
                    continue;
                case nrbf::RecordType::MemberReference:
                    if (!EarlierString(out[i++])) return false;
                    continue;
                case nrbf::RecordType::ObjectNull:
                    ++i;
                    continue;
                case nrbf::RecordType::ObjectNullMultiple256: {
                    std::uint8_t n = 0;
                    if (!U8(n)) return false;
                    nulls = n;
                    break;
                }
                case nrbf::RecordType::ObjectNullMultiple: {
                    std::int32_t n = 0;
                    if (!I32(n) || n < 0) return false;
                    nulls = static_cast<std::size_t>(n);
                    break;
                }
                default:
                    return false;
            }
            if (nulls == 0 || nulls > count - i || nulls > impliedNullsLeft_) return false;
            impliedNullsLeft_ -= nulls;
            i += nulls;
        }
        return true;
    }

    /// The per-character arrays as long as `_kivetsID`, the per-map arrays one element per map slot.
    static bool Lengths(const SaveDataView& view) {
        for (const Field& field : kFields) {
            const std::size_t count =
                std::visit(Overloaded{[&](std::int32_t SaveDataView::*) -> std::size_t { return 1; },
                                      [&](bool SaveDataView::*) -> std::size_t { return 1; },
                                      [&](std::string_view SaveDataView::*) -> std::size_t { return 1; },
                                      [&](auto p) -> std::size_t { return (view.*p).size(); }},
                           field.view);
            if (field.group == Group::PerCharacter && count != view._kivetsID.size()) return false;
            if (field.group == Group::PerMap && count != SaveData::kMapSlots) return false;
        }
        return true;
    }

    const std::uint8_t* base_;
    const std::uint8_t* p_;
    const std::uint8_t* end_;
    /// Object id -> slot: ids below 512 here, which covers the records the game writes without a heap allocation.
    Slot local_[512];
    /// local_[0..cleared_) hold slots; the rest is not written yet.
    std::size_t cleared_ = 0;
    std::vector<Slot> far_;
    std::size_t arraysLeft_ = 0;
    std::size_t impliedNullsLeft_ = nrbf::ReadLimits{}.maxImpliedNulls;
    /// Where each string array's elements start in the view's texts, and how many there are.
    std::pair<std::size_t, std::size_t> textRuns_[2] = {};
};

/// Copies a view's member into a record's.
void CopyMember(std::int32_t from, std::int32_t& to) {
    to = from;
}
void CopyMember(bool from, bool& to) {
    to = from;
}
void CopyMember(std::string_view from, std::string& to) {
    to.assign(from);
}
void CopyMember(const Int32Elements& from, std::vector<std::int32_t>& to) {
    from.CopyTo(to);
}
void CopyMember(const BooleanElements& from, std::vector<bool>& to) {
    from.CopyTo(to);
}
void CopyMember(std::span<const std::string_view> from, std::vector<std::string>& to) {
    to.assign(from.begin(), from.end());
}

template <std::size_t... I>
void CopyMembers(const SaveDataView& view, SaveData& data, std::index_sequence<I...>) {
    for (const Field& field : kFields) {
        // The two pointers hold the same alternative (SameMembers), so one index picks both.
        ((field.view.index() == I ? CopyMember(view.*std::get<I>(field.view), data.*std::get<I>(field.pointer))
                                  : void()),
         ...);
    }
}

}  // namespace

void Int32Elements::CopyTo(std::vector<std::int32_t>& out) const {
    out.resize(count_);
    if constexpr (std::endian::native == std::endian::little) {
        if (count_ != 0) std::memcpy(out.data(), bytes_, count_ * sizeof(std::int32_t));
    } else {
        for (std::size_t i = 0; i < count_; ++i)
            out[i] = (*this)[i];
    }
}

void BooleanElements::CopyTo(std::vector<bool>& out) const {
    out.assign(count_, false);
    for (std::size_t i = 0; i < count_; ++i) {
        if (bytes_[i] != 0) out[i] = true;
    }
}

SaveData SaveDataView::ToSaveData() const {
    SaveData data;
    CopyMembers(*this, data, std::make_index_sequence<std::variant_size_v<ViewPointer>>{});
    return data;
}

std::optional<SaveDataView> DecodeSaveDataDirect(std::span<const std::uint8_t> bytes) {
    std::optional<SaveDataView> view(std::in_place);
    if (!DirectDecoder(bytes).Decode(*view)) view.reset();
    return view;
}

}  // namespace vexor
