#pragma once

#include <compare>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>
#include <string_view>

namespace vexor {

/// An interned notification name: a small integer id into one process-wide table of texts.
///
/// Building a name from text looks the text up once (one hash) and adds it when it is new; copying and comparing
/// names are integer operations. Two names are equal exactly when their texts are equal, so a name composed at run
/// time ("VB_INPUT_MNGR_" + button) is the same name as the constant holding that text. The empty text gives the
/// empty name, id 0, which is also what a default-constructed name holds.
///
/// The table only grows and lives until the process ends, so `Text()` references stay valid. Like the bus, it
/// belongs to the main thread.
class DvName {
public:
    constexpr DvName() noexcept = default;
    explicit DvName(std::string_view text);
    explicit DvName(const char* text) : DvName(std::string_view(text == nullptr ? "" : text)) {}
    explicit DvName(const std::string& text) : DvName(std::string_view(text)) {}

    /// The name with this text if some name was ever built from it, else the empty name; never adds to the table.
    static DvName Find(std::string_view text) noexcept;

    constexpr bool IsEmpty() const noexcept { return id_ == 0; }
    constexpr std::uint32_t Id() const noexcept { return id_; }
    const std::string& Text() const noexcept;

    friend constexpr bool operator==(DvName, DvName) noexcept = default;
    /// Orders by id (first interned first), not alphabetically.
    friend constexpr std::strong_ordering operator<=>(DvName, DvName) noexcept = default;

private:
    std::uint32_t id_ = 0;
};

std::ostream& operator<<(std::ostream& out, DvName name);

}  // namespace vexor

template <>
struct std::hash<vexor::DvName> {
    std::size_t operator()(vexor::DvName name) const noexcept { return name.Id(); }
};
