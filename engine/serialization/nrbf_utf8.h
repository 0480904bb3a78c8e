#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

/// UTF-8 checks for the texts of a stream, shared by the general reader and the direct decoders built on the format.
namespace engine::nrbf {

/// Decodes one UTF-8 sequence at `p` (with `n` > 0 bytes available); returns its length, or 0 when it is not valid
/// (truncated, overlong, a surrogate, or past U+10FFFF).
inline std::size_t DecodeUtf8(const std::uint8_t* p, std::size_t n, char32_t& code) {
    const std::uint8_t lead = p[0];
    std::size_t length = 0;
    char32_t min = 0;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, min = 0x80, code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, min = 0x800, code = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, min = 0x10000, code = lead & 0x07;
    } else {
        return 0;
    }
    if (n < length) return 0;
    for (std::size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0) != 0x80) return 0;
        code = (code << 6) | (p[i] & 0x3F);
    }
    if (code < min || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    return length;
}

/// Whether `p[0..n)` is plain ASCII, reading it a word at a time (the last word overlapping the one before).
inline bool IsAscii(const std::uint8_t* p, std::size_t n) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    std::uint64_t bits = 0;
    if (n >= 8) {
        std::uint64_t word = 0;
        for (std::size_t i = 0; i + 8 <= n; i += 8) {
            std::memcpy(&word, p + i, 8);
            bits |= word;
        }
        std::memcpy(&word, p + n - 8, 8);
        bits |= word;
    } else if (n >= 4) {
        std::uint32_t head = 0, tail = 0;
        std::memcpy(&head, p, 4);
        std::memcpy(&tail, p + n - 4, 4);
        bits = head | tail;
    } else {
        for (std::size_t i = 0; i < n; ++i)
            bits |= p[i];
    }
    return (bits & kHigh) == 0;
}

/// Position of the first byte of `p[0..n)` that does not start a valid UTF-8 sequence, or `n`.
inline std::size_t FirstInvalidUtf8(const std::uint8_t* p, std::size_t n) {
    std::size_t i = 0;
    // Eight ASCII bytes at a time first: most texts are plain ASCII.
    for (std::uint64_t word = 0; i + 8 <= n; i += 8) {
        std::memcpy(&word, p + i, 8);
        if ((word & 0x8080808080808080ull) != 0) break;
    }
    while (i < n) {
        if (p[i] < 0x80) {
            ++i;
            continue;
        }
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(p + i, n - i, code);
        if (length == 0) return i;
        i += length;
    }
    return n;
}

/// Whether `p[0..n)` is valid UTF-8.
inline bool IsUtf8(const std::uint8_t* p, std::size_t n) {
    return IsAscii(p, n) || FirstInvalidUtf8(p, n) == n;
}

}  // namespace engine::nrbf
