// The SDL2_mixer back end. SDL types stay in this file.
#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/audio_backend.h"

namespace engine {

namespace {

/// Each voice plays on a mixer channel of its own, from a chunk that points into its clip's samples converted to the
/// device format. SDL_mixer has no per-channel resampling, so pitch is not heard (time still follows it).
class SdlAudioBackend : public AudioBackend {
public:
    SdlAudioBackend(int rate, Uint16 format, int channels) : rate_(rate), format_(format), channels_(channels) {
        // Bytes of one sample on each channel: 16-bit stereo gives 2 * 2 = 4. Start multiplies by
        // it so that a cut falls on a frame border.
        frameBytes_ = static_cast<int>(SDL_AUDIO_BITSIZE(format_) / 8) * channels_;
    }

    ~SdlAudioBackend() override {
        // The order matters: each chunk is freed while its bytes still exist, and the device is
        // closed only after that.
        for (auto& [id, voice] : voices_)
            Mix_FreeChunk(voice.chunk);  // halts the channel if it still plays it
        voices_.clear();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    std::string_view Name() const override { return "SDL2_mixer"; }
    bool IsAudible() const override { return true; }

    void Prepare(const std::shared_ptr<const AudioClip>& clip) override { Converted(clip); }

    // Brings the channels in line with the full list of voices: new ids are started, known ones
    // get volume and pause changes, and ids absent from the list are freed. Each listed entry is
    // stamped with the current generation, which is how the sweep below tells the absent ones.
    void Mix(std::span<const AudioVoice> voices) override {
        ++generation_;
        for (const AudioVoice& v : voices) {
            auto it = voices_.find(v.id);
            if (it == voices_.end()) {
                // A voice that cannot start is not stored, so it is tried again on each later call
                // that lists it; a non-looping one then joins at the time it has reached.
                if (!Start(v)) continue;
                it = voices_.find(v.id);
            }
            Voice& voice = it->second;
            // Stamped before the channel check, so an ended voice keeps its entry while it is
            // listed and is not started again.
            voice.seen = generation_;
            if (Mix_GetChunk(voice.channel) != voice.chunk) continue;  // ended, and the channel went to another voice
            // A gain of 0.5 gives 64 of 128, and a gain above 1 is held at 128.
            const int volume = std::clamp(static_cast<int>(std::lround(v.gain * MIX_MAX_VOLUME)), 0, MIX_MAX_VOLUME);
            // The stored volume begins at -1, so the first pass sets it in any case; otherwise the
            // channel would keep the volume of the voice it played before.
            if (volume != voice.volume) Mix_Volume(voice.channel, voice.volume = volume);
            if (v.paused != voice.paused) {
                voice.paused = v.paused;
                if (v.paused)
                    Mix_Pause(voice.channel);
                else
                    Mix_Resume(voice.channel);
            }
        }
        for (auto it = voices_.begin(); it != voices_.end();) {
            if (it->second.seen != generation_) {
                Mix_FreeChunk(it->second.chunk);
                it = voices_.erase(it);
            } else {
                ++it;
            }
        }
        DropUnusedClips();
    }

private:
    struct Samples {
        // Weak, so that the cache does not keep a clip alive.
        std::weak_ptr<const AudioClip> clip;
        std::shared_ptr<std::vector<Uint8>> bytes;  ///< Null when the clip cannot be converted.
    };
    struct Voice {
        int channel = -1;
        Mix_Chunk* chunk = nullptr;
        std::shared_ptr<std::vector<Uint8>> bytes;  ///< Keeps the chunk's memory alive.
        int volume = -1;
        bool paused = false;
        std::uint64_t seen = 0;
    };

    std::shared_ptr<std::vector<Uint8>> Converted(const std::shared_ptr<const AudioClip>& clip) {
        if (!clip || !clip->hasSamples()) return nullptr;
        auto found = samples_.find(clip.get());
        // The key is a bare address, which a new clip may get after the old one is gone. Comparing
        // the locked pointer rejects such a stale entry.
        if (found != samples_.end() && found->second.clip.lock() == clip) return found->second.bytes;

        std::shared_ptr<std::vector<Uint8>> bytes;
        SDL_AudioCVT cvt;
        if (SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(clip->channels()), clip->frequency(), format_,
                              static_cast<Uint8>(channels_), rate_) >= 0) {
            const auto& in = clip->samples();
            cvt.len = static_cast<int>(in.size() * sizeof(std::int16_t));
            // SDL converts in place, so the buffer needs room for the growth as well as the input:
            // mono at 22050 Hz turned into stereo at 44100 Hz takes about four times the bytes.
            auto buffer = std::make_shared<std::vector<Uint8>>(static_cast<std::size_t>(cvt.len) * cvt.len_mult);
            std::memcpy(buffer->data(), in.data(), static_cast<std::size_t>(cvt.len));
            cvt.buf = buffer->data();
            if (cvt.needed == 0 || SDL_ConvertAudio(&cvt) == 0) {
                buffer->resize(static_cast<std::size_t>(cvt.needed ? cvt.len_cvt : cvt.len));
                bytes = std::move(buffer);
            }
        }
        // A failed conversion is stored as null, so it is not repeated for the same clip.
        samples_[clip.get()] = {clip, bytes};
        return bytes;
    }

