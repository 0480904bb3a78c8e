#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include "engine/core/math.h"

namespace vexor {

/// Two integers carried together, e.g. (window id, button).
struct DvIntPair {
    std::int32_t first = 0;
    std::int32_t second = 0;
    friend constexpr bool operator==(const DvIntPair&, const DvIntPair&) = default;
};

namespace dv_detail {
/// One writable object per type: its address names the type. Writable data is never merged by identical-code
/// folding, so two types never share a tag.
template <class T>
inline char kTypeTag = 0;

template <class T>
const void* TypeTag() noexcept {
    return &kTypeTag<std::remove_cv_t<T>>;
}
}  // namespace dv_detail

template <class T>
concept DvEnum = std::is_enum_v<T>;

/// The one value a notification carries, boxed: empty, a plain value (32-bit integer, float, bool, integer pair,
/// 2D or 3D vector, enumeration value), a string, a record (shared, kept alive by the payload) or an object reference
/// (weak, so a receiver can tell whether the object still exists).
///
/// Reading asks for a type and gets nothing when the payload holds another one; there is no conversion between
/// types (an enumeration value is not an integer, a float is not an integer). Plain values are stored inline: a
/// payload holding one never allocates.
class DvPayload {
public:
    DvPayload() noexcept = default;
    DvPayload(std::int32_t value) noexcept : value_(value) {}
    DvPayload(float value) noexcept : value_(value) {}
    DvPayload(bool value) noexcept : value_(value) {}
    DvPayload(DvIntPair value) noexcept : value_(value) {}
    DvPayload(engine::Vec2 value) noexcept : value_(value) {}
    DvPayload(engine::Vec3 value) noexcept : value_(value) {}
    DvPayload(std::string value) noexcept : value_(std::move(value)) {}
    DvPayload(std::string_view value) : value_(std::string(value)) {}
    DvPayload(const char* value) : value_(std::string(value)) {}
    template <DvEnum E>
    DvPayload(E value) noexcept : value_(EnumBox{static_cast<std::int64_t>(value), dv_detail::TypeTag<E>()}) {}

    /// Pointers would otherwise turn silently into a bool; post a record or an object reference instead.
    DvPayload(std::nullptr_t) = delete;
    template <class T>
    DvPayload(T*) = delete;

    template <DvEnum E>
    static DvPayload Enum(E value) noexcept {
        return DvPayload(value);
    }

    /// A record shared with every receiver; the payload keeps it alive.
    template <class T>
    static DvPayload Record(std::shared_ptr<T> record) noexcept {
        DvPayload payload;
        payload.value_ = RecordBox{std::static_pointer_cast<const void>(std::move(record)), dv_detail::TypeTag<T>()};
        return payload;
    }

    /// A reference to an object owned elsewhere; the payload does not keep it alive.
    template <class T>
    static DvPayload Ref(const std::shared_ptr<T>& object) noexcept {
        DvPayload payload;
        payload.value_ = RefBox{std::static_pointer_cast<const void>(object), dv_detail::TypeTag<T>()};
        return payload;
    }

    bool IsEmpty() const noexcept { return std::holds_alternative<std::monostate>(value_); }

    /// The held value of type `T` (one of the plain types or std::string), or null.
    template <class T>
    const T* TryGet() const noexcept {
        static_assert(kIsPlain<T>,
                      "TryGet reads int32_t, float, bool, DvIntPair, Vec2, Vec3 or std::string; "
                      "use GetEnum, GetRecord or GetRef for the others");
        return std::get_if<T>(&value_);
    }

    template <class T>
    bool Has() const noexcept {
        if constexpr (std::is_enum_v<T>) {
            return GetEnum<T>().has_value();
        } else {
            return TryGet<T>() != nullptr;
        }
    }

    /// The held value of type `T`, or `fallback` when the payload holds something else.
    template <class T>
    T ValueOr(T fallback) const {
        if constexpr (std::is_enum_v<T>) {
            return GetEnum<T>().value_or(fallback);
        } else {
            const T* value = TryGet<T>();
            return value != nullptr ? *value : fallback;
        }
    }

    /// The enumeration value, when it was posted as an `E` (not another enumeration type, not an integer).
    template <DvEnum E>
    std::optional<E> GetEnum() const noexcept {
        const EnumBox* box = std::get_if<EnumBox>(&value_);
        if (box == nullptr || box->type != dv_detail::TypeTag<E>()) return std::nullopt;
        return static_cast<E>(box->value);
    }

    /// The record, when it was posted as a `T`; valid while this payload (or another owner) holds it.
    template <class T>
    T* GetRecord() const noexcept {
        const RecordBox* box = std::get_if<RecordBox>(&value_);
        if (box == nullptr || box->type != dv_detail::TypeTag<T>()) return nullptr;
        return static_cast<T*>(const_cast<void*>(box->record.get()));
    }

    /// Shared ownership of the record, for a receiver that keeps it past the call.
    template <class T>
    std::shared_ptr<T> ShareRecord() const noexcept {
        const RecordBox* box = std::get_if<RecordBox>(&value_);
        if (box == nullptr || box->type != dv_detail::TypeTag<T>()) return nullptr;
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(box->record));
    }

    /// The referenced object, when it was posted as a `T` and still exists; null otherwise.
    template <class T>
    std::shared_ptr<T> GetRef() const noexcept {
        const RefBox* box = std::get_if<RefBox>(&value_);
        if (box == nullptr || box->type != dv_detail::TypeTag<T>()) return nullptr;
        return std::const_pointer_cast<T>(std::static_pointer_cast<const T>(box->object.lock()));
    }

private:
    struct EnumBox {
        std::int64_t value;
        const void* type;
    };
    struct RecordBox {
        std::shared_ptr<const void> record;
        const void* type;
    };
    struct RefBox {
        std::weak_ptr<const void> object;
        const void* type;
    };

    template <class T>
    static constexpr bool kIsPlain =
        std::is_same_v<T, std::int32_t> || std::is_same_v<T, float> || std::is_same_v<T, bool> ||
        std::is_same_v<T, DvIntPair> || std::is_same_v<T, engine::Vec2> || std::is_same_v<T, engine::Vec3> ||
        std::is_same_v<T, std::string>;

    std::variant<std::monostate, std::int32_t, float, bool, DvIntPair, engine::Vec2, engine::Vec3, EnumBox, std::string,
                 RecordBox, RefBox>
        value_;
};

}  // namespace vexor
