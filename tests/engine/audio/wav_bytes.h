#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine::testing {

/// Bytes of a small WAV file built field by field, so a test can break one field at a time.
struct WavBytes {
    std::uint16_t formatTag = 1;
    std::uint16_t channels = 1;
    std::uint32_t rate = 8000;
    std::uint16_t bits = 16;
    std::int32_t blockAlign = -1;  ///< -1: the consistent value
    std::vector<std::uint8_t> data;
    std::vector<std::uint8_t> extraChunkBeforeData;  ///< written as an odd-sized "LIST" chunk when not empty
    bool withFmt = true;
    bool withData = true;
    std::int64_t dataSizeField = -1;  ///< -1: the real size

    std::vector<std::uint8_t> Build() const {
        std::vector<std::uint8_t> out;
        auto u16 = [&](std::uint32_t v) {
            out.push_back(static_cast<std::uint8_t>(v));
            out.push_back(static_cast<std::uint8_t>(v >> 8));
        };
        auto u32 = [&](std::uint32_t v) {
            u16(v & 0xFFFF);
            u16(v >> 16);
        };
        auto tag = [&](const char* t) { out.insert(out.end(), t, t + 4); };
        tag("RIFF");
        u32(0);  // patched below
        tag("WAVE");
        if (withFmt) {
            tag("fmt ");
            u32(16);
            u16(formatTag);
            u16(channels);
            u32(rate);
            const std::uint32_t align = blockAlign >= 0 ? static_cast<std::uint32_t>(blockAlign) : channels * bits / 8u;
            u32(rate * align);
            u16(align);
            u16(bits);
        }
        if (!extraChunkBeforeData.empty()) {
            tag("LIST");
            u32(static_cast<std::uint32_t>(extraChunkBeforeData.size()));
            out.insert(out.end(), extraChunkBeforeData.begin(), extraChunkBeforeData.end());
            if (extraChunkBeforeData.size() % 2) out.push_back(0);
        }
        if (withData) {
            tag("data");
            u32(dataSizeField >= 0 ? static_cast<std::uint32_t>(dataSizeField)
                                   : static_cast<std::uint32_t>(data.size()));
            out.insert(out.end(), data.begin(), data.end());
        }
        const auto riff = static_cast<std::uint32_t>(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
        return out;
    }
};

/// `frames` 16-bit frames of `channels` samples, sample i holding i.
inline std::vector<std::uint8_t> Pcm16(std::size_t frames, int channels = 1) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < frames * static_cast<std::size_t>(channels); ++i) {
        out.push_back(static_cast<std::uint8_t>(i));
        out.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    return out;
}

}  // namespace engine::testing
