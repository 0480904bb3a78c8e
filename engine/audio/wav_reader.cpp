/*
 * Turns the bytes of a WAV file into an AudioClip of 16-bit samples and returns refusals as text.
 * ParseWav first walks the chunks and only notes the format and the data, so their order does not
 * matter; it then checks the format and converts sample by sample. The conversion does no bounds
 * tests of its own and relies on those checks. LoadWavFile puts a size-limited file read in front.
 */
#include "engine/audio/wav_reader.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>
#include <vector>

#include "engine/platform/file_io.h"

namespace engine {

namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}
// Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
// reach the sign bit.
std::uint32_t U32(const std::uint8_t* p) {
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int blockAlign = 0;
    int bits = 0;
};

std::int16_t FromFloat(float v) {
    // Tested first because the clamp lets NaN through and rounding it gives no defined value.
    if (std::isnan(v)) return 0;
    // 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives 16384; the clamp keeps louder input within
    // 16 bits.
    const float scaled = std::clamp(v, -1.0f, 1.0f) * 32767.0f;
    return static_cast<std::int16_t>(std::lround(scaled));
}

/// One sample of `bytesPerSample` bytes at `p`, as 16-bit.
std::int16_t Sample(const std::uint8_t* p, const Format& f, int bytesPerSample) {
    // The tag decides before the size does, since float and integer samples can both take 4 bytes.
    if (f.tag == kFormatFloat) {
        float v;
        const std::uint32_t raw = U32(p);
        std::memcpy(&v, &raw, sizeof v);
        return FromFloat(v);
    }
    switch (bytesPerSample) {
        case 1:
            // 8-bit samples are unsigned with silence at 128: 0 gives -32768, 128 gives 0 and 255
            // gives 32512.
            return static_cast<std::int16_t>((static_cast<int>(p[0]) - 128) * 256);
        case 2:
            return static_cast<std::int16_t>(U16(p));
        case 3:
            return static_cast<std::int16_t>(U16(p + 1));  // the top 16 of 24 bits
        default:
            return static_cast<std::int16_t>(U16(p + 2));  // the top 16 of 32 bits
    }
}

}  // namespace

AudioClipLoad ParseWav(std::span<const std::uint8_t> bytes, std::string name) {
    const std::string what = "WAV \"" + name + "\": ";
    auto fail = [&](const std::string& text) { return AudioClipLoad{nullptr, what + text}; };

    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 || std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail("not a RIFF/WAVE file");

    std::optional<Format> format;
    std::span<const std::uint8_t> data;
    bool haveData = false;
    std::size_t at = 12;
    while (at + 8 <= bytes.size()) {
        const std::uint8_t* head = bytes.data() + at;
        const std::uint32_t size = U32(head + 4);
        const std::size_t body = at + 8;
        // The loop condition keeps body within bytes.size(), so this subtraction cannot wrap, and
        // no sum with an untested size is formed.
        if (size > bytes.size() - body) {
            char id[5] = {static_cast<char>(head[0]), static_cast<char>(head[1]), static_cast<char>(head[2]),
                          static_cast<char>(head[3]), 0};
            return fail(std::string("chunk \"") + id + "\" runs past the end of the file");
        }
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) return fail("\"fmt \" chunk too short");
            const std::uint8_t* p = bytes.data() + body;
            Format f;
            f.tag = U16(p);
            f.channels = U16(p + 2);
            // The cap keeps the cast to int from turning a huge rate negative.
            f.rate = static_cast<int>(std::min<std::uint32_t>(U32(p + 4), 1u << 30));
            f.blockAlign = U16(p + 12);
            f.bits = U16(p + 14);
            if (f.tag == kFormatExtensible) {
                if (size < 40) return fail("extensible \"fmt \" chunk too short");
                f.tag = U16(p + 24);  // the sub-format GUID begins with the plain format tag
            }
            // A later "fmt " chunk replaces an earlier one, while of several "data" chunks the
            // first is kept.
            format = f;
        } else if (std::memcmp(head, "data", 4) == 0 && !haveData) {
            data = bytes.subspan(body, size);
            haveData = true;
        }
        // An odd size is followed by one padding byte: body 20 with size 5 leads to 26. If that
        // byte is absent at the very end, the loop simply stops.
        at = body + size + (size & 1u);
    }

    if (!format) return fail("no \"fmt \" chunk");
    if (!haveData) return fail("no \"data\" chunk");
    const Format& f = *format;
    if (f.tag != kFormatPcm && f.tag != kFormatFloat)
        return fail("unsupported encoding (format tag " + std::to_string(f.tag) + "); only PCM and float are read");
    const bool bitsOk =
        f.tag == kFormatFloat ? f.bits == 32 : (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32);
    if (!bitsOk) return fail("unsupported sample size of " + std::to_string(f.bits) + " bits");
    if (f.channels < 1 || f.channels > 8) return fail("unsupported channel count " + std::to_string(f.channels));
    const int bytesPerSample = f.bits / 8;
    // Passing this test also makes blockAlign nonzero for the division below. 16-bit stereo needs
    // 2 * 2 = 4.
    if (f.blockAlign != bytesPerSample * f.channels)
        return fail("block size " + std::to_string(f.blockAlign) + " does not match " + std::to_string(f.channels) +
                    " channels of " + std::to_string(f.bits) + " bits");

    // Rounds down, so a partial last frame is dropped: 1003 bytes in 4-byte frames give 250
    // frames, which is 500 samples in 16-bit stereo.
    const std::size_t frames = data.size() / static_cast<std::size_t>(f.blockAlign);
    if (frames == 0) return fail("holds no samples");
    std::vector<std::int16_t> samples(frames * static_cast<std::size_t>(f.channels));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = Sample(data.data() + i * static_cast<std::size_t>(bytesPerSample), f, bytesPerSample);

    std::string error;
    auto clip = AudioClip::FromSamples(std::move(name), std::move(samples), f.rate, f.channels, &error);
    if (!clip) return {nullptr, error};
    return {std::move(clip), {}};
}

AudioClipLoad LoadWavFile(const std::filesystem::path& path) {
    ReadFileError readError;
    auto bytes = ReadFile(path, kMaxWavFileBytes, &readError);
    if (!bytes) return {nullptr, "audio clip: " + readError.message};
    return ParseWav(*bytes, path.stem().string());
}

}  // namespace engine
