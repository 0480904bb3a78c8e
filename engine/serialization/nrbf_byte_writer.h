#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/serialization/nrbf_document.h"
#include "engine/serialization/nrbf_types.h"

namespace engine::nrbf {

/// Appends the format's little-endian fields to a byte buffer. The one place that encodes a LengthPrefixedString.
class ByteWriter {
public:
    void Reserve(std::size_t bytes) { bytes_.reserve(bytes); }

    void Record(RecordType type) { U8(static_cast<std::uint8_t>(type)); }
    void U8(std::uint8_t value) { bytes_.push_back(value); }
    void I16(std::int16_t value) { Little(static_cast<std::uint16_t>(value), 2); }
    void I32(std::int32_t value) { Little(static_cast<std::uint32_t>(value), 4); }
    void I64(std::int64_t value) { Little(static_cast<std::uint64_t>(value), 8); }
    void U16(std::uint16_t value) { Little(value, 2); }
    void U32(std::uint32_t value) { Little(value, 4); }
    void U64(std::uint64_t value) { Little(value, 8); }
    void F32(float value);
    void F64(double value);
    /// The length in UTF-8 bytes as a 7-bit encoded integer (low groups first, high bit = more), then the bytes.
    /// `utf8` must be valid UTF-8.
    void LengthPrefixedString(std::string_view utf8);
    /// A primitive value as its member or array element encoding (no record type, no primitive type).
    void PrimitiveValue(const Primitive& value);
    void Raw(std::string_view bytes) { bytes_.insert(bytes_.end(), bytes.begin(), bytes.end()); }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    std::vector<std::uint8_t> Take() { return std::move(bytes_); }

private:
    void Little(std::uint64_t value, int count);

    std::vector<std::uint8_t> bytes_;
};

}  // namespace engine::nrbf
