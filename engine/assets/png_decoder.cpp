/*
 * Decodes PNG bytes held in memory into a Texture through libpng's simplified API. The signature,
 * the header and the side limits are checked in that order, and the pixel buffer is sized only
 * once they have passed. Refusals share one lambda that fills `error`, if given, and returns
 * nothing.
 */
#include "engine/assets/png_decoder.h"

#include <png.h>

#include <cstring>
#include <utility>

namespace engine {

std::optional<Texture> DecodePng(std::span<const std::uint8_t> bytes, std::string name, std::string* error) {
    auto fail = [&](std::string why) -> std::optional<Texture> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    // The size is tested first because png_sig_cmp reads 8 bytes.
    if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail("not a PNG file");

    png_image image;
    // libpng requires the struct to be zeroed and its version set before the read begins.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size()))
        return fail(std::string("bad PNG header: ") + image.message);
    if (image.width == 0 || image.height == 0 || image.width > kMaxTextureSide || image.height > kMaxTextureSide) {
        // Leaving between begin and finish means that the read state has to be released here.
        png_image_free(&image);
        return fail("the picture is " + std::to_string(image.width) + "x" + std::to_string(image.height) +
                    "; at most " + std::to_string(kMaxTextureSide) + " pixels a side are accepted");
    }
    // Set before PNG_IMAGE_SIZE, which works from the format: at 4 bytes a pixel, a 2x3 picture
    // needs 24 bytes.
    image.format = PNG_FORMAT_RGBA;
    Texture texture;
    texture.name = std::move(name);
    texture.width = static_cast<int>(image.width);
    texture.height = static_cast<int>(image.height);
    texture.rgba.resize(PNG_IMAGE_SIZE(image));
    // Finishing frees the image's internal state whether it succeeds or not.
    if (!png_image_finish_read(&image, nullptr, texture.rgba.data(), 0, nullptr))
        return fail(std::string("bad PNG data: ") + image.message);
    if (PNG_IMAGE_FAILED(image)) return fail(std::string("bad PNG data: ") + image.message);
    return texture;
}

}  // namespace engine
