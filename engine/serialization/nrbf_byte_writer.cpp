/*
 * Encodes primitive values as bytes appended to one buffer. `PrimitiveValue` picks the encoding
 * from the type the variant holds and passes it to the smaller writers. It writes no type tag, so
 * a reader must already know which type comes next.
 */
#include "engine/serialization/nrbf_byte_writer.h"

#include <bit>

namespace engine::nrbf {

// Lowest byte first: 0x1234 with count 2 gives 34 12. `count` must not exceed 8, the width of
// `value`.
void ByteWriter::Little(std::uint64_t value, int count) {
    for (int i = 0; i < count; ++i)
        bytes_.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void ByteWriter::F32(float value) {
    U32(std::bit_cast<std::uint32_t>(value));
}
void ByteWriter::F64(double value) {
    U64(std::bit_cast<std::uint64_t>(value));
}

// The prefix counts bytes, not characters, seven bits at a time with the low bits first; the high
// bit says another byte follows. Length 300 gives AC 02, and an empty string gives a single 0.
void ByteWriter::LengthPrefixedString(std::string_view utf8) {
    auto length = static_cast<std::uint32_t>(utf8.size());
    while (length >= 0x80) {
        U8(static_cast<std::uint8_t>(length | 0x80));
        length >>= 7;
    }
    U8(static_cast<std::uint8_t>(length));
    Raw(utf8);
}

void ByteWriter::PrimitiveValue(const Primitive& value) {
    std::visit(
        [this](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>) {
                U8(v ? 1 : 0);
            } else if constexpr (std::is_same_v<T, float>) {
                F32(v);
            } else if constexpr (std::is_same_v<T, double>) {
                F64(v);
            } else if constexpr (std::is_same_v<T, Char>) {
                // One UTF-8 encoded character.
                const char32_t c = v.code;
                if (c < 0x80) {
                    U8(static_cast<std::uint8_t>(c));
                } else if (c < 0x800) {
                    // For example, code E9 becomes C3 A9.
                    U8(static_cast<std::uint8_t>(0xC0 | (c >> 6)));
                    U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
                } else if (c < 0x10000) {
                    U8(static_cast<std::uint8_t>(0xE0 | (c >> 12)));
                    U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
                    U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
                } else {
                    U8(static_cast<std::uint8_t>(0xF0 | (c >> 18)));
                    U8(static_cast<std::uint8_t>(0x80 | ((c >> 12) & 0x3F)));
                    U8(static_cast<std::uint8_t>(0x80 | ((c >> 6) & 0x3F)));
                    U8(static_cast<std::uint8_t>(0x80 | (c & 0x3F)));
                }
            } else if constexpr (std::is_same_v<T, Decimal>) {
                LengthPrefixedString(v.text);
            } else if constexpr (std::is_same_v<T, DateTime>) {
                U64(v.raw);
            } else if constexpr (std::is_same_v<T, TimeSpan>) {
                I64(v.ticks);
            } else {
                // Integers of every width land here. Widening a negative keeps its low bytes
                // intact: a 16-bit -2 is written as FE FF.
                Little(static_cast<std::uint64_t>(v), sizeof(T));
            }
        },
        value);
}

}  // namespace engine::nrbf
