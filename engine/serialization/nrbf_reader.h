#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/serialization/nrbf_document.h"

namespace engine::nrbf {

/// Bounds on what a stream may make the reader build, beyond what its own bytes pay for.
struct ReadLimits {
    /// Class and array records nested inline inside one another.
    std::size_t maxDepth = 64;
    /// Elements and members that ObjectNullMultiple and ObjectNullMultiple256 records stand for, over the stream: the
    /// one way a few bytes make many values.
    std::size_t maxImpliedNulls = std::size_t{1} << 20;
    /// Memory the document's objects, members, elements and references may take, as a multiple of the stream's
    /// length (plus `baseBuiltBytes`): a stream that would cost more is refused as soon as it passes the bound, so a
    /// small crafted stream can never make the reader take much more than a small multiple of its size.
    std::size_t builtBytesPerStreamByte = 16;
    std::size_t baseBuiltBytes = std::size_t{1} << 20;
};

struct ReadError {
    /// What failed, e.g. "truncated Int32 (array length): needs 4 bytes, 2 left".
    std::string what;
    /// Byte offset in the stream where it failed.
    std::size_t offset = 0;

    /// "<what> at byte <offset>".
    std::string Text() const;
};

struct ReadResult {
    std::optional<Document> document;
    /// Set when `document` is empty.
    ReadError error;

    explicit operator bool() const { return document.has_value(); }
};

/// Reads one MS-NRBF stream: the serialization header, then records up to MessageEnd (bytes after it are ignored).
/// Checks every record type, id, count and length against the bytes left before using it, then that the root and
/// every referenced id exist and every class's library is defined. Never reads past `bytes`; the document keeps its
/// own copy of them.
ReadResult ReadDocument(std::span<const std::uint8_t> bytes, const ReadLimits& limits = {});

}  // namespace engine::nrbf
