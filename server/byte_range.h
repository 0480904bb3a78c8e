#pragma once

#include <cstdint>
#include <string_view>

namespace vexor::server {

/// What a "Range" request header asks of a file of a known size.
struct ByteRangeAnswer {
    enum class Kind {
        /// No usable single range (none given, not "bytes=", malformed, or several ranges): send the whole file.
        Whole,
        /// Bytes `first` to `last`, both inclusive, inside the file.
        Partial,
        /// A well-formed single range that starts past the end (or an empty file): 416.
        Unsatisfiable,
    };
    Kind kind = Kind::Whole;
    std::uint64_t first = 0;
    std::uint64_t last = 0;
};

/// Reads one "bytes=FIRST-LAST", "bytes=FIRST-" or "bytes=-SUFFIX" range against `size`. A last byte past the end is
/// cut to the end; numbers too large for 64 bits count as malformed. Several ranges are not served as parts: the
/// whole file answers them, so one small request can never ask for more bytes than the file holds.
ByteRangeAnswer ReadByteRange(std::string_view header, std::uint64_t size);

}  // namespace vexor::server
