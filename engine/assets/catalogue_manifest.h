#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// What an asset decodes to: `data` a JSON record (`DataAsset`, or the type its decoder makes), `texture` a PNG
/// (`Texture`), `template` an object template (`ObjectTemplate`), `audio` a WAV file (`AudioFile`), `mesh` a
/// Wavefront OBJ triangle mesh (`MeshData`), `binary` a file of a format its type names (`BinaryFile`), which the
/// module that owns the format reads.
enum class AssetKind { Data, Texture, Template, Audio, Mesh, Binary };

const char* ToString(AssetKind kind);
std::optional<AssetKind> ParseAssetKind(std::string_view text);
/// The file name extension of a kind's files, without the dot: "json", "png", "json", "wav", "obj", "bin".
const char* FileExtensionOf(AssetKind kind);

/// One asset of a built catalogue.
struct CatalogueEntry {
    std::string name;
    AssetKind kind = AssetKind::Data;
    /// The content-addressed file: "<sha256>.<extension>", a plain name in the catalogue's folder.
    std::string file;
    std::uint64_t size = 0;
    std::string sha256;
    /// Data assets: the record type its decoder is registered under ("GameDataSO"); may be empty. Binary assets: the
    /// format of the file ("ImageTargetDatabase"); required.
    std::string typeName;
    /// Template assets: the name of the template registered with the runtime.
    std::string templateName;
};

/// One labelled group: its assets in catalogue order.
struct CatalogueLabel {
    std::string label;
    std::vector<CatalogueEntry> assets;
};

/// The built catalogue (`catalogue.json` of a built content folder).
///
/// Text form: {"format": 1, "catalogueVersion": "<16 hex digits>", "labels": [{"label": ..., "assets": [{"name",
/// "kind", "file", "size", "sha256", ["type"], ["template"]}, ...]}, ...]}. Labels keep their order, which is the
/// order look-ups by asset name go through. The version is derived from the labels, so any change of content
/// changes it.
struct CatalogueManifest {
    static constexpr int kFormat = 1;

    std::string catalogueVersion;
    std::vector<CatalogueLabel> labels;

    /// Reads and checks a catalogue: format 1, unique non-empty labels, unique non-empty names within a label, known
    /// kinds, a 64-digit hash, a file named exactly "<hash>.<extension of the kind>", templates with a template
    /// name, binary assets with a type. Nothing, with the first fault in `error`, otherwise.
    static std::optional<CatalogueManifest> Parse(std::string_view text, std::string* error = nullptr);
    /// The text form, pretty-printed; `catalogueVersion` is recomputed from the labels.
    std::string ToJson() const;
    /// The version of these labels: the first 16 hex digits of the hash of their text form.
    std::string ComputeVersion() const;

    const CatalogueLabel* FindLabel(std::string_view label) const;
};

}  // namespace engine
