/*
 * Builds audio clips through two factories that check their input first and create the object
 * last. A refusal goes through one helper that writes the reason and gives null. Callers get a
 * pointer to const, which keeps a shared clip from being changed through it.
 */
#include "engine/audio/audio_clip.h"

#include <cmath>

namespace engine {

namespace {
template <class T>
T Fail(std::string* error, std::string text) {
    // Callers that pass no `error` still get the null result.
    if (error) *error = std::move(text);
    return nullptr;
}
}  // namespace

std::shared_ptr<const AudioClip> AudioClip::FromSamples(std::string name, std::vector<std::int16_t> samples,
                                                        int frequency, int channels, std::string* error) {
    using Result = std::shared_ptr<const AudioClip>;
    if (name.empty()) return Fail<Result>(error, "an audio clip needs a name");
    const std::string what = "audio clip \"" + name + "\": ";
    if (channels < 1 || channels > 8)
        return Fail<Result>(error, what + "unsupported channel count " + std::to_string(channels));
    if (frequency < 1000 || frequency > 384000)
        return Fail<Result>(error, what + "unsupported sample rate " + std::to_string(frequency) + " Hz");
    if (samples.empty()) return Fail<Result>(error, what + "holds no samples");
    // The channel range was checked above, so this cannot divide by zero.
    if (samples.size() % static_cast<std::size_t>(channels) != 0)
        return Fail<Result>(error, what + "sample count is not a whole number of frames");
    // The constructor is private, so make_shared could not call it.
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    clip->frequency_ = frequency;
    clip->channels_ = channels;
    // Whole frames divided by the rate: 88200 samples in 2 channels are 44100 frames, or 1 second
    // at 44100 Hz. This has to come before the samples are moved away below.
    clip->length_ = static_cast<double>(samples.size() / static_cast<std::size_t>(channels)) / frequency;
    clip->samples_ = std::move(samples);
    return clip;
}

std::shared_ptr<const AudioClip> AudioClip::Silent(std::string name, double lengthSeconds, std::string* error) {
    using Result = std::shared_ptr<const AudioClip>;
    if (name.empty()) return Fail<Result>(error, "an audio clip needs a name");
    // NaN would pass the comparison with 0, so isfinite is needed as well.
    if (!std::isfinite(lengthSeconds) || lengthSeconds <= 0)
        return Fail<Result>(error, "audio clip \"" + name + "\": length must be a positive number of seconds");
    std::shared_ptr<AudioClip> clip(new AudioClip());
    clip->name_ = std::move(name);
    // Rate and channels stay 0 and no samples are stored, which is how a silent clip is told
    // apart.
    clip->length_ = lengthSeconds;
    return clip;
}

}  // namespace engine