    bool Start(const AudioVoice& v) {
        auto bytes = Converted(v.clip);
        if (!bytes || frameBytes_ <= 0) return false;
        // A looping voice always plays its whole clip, so the loop covers all of it.
        const std::size_t frame = v.loop ? 0 : static_cast<std::size_t>(std::max(0.0, v.time) * rate_);
        // At 44100 Hz with 4-byte frames, 0.5 seconds is frame 22050 and offset 88200.
        const std::size_t offset = frame * static_cast<std::size_t>(frameBytes_);
        // Nothing is left to play. The test also keeps the size subtraction below from wrapping.
        if (offset >= bytes->size()) return false;
        Mix_Chunk* chunk = Mix_QuickLoad_RAW(bytes->data() + offset, static_cast<Uint32>(bytes->size() - offset));
        if (!chunk) return false;
        int channel = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
        if (channel < 0) {
            // The argument -1 only asks for the count. When no channel is free the pool doubles,
            // from 16 to 32 and on up to 256, and the chunk is tried once more.
            const int have = Mix_AllocateChannels(-1);
            if (have < kMaxChannels) Mix_AllocateChannels(std::min(kMaxChannels, std::max(8, have * 2)));
            channel = Mix_PlayChannel(-1, chunk, v.loop ? -1 : 0);
        }
        if (channel < 0) {
            Mix_FreeChunk(chunk);
            return false;
        }
        Voice voice;
        voice.channel = channel;
        voice.chunk = chunk;
        // Moving the shared pointer leaves the samples where they are, so the chunk's pointer into
        // them stays valid.
        voice.bytes = std::move(bytes);
        voices_.emplace(v.id, std::move(voice));
        return true;
    }

    void DropUnusedClips() {
        for (auto it = samples_.begin(); it != samples_.end();) {
            if (it->second.clip.expired())
                it = samples_.erase(it);  // voices still playing it hold its bytes themselves
            else
                ++it;
        }
    }

    static constexpr int kMaxChannels = 256;
    int rate_;
    Uint16 format_;
    int channels_;
    int frameBytes_ = 0;
    std::uint64_t generation_ = 0;
    std::unordered_map<std::uint64_t, Voice> voices_;
    std::unordered_map<const AudioClip*, Samples> samples_;
};

}  // namespace

std::unique_ptr<AudioBackend> OpenSdlAudioBackend(std::string* error) {
    auto fail = [&](std::string text) -> std::unique_ptr<AudioBackend> {
        if (error) *error = std::move(text);
        return nullptr;
    };
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return fail(std::string("SDL audio: ") + SDL_GetError());
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        // Copied before the clean-up calls, which may replace SDL's error text.
        std::string reason = std::string("SDL_mixer: ") + Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    int rate = 0;
    Uint16 format = 0;
    int channels = 0;
    // The device may run in another format than the one asked for; clips are converted to the
    // format reported here.
    if (Mix_QuerySpec(&rate, &format, &channels) == 0 || rate <= 0 || channels <= 0) {
        std::string reason = std::string("SDL_mixer: no device format: ") + Mix_GetError();
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return fail(reason);
    }
    Mix_AllocateChannels(16);
    // From here the back end owns the device and closes it in its destructor, while the failure
    // paths above undo their own steps.
    return std::make_unique<SdlAudioBackend>(rate, format, channels);
}

}  // namespace engine
