/*
 * Makes a small content folder on disk for tests and builds it into a catalogue folder beside it.
 * The constructor writes the pictures, data and sound and fills the source list in memory; Build
 * then writes that list and runs the content builder, and BuiltFile finds an asset's output
 * through the returned report. Tests change the list or the files between construction and Build,
 * and may build again.
 */
#pragma once

#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/assets/content_builder.h"
#include "tests/engine/platform/temp_folder.h"

namespace engine::testing {

/// A PNG of `width` x `height` pixels, RGBA, each pixel (x, y, seed, 255): tells pictures and pixels apart.
inline std::vector<std::uint8_t> MakePng(int width, int height, std::uint8_t seed = 0,
                                         png_uint_32 format = PNG_FORMAT_RGBA) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = format;
    // The size macro reads width, height and format, so those must be set first.
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(image));
    const std::size_t channels = PNG_IMAGE_PIXEL_CHANNELS(format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (std::size_t c = 0; c < channels; ++c) {
                // The casts wrap at 256: x = 6 gives 240 and x = 7 gives 24. Columns and rows
                // repeat from 32 on, so larger pictures no longer have a distinct colour for each
                // pixel.
                const std::uint8_t values[4] = {static_cast<std::uint8_t>(x * 40), static_cast<std::uint8_t>(y * 40),
                                                seed, 255};
                // Formats with fewer channels take the first values only, so RGB drops the 255.
                // For a width of 3, channel 1 of pixel (2, 1) in RGBA is at (1 * 3 + 2) * 4 + 1 =
                // 21.
                pixels[(static_cast<std::size_t>(y) * width + x) * channels + c] = values[c];
            }
    // With no buffer the first call only reports the size needed; the second writes, and sets size
    // to the bytes used. The row stride of 0 means tightly packed rows.
    png_alloc_size_t size = 0;
    png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, nullptr);
    std::vector<std::uint8_t> out(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, nullptr)) << image.message;
    out.resize(size);
    return out;
}

/// A WAV header followed by `bytes` of sound data.
inline std::string MakeWav(std::size_t bytes, char fill = 'x') {
    std::string wav = "RIFF";
    // The zero bytes of the size field are added as a counted string, since a literal would end at
    // the first one. The result is 16 bytes longer than the sound data.
    wav += std::string(4, '\0') + "WAVEfmt ";
    wav += std::string(bytes, fill);
    return wav;
}

inline void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::filesystem::create_directories(path.parent_path());
    // Built from iterators, so zero bytes in the data are kept.
    WriteText(path, std::string(bytes.begin(), bytes.end()));
}

/// A small content folder, built into a catalogue folder:
/// - "Menu": "Pic" (3x2 picture), "Data" (a "TestRecord" data asset), "Crate" (a template), "Beep" (a sound);
/// - "Level": "Pic" (a 5x4 picture, another asset of the same name), "Crate" (the same template file again).
struct ContentFixture {
    // Must stay the first member: the two paths below are initialised from it, in order of
    // declaration.
    TempFolder temp;
    std::filesystem::path source = temp / "source";
    std::filesystem::path built = temp / "built";
    // Lives in memory only; an edit has no effect until Build writes it out.
    nlohmann::json list;

    explicit ContentFixture(std::size_t soundBytes = 64) {
        WriteBytes(source / "pics" / "menu.png", MakePng(3, 2, 1));
        WriteBytes(source / "pics" / "level.png", MakePng(5, 4, 2));
        std::filesystem::create_directories(source / "data");
        WriteText(source / "data" / "record.json", R"({"value": 7})");
        WriteText(source / "data" / "crate.json", R"({"colour": "red"})");
        WriteText(source / "data" / "beep.wav", MakeWav(soundBytes));
        list = nlohmann::json::parse(R"({"labels": [
            {"label": "Menu", "assets": [
                {"name": "Pic", "kind": "texture", "file": "pics/menu.png"},
                {"name": "Data", "kind": "data", "type": "TestRecord", "file": "data/record.json"},
                {"name": "Crate", "kind": "template", "template": "Crate", "file": "data/crate.json"},
                {"name": "Beep", "kind": "audio", "file": "data/beep.wav"}]},
            {"label": "Level", "assets": [
                {"name": "Pic", "kind": "texture", "file": "pics/level.png"},
                {"name": "Crate", "kind": "template", "template": "Crate", "file": "data/crate.json"}]}]})");
    }

    // Writes the list anew on each call but never the other source files, so a test's changes to
    // those survive.
    ContentBuildReport Build() {
        WriteText(source / "catalogue.json", list.dump(2));
        ContentBuildOptions options;
        options.sourceFolder = source;
        options.outFolder = built;
        return BuildContent(options);
    }

    /// The built file of an asset.
    std::filesystem::path BuiltFile(const ContentBuildReport& report, const std::string& label,
                                    const std::string& name) const {
        // Searches within the label, because "Pic" names a different picture in each of the two.
        for (const auto& l : report.manifest.labels)
            if (l.label == label)
                for (const auto& a : l.assets)
                    if (a.name == name) return built / a.file;
        // Records the failure without leaving the function, so the caller goes on with an empty
        // path.
        ADD_FAILURE() << "no built asset " << label << "/" << name;
        return {};
    }
};

}  // namespace engine::testing
