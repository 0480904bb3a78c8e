#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/assets/asset_cache.h"
#include "engine/assets/catalogue_manifest.h"

namespace engine {

/// Turns a data asset's JSON into the game's typed record, wrapped as an `Asset` of kind "data". Answers nothing,
/// with the reason in `error`, for JSON that is not a valid record of its type.
using DataDecoder = std::function<std::optional<Asset>(std::string_view json, std::string& error)>;

/// Decoders by the type name a catalogue gives its data assets ("GameDataSO", ...).
using DataDecoders = std::map<std::string, DataDecoder, std::less<>>;

/// Decodes one cached asset after checking its file against the catalogue's hash (a mismatching file is removed):
/// - data: the decoder of its type when one is registered, else a `DataAsset` with the text (which must parse);
/// - texture: a PNG as a `Texture` named after the asset;
/// - template: an `ObjectTemplate` with the catalogue's template name and the file's JSON as its data;
/// - audio: an `AudioFile` with the cached file's path (the file is hashed in place, never read whole);
/// - mesh: the OBJ file as `MeshData`;
/// - binary: a `BinaryFile` with its type and the cached file's path (hashed in place, like audio).
/// Nothing, with `error`, when the file is missing, damaged or not what its kind needs.
std::optional<Asset> DecodeAsset(const CatalogueEntry& entry, const AssetCache& cache, const DataDecoders& decoders,
                                 std::string* error);

}  // namespace engine
