#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace desktop {

/// Writes RGBA pixels (rows from the top) as an 8-bit RGBA PNG file, through a temporary file beside it so a
/// failed write never leaves a half-written picture under `path`. False with the reason in `error` on failure.
bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error);

}  // namespace desktop
