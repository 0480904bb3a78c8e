#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

#include "engine/audio/audio_clip.h"

namespace engine {

/// A loaded clip, or why there is none.
struct AudioClipLoad {
    std::shared_ptr<const AudioClip> clip;
    std::string error;  ///< Empty when `clip` is set.
    explicit operator bool() const { return clip != nullptr; }
};

/// Reads a RIFF/WAVE file held in `bytes` into a clip named `name`.
///
/// Accepted: integer PCM of 8 (unsigned), 16, 24 or 32 bits, and 32-bit IEEE float, in the plain or the extensible
/// format header, 1 to 8 channels; samples become 16-bit. Unknown chunks are skipped (odd sizes padded as RIFF
/// requires). Anything else (not RIFF/WAVE, no "fmt " or "data" chunk, an inconsistent block size, a chunk running
/// past the end of the bytes, compressed formats, no samples) is refused with an error naming the clip and the fault.
AudioClipLoad ParseWav(std::span<const std::uint8_t> bytes, std::string name);

/// Reads the WAV file at `path` (at most `kMaxWavFileBytes`); the clip is named after the file's stem.
AudioClipLoad LoadWavFile(const std::filesystem::path& path);

inline constexpr std::size_t kMaxWavFileBytes = 64u * 1024u * 1024u;

}  // namespace engine
