/*
 * Encodes a block of RGBA bytes as PNG into a neighbouring ".part" file and renames it over the
 * target only after both the encoder and the close have succeeded. The public function checks the
 * sizes, owns the file handle and removes the temporary file on failure, while the helper does the
 * libpng work and answers just success or failure.
 */
#include "desktop/png_writer.h"

#include <png.h>

#include <cstdio>
#include <system_error>

namespace desktop {

namespace {

/// Writes the rows into an open file. libpng reports errors by longjmp, so this frame holds no C++ object whose
/// state a jump could leave half-changed: only plain values.
bool WriteRows(std::FILE* file, int width, int height, const std::uint8_t* rgba) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Set after setjmp and read after a possible longjmp, so it has to be volatile for its value
    // to be defined then.
    volatile bool written = false;
    // A libpng error inside the block lands here again with a nonzero value, which skips the block
    // and goes on to the clean-up.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                     PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y)
            png_write_row(png, rgba + static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4);
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
    return written;
}

}  // namespace

bool WritePng(const std::filesystem::path& path, int width, int height, const std::vector<std::uint8_t>& rgba,
              std::string* error) {
    auto fail = [error](std::string reason) {
        if (error) *error = std::move(reason);
        return false;
    };
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4)
        return fail("the picture has no pixels or the wrong number of them");
    const std::filesystem::path temporary = path.string() + ".part";
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return fail("cannot write " + temporary.string());

    const bool written = WriteRows(file, width, height, rgba.data());
    // Closing flushes buffered bytes, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    std::error_code ec;
    if (!written || !closed) {
        std::filesystem::remove(temporary, ec);
        return fail("cannot write " + path.string());
    }
    std::filesystem::rename(temporary, path, ec);
    if (ec) {
        std::filesystem::remove(temporary, ec);
        return fail("cannot move the picture to " + path.string());
    }
    return true;
}

}  // namespace desktop
