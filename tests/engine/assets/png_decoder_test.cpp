/*
 * Builds PNG files in memory, decodes them and checks the RGBA pixels or the reason for a refusal.
 * The expected colours follow from the pattern the generated pictures carry, while the broken
 * files are made by altering a valid one.
 */
#include "engine/assets/png_decoder.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include "tests/engine/assets/content_fixture.h"

namespace engine {
namespace {

using testing::MakePng;

// The expected bytes come from the first and the last pixel. In colour pictures green is y*40, so
// a height of 4 ends in 3*40 = 120; in gray ones it follows the column, so a width of 2 ends in
// 1*40 = 40.
struct FormatCase {
    const char* name;
    png_uint_32 format;
    int width, height;
    std::uint8_t firstRed, lastGreen, lastAlpha;
};

TEST(PngDecoderTest, EveryColourTypeDecodesToRgbaOfTheRightSize) {
    const FormatCase cases[] = {
        {"rgba", PNG_FORMAT_RGBA, 3, 2, 0, 40, 255},
        {"rgb", PNG_FORMAT_RGB, 5, 4, 0, 120, 255},
        {"gray", PNG_FORMAT_GRAY, 2, 3, 0, 40, 255},  // gray x*40 spreads to every colour channel
        {"gray+alpha", PNG_FORMAT_GA, 1, 1, 0, 0, 0},
    };
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        const auto texture = DecodePng(MakePng(c.width, c.height, 9, c.format), "Pic", &error);
        ASSERT_TRUE(texture) << error;
        EXPECT_EQ(texture->name, "Pic");
        EXPECT_EQ(texture->width, c.width);
        EXPECT_EQ(texture->height, c.height);
        // Fatal on a mismatch, because the lines below index into the pixels.
        ASSERT_EQ(texture->rgba.size(), static_cast<std::size_t>(c.width * c.height * 4));
        EXPECT_EQ(texture->rgba[0], c.firstRed);
        // The last pixel takes the final four bytes in the order red, green, blue, alpha, so green
        // is third from the end.
        EXPECT_EQ(texture->rgba[texture->rgba.size() - 3], c.lastGreen);
        EXPECT_EQ(texture->rgba.back(), c.lastAlpha);
    }
}

TEST(PngDecoderTest, RowsRunFromTheTop) {
    const auto texture = DecodePng(MakePng(2, 3, 0), "Pic");
    ASSERT_TRUE(texture);
    // Pixel (x, y) holds (x*40, y*40, seed): the second row starts with green 40.
    EXPECT_EQ(texture->rgba[2 * 4 + 1], 40);
}

/// The PNG with the IHDR width replaced and its CRC fixed, so only the size is wrong.
std::vector<std::uint8_t> WithWidth(std::vector<std::uint8_t> png, std::uint32_t width) {
    // The width is big-endian at offset 16, after the 8-byte signature, the chunk length and the
    // chunk type.
    for (int i = 0; i < 4; ++i) png[16 + i] = static_cast<std::uint8_t>(width >> (24 - 8 * i));
    // A PNG chunk's CRC covers its type and data but not its length: 4 + 13 = 17 bytes from offset
    // 12, which puts the stored CRC at 12 + 17 = 29.
    const uLong crc = crc32(0, png.data() + 12, 17);
    for (int i = 0; i < 4; ++i) png[29 + i] = static_cast<std::uint8_t>(crc >> (24 - 8 * i));
    return png;
}

TEST(PngDecoderTest, BrokenOrOversizedFilesAreRefusedWithAReason) {
    const auto good = MakePng(16, 16, 3);
    auto badCrc = good;
    // Byte 30 lies inside the stored CRC at 29 to 32, so the header fields themselves stay intact.
    badCrc[30] ^= 0xFF;
    struct Case {
        const char* name;
        std::vector<std::uint8_t> bytes;
        const char* reason;
    };
    // The width is one above the limit, the smallest that must be refused.
    const Case cases[] = {
        {"empty", {}, "not a PNG"},
        {"not a PNG", {'G', 'I', 'F', '8', '9', 'a', 0, 0, 0, 0}, "not a PNG"},
        {"cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 2)),
         "PNG"},
        {"bad header checksum", badCrc, "PNG"},
        {"too wide", WithWidth(good, kMaxTextureSide + 1), "at most"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(DecodePng(c.bytes, "Pic", &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
}

}  // namespace
}  // namespace engine
