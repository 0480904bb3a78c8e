#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// A sound: interleaved 16-bit samples at a sample rate, or (for content that only needs timing, and for tests) a
/// silent clip that has a length and no samples.
///
/// Clips are immutable once made and shared (`std::shared_ptr<const AudioClip>`); sources and the music table
/// compare clips by identity, so the same file loaded once is the same clip everywhere it is used.
class AudioClip {
public:
    /// A clip of `samples` (interleaved, `channels` per frame). Refused (null, with the reason in `error`) for an
    /// empty name, a channel count outside 1..8, a rate outside 1000..384000 Hz, no samples, or a sample count that
    /// is not a whole number of frames.
    static std::shared_ptr<const AudioClip> FromSamples(std::string name, std::vector<std::int16_t> samples,
                                                        int frequency, int channels, std::string* error = nullptr);
    /// A silent clip of `lengthSeconds` (> 0 and finite, else null with the reason in `error`).
    static std::shared_ptr<const AudioClip> Silent(std::string name, double lengthSeconds,
                                                   std::string* error = nullptr);

    const std::string& name() const { return name_; }
    /// Seconds the clip lasts at pitch 1.
    double length() const { return length_; }
    /// Sample frames per second; 0 for a silent clip.
    int frequency() const { return frequency_; }
    /// Channels per frame; 0 for a silent clip.
    int channels() const { return channels_; }
    /// Frames (samples per channel); 0 for a silent clip.
    std::size_t frameCount() const { return channels_ > 0 ? samples_.size() / static_cast<std::size_t>(channels_) : 0; }
    bool hasSamples() const { return !samples_.empty(); }
    const std::vector<std::int16_t>& samples() const { return samples_; }

private:
    AudioClip() = default;

    std::string name_;
    std::vector<std::int16_t> samples_;
    int frequency_ = 0;
    int channels_ = 0;
    double length_ = 0;
};

}  // namespace engine
