#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "engine/serialization/nrbf_types.h"

/// The document model of an MS-NRBF stream: every object of the stream (class instances, strings, arrays) under its
/// object id, and the root id. Member values and array elements hold primitives inline and name other objects by id,
/// whether the stream wrote them inline, as a MemberReference, before or after the referring record.
namespace engine::nrbf {

struct Char {
    char32_t code = 0;
    bool operator==(const Char&) const = default;
};
/// A Decimal as the stream carries it: its invariant-culture text.
struct Decimal {
    std::string_view text;
    bool operator==(const Decimal&) const = default;
};
/// A DateTime as the stream carries it: ticks in the low 62 bits, the kind in the top two.
struct DateTime {
    std::uint64_t raw = 0;
    bool operator==(const DateTime&) const = default;
};
struct TimeSpan {
    std::int64_t ticks = 0;
    bool operator==(const TimeSpan&) const = default;
};

using Primitive =
    std::variant<bool, std::uint8_t, std::int8_t, std::int16_t, std::uint16_t, std::int32_t, std::uint32_t,
                 std::int64_t, std::uint64_t, float, double, Char, Decimal, DateTime, TimeSpan>;

PrimitiveType TypeOf(const Primitive& value);
/// The value of a fixed-size primitive type from its little-endian encoding of FixedSize(type) bytes at `bytes`.
/// `type` must have a fixed size.
Primitive DecodeFixed(PrimitiveType type, const std::uint8_t* bytes);

struct Null {
    bool operator==(const Null&) const = default;
};
/// Another object of the document, by object id.
struct Reference {
    std::int32_t id = 0;
    bool operator==(const Reference&) const = default;
};

using Value = std::variant<Null, Primitive, Reference>;

/// A member's or an array element's declared type: the binary type and its additional information.
struct MemberType {
    BinaryType binaryType = BinaryType::Object;
    /// For Primitive and PrimitiveArray.
    PrimitiveType primitiveType = PrimitiveType::None;
    /// For SystemClass and Class.
    std::string_view className;
    /// For Class: the library's id as read, and its name (the writer goes by the name).
    std::int32_t libraryId = 0;
    std::string_view libraryName;

    /// A type that needs no class name: Primitive or PrimitiveArray with `primitive`, or String, Object, ...
    static constexpr MemberType Of(BinaryType binary, PrimitiveType primitive = PrimitiveType::None) {
        MemberType type;
        type.binaryType = binary;
        type.primitiveType = primitive;
        return type;
    }

    bool operator==(const MemberType&) const = default;
};

struct Member {
    std::string_view name;
    MemberType type;
    Value value;
};

struct ClassObject {
    std::string_view name;
    /// Empty for a system class.
    std::string_view libraryName;
    std::int32_t libraryId = 0;
    bool system = false;
    /// False for ClassWithMembers and SystemClassWithMembers, whose member types are implied: their members' types
    /// are then Object and the values come as records.
    bool hasMemberTypes = true;
    std::vector<Member> members;

    /// The first member named `name`, or nullptr.
    const Member* Find(std::string_view name) const;
    /// Like Find, trying position `hint` first: members usually come in the order the caller expects.
    const Member* Find(std::string_view name, std::size_t hint) const;
};

struct StringObject {
    std::string_view value;
};

struct ArrayObject {
    /// Primitive (with its primitive type), String or Object for the single-dimension array records; a BinaryArray's
    /// own element type otherwise.
    MemberType elementType;
    BinaryArrayType shape = BinaryArrayType::Single;
    /// One length per dimension. Empty for a single dimension of Size() elements with lower bound 0.
    std::vector<std::int32_t> lengths;
    /// One lower bound per dimension, for the offset shapes; empty means all zero.
    std::vector<std::int32_t> lowerBounds;
    /// All elements, row-major for rectangular arrays; empty when `packed` holds them.
    std::vector<Value> elements;
    /// For an array of a fixed-size primitive type (every one but Char and Decimal): the elements as the stream
    /// encodes them, FixedSize() bytes each, little-endian. The reader fills this instead of `elements`; a document
    /// built by hand may use either.
    std::string_view packed;

