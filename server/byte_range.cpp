/*
 * Turns the text of a range header and a file size into the span of bytes to send. Trim and Number
 * do the small parsing steps; ReadByteRange strips the unit, splits at the first dash and then
 * reads either the suffix form or the form with a first byte. Text it cannot read yields the
 * default answer, which stands for the whole file.
 */
#include "server/byte_range.h"

#include <charconv>
#include <optional>

namespace vexor::server {
namespace {

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// For an unsigned type from_chars accepts no sign or leading blank, and the end check refuses
// leftovers, so "12x" gives nothing rather than 12.
std::optional<std::uint64_t> Number(std::string_view digits) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size()) return std::nullopt;
    return value;
}

}  // namespace

ByteRangeAnswer ReadByteRange(std::string_view header, std::uint64_t size) {
    using Kind = ByteRangeAnswer::Kind;
    ByteRangeAnswer whole;
    header = Trim(header);
    constexpr std::string_view kUnit = "bytes=";
    if (header.size() < kUnit.size()) return whole;
    for (std::size_t i = 0; i < kUnit.size(); ++i)
        if ((header[i] | 0x20) != kUnit[i] && header[i] != kUnit[i]) return whole;
    const std::string_view wanted = Trim(header.substr(kUnit.size()));
    if (wanted.find(',') != std::string_view::npos) return whole;
    const auto dash = wanted.find('-');
    if (dash == std::string_view::npos) return whole;
    const std::string_view left = Trim(wanted.substr(0, dash));
    const std::string_view right = Trim(wanted.substr(dash + 1));

    if (left.empty()) {
        const auto suffix = Number(right);
        if (!suffix) return whole;
        if (*suffix == 0 || size == 0) return {Kind::Unsatisfiable};
        // A suffix longer than the file covers all of it: 500 asked of 200 bytes gives 0 to 199.
        const std::uint64_t length = *suffix < size ? *suffix : size;
        return {Kind::Partial, size - length, size - 1};
    }
    const auto first = Number(left);
    if (!first) return whole;
    // An empty file has no last byte, and size - 1 would wrap around; the check of `first` below
    // then refuses it.
    std::uint64_t last = size == 0 ? 0 : size - 1;
    if (!right.empty()) {
        const auto given = Number(right);
        if (!given || *given < *first) return whole;
        if (*given < last) last = *given;
    }
    if (*first >= size) return {Kind::Unsatisfiable};
    return {Kind::Partial, *first, last};
}

}  // namespace vexor::server
