#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/catalogue_manifest.h"

namespace engine {

struct ContentBuildOptions {
    /// The content folder: the source list and every file it names, by paths relative to this folder.
    std::filesystem::path sourceFolder;
    /// The source list's file name within the source folder.
    std::string listFile = "catalogue.json";
    /// Where the built catalogue goes; created when missing.
    std::filesystem::path outFolder;
    /// Checks of data assets by their record type ("AnimatorController", ...) and of binary assets by their format
    /// ("ImageTargetDatabase", ...): the file's text or bytes in, the fault out (naming the field), empty when the
    /// content is good.
    std::map<std::string, std::function<std::string(std::string_view json)>, std::less<>> dataValidators;
};

struct ContentBuildReport {
    bool ok = false;
    /// Every fault found, one line each, naming the label, the asset and the file.
    std::vector<std::string> errors;
    CatalogueManifest manifest;
    std::size_t assetCount = 0;
    /// Distinct files of the built catalogue, the ones written by this build, and their bytes.
    std::size_t fileCount = 0;
    std::size_t filesWritten = 0;
    std::uint64_t totalBytes = 0;
};

/// Builds a content folder into a catalogue that `AssetCatalogue` reads.
///
/// The source list is {"labels": [{"label": "<name>", "assets": [{"name": ..., "kind": "data" | "texture" |
/// "template" | "audio" | "mesh" | "binary", "file": "<path in the source folder>", "type": "<record type>" (data,
/// optional) or "<format>" (binary, required), "template": "<registered template name>" (templates only, required)},
/// ...]}, ...]}.
///
/// Checks before anything is written: the list's shape and members, non-empty labels that appear once, asset names
/// that appear once per label, known kinds, file paths that stay inside the source folder and end as their kind
/// needs (.png, .json, .wav, .obj, .bin), files that exist, and content that decodes: PNG pictures, JSON data and
/// template data, RIFF/WAVE sounds, OBJ meshes (indices in range, finite numbers), and data and binary files of a
/// type with a validator in `dataValidators`. Any fault fails the whole build and writes nothing.
///
/// Output: each distinct file once as "<sha256>.<extension>" (a file already there with that content is kept), then
/// `catalogue.json` (see `CatalogueManifest`), both replaced atomically.
ContentBuildReport BuildContent(const ContentBuildOptions& options);

}  // namespace engine