    std::size_t Rank() const { return lengths.empty() ? 1 : lengths.size(); }
    /// Number of elements, packed or not.
    std::size_t Size() const;
    /// Element `index` (< Size()), decoded when packed.
    Value At(std::size_t index) const;
    /// Copies the elements into `out` when every one is a primitive of type T (std::int32_t for Int32, bool for
    /// Boolean, ...); answers false, leaving `out` unspecified, otherwise.
    template <class T>
    bool CopyTo(std::vector<T>& out) const;
};

using Object = std::variant<ClassObject, StringObject, ArrayObject>;

struct Entry {
    std::int32_t id = 0;
    /// Where the object's record starts in the stream it was read from; 0 for an object added by hand.
    std::size_t offset = 0;
    Object object;
};

/// A whole stream's objects. Names, texts and packed elements are views: into the copy of the stream the document
/// keeps when it was read, or, for a document a caller builds, into storage that caller keeps alive for the document's
/// life. Move-only, because the views may point into storage it owns.
class Document {
public:
    Document() = default;
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    /// Adds an object under the next free id (one past the largest so far) and returns that id.
    std::int32_t Add(Object object);
    void SetRoot(std::int32_t id) { rootId_ = id; }

    std::int32_t RootId() const { return rootId_; }
    const Object* Root() const { return Find(rootId_); }
    Object* Root() { return Find(rootId_); }
    /// The object under `id`, or nullptr. Pointers stay valid until the next Add.
    const Object* Find(std::int32_t id) const;
    Object* Find(std::int32_t id) { return const_cast<Object*>(std::as_const(*this).Find(id)); }
    template <class T>
    const T* FindAs(std::int32_t id) const {
        const Object* object = Find(id);
        return object != nullptr ? std::get_if<T>(object) : nullptr;
    }
    /// Position of `id` in Entries(), or -1.
    std::ptrdiff_t IndexOf(std::int32_t id) const;

    /// Every object in the order it was read or added.
    std::span<const Entry> Entries() const { return entries_; }
    /// BinaryLibrary records as read: library id and name.
    std::span<const std::pair<std::int32_t, std::string_view>> Libraries() const { return libraries_; }
    /// Bytes of the stream up to and including its MessageEnd record (0 for a document that was not read).
    std::size_t StreamLength() const { return streamLength_; }

private:
    friend class DocumentReader;

    /// Rebuilds the id index over all entries; answers the position of an entry whose id repeats an earlier one, or -1.
    std::ptrdiff_t RebuildIndex();

    std::vector<Entry> entries_;
    std::vector<std::pair<std::int32_t, std::string_view>> libraries_;
    std::int32_t rootId_ = 0;
    std::int32_t maxId_ = 0;
    std::size_t streamLength_ = 0;
    /// Id -> position + 1 (0: none), for ids 0..size-1; used while ids are small and dense.
    std::vector<std::uint32_t> dense_;
    /// (id, position) sorted by id, used when the ids are too sparse for `dense_`.
    std::vector<std::pair<std::int32_t, std::uint32_t>> sparse_;
    bool useDense_ = true;
    std::unique_ptr<std::uint8_t[]> bytes_;
};

template <class T>
bool ArrayObject::CopyTo(std::vector<T>& out) const {
    const std::size_t count = Size();
    out.resize(count);
    if (packed.empty() || count == 0) {
        for (std::size_t i = 0; i < count; ++i) {
            const auto* primitive = std::get_if<Primitive>(&elements[i]);
            const auto* value = primitive != nullptr ? std::get_if<T>(primitive) : nullptr;
            if (value == nullptr) return false;
            out[i] = *value;
        }
        return true;
    }
    if (elementType.primitiveType != TypeOf(Primitive{T{}})) return false;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(packed.data());
    if constexpr (std::is_same_v<T, bool>) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = bytes[i] != 0;
    } else if constexpr (std::is_arithmetic_v<T> && std::endian::native == std::endian::little) {
        std::memcpy(out.data(), bytes, count * sizeof(T));
    } else {
        for (std::size_t i = 0; i < count; ++i) {
            out[i] = std::get<T>(DecodeFixed(elementType.primitiveType, bytes + i * sizeof(T)));
        }
    }
    return true;
}

}  // namespace engine::nrbf
