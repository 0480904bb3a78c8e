#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "engine/assets/asset.h"

namespace engine {

/// The largest picture side accepted; a larger header is refused before any pixel memory is taken.
inline constexpr int kMaxTextureSide = 8192;

/// Decodes a PNG file (any colour type and bit depth) into RGBA pixels, rows from the top, named `name`.
/// Nothing for bytes that are not a complete, valid PNG or a picture wider or taller than `kMaxTextureSide`;
/// `error` then says why.
std::optional<Texture> DecodePng(std::span<const std::uint8_t> bytes, std::string name, std::string* error = nullptr);

}  // namespace engine
