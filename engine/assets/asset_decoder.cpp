/*
 * Turns a cached file into a shared, immutable asset value, in one of two ways chosen by the
 * entry's kind. Audio and binary files are verified where they lie and handed out as a path; the
 * other kinds are read into memory by a verified read and parsed from that one buffer.
 * Verification comes first on both ways, so no parser sees bytes that failed it.
 */
#include "engine/assets/asset_decoder.h"

#include <nlohmann/json.hpp>

#include <exception>
#include <memory>

#include "engine/assets/obj_mesh.h"
#include "engine/assets/png_decoder.h"

namespace engine {

std::optional<Asset> DecodeAsset(const CatalogueEntry& entry, const AssetCache& cache, const DataDecoders& decoders,
                                 std::string* error) {
    // `error` may be null: the reason is then dropped, and the caller learns only that nothing
    // came back.
    auto fail = [&](std::string why) -> std::optional<Asset> {
        if (error) *error = std::move(why);
        return std::nullopt;
    };
    if (entry.kind == AssetKind::Audio) {
        std::string why;
        if (!cache.VerifyInPlace(entry, &why)) return fail(why);
        return Asset::Of<AudioFile>("audio",
                                    std::make_shared<const AudioFile>(AudioFile{entry.name, cache.PathOf(entry).string()}));
    }
    if (entry.kind == AssetKind::Binary) {
        std::string why;
        if (!cache.VerifyInPlace(entry, &why)) return fail(why);
        return Asset::Of<BinaryFile>("binary", std::make_shared<const BinaryFile>(BinaryFile{
                                                   entry.name, entry.typeName, cache.PathOf(entry).string()}));
    }

    std::string why;
    auto bytes = cache.ReadVerified(entry, &why);
    if (!bytes) return fail(why);
    // A view into `bytes`, which dies when this function returns, so results that keep the text
    // copy it into their own string.
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());

    switch (entry.kind) {
        case AssetKind::Texture: {
            auto texture = DecodePng(*bytes, entry.name, &why);
            if (!texture) return fail("the texture \"" + entry.name + "\" cannot be decoded: " + why);
            return Asset::Of<Texture>("texture", std::make_shared<const Texture>(std::move(*texture)));
        }
        case AssetKind::Template: {
            if (!nlohmann::json::accept(text)) return fail("the template data of \"" + entry.name + "\" is not JSON");
            return Asset::Of<ObjectTemplate>(
                "template", std::make_shared<const ObjectTemplate>(ObjectTemplate{entry.templateName, std::string(text)}));
        }
        case AssetKind::Data: {
            // An entry without a type name takes the plain JSON way below, even if a decoder is
            // registered under the empty name.
            if (const auto it = decoders.find(entry.typeName); !entry.typeName.empty() && it != decoders.end()) {
                std::optional<Asset> decoded;
                try {
                    // An exception derived from std::exception becomes an ordinary failure:
                    // `decoded` stays empty and the check below reports the message.
                    decoded = it->second(text, why);
                } catch (const std::exception& e) {
                    why = e.what();
                }
                if (!decoded || !decoded->valid())
                    return fail("the data asset \"" + entry.name + "\" is not a valid " + entry.typeName +
                                (why.empty() ? std::string() : ": " + why));
                return decoded;
            }
            if (!nlohmann::json::accept(text)) return fail("the data asset \"" + entry.name + "\" is not JSON");
            return Asset::Of<DataAsset>("data",
                                        std::make_shared<const DataAsset>(DataAsset{entry.typeName, std::string(text)}));
        }
        case AssetKind::Mesh: {
            auto mesh = ParseObjMesh(text, &why);
            if (!mesh) return fail("the mesh \"" + entry.name + "\" cannot be read: " + why);
            return Asset::Of<MeshData>("mesh", std::make_shared<const MeshData>(std::move(*mesh)));
        }
        // Both kinds returned before the switch; a value that matches no case also ends at the
        // failure below.
        case AssetKind::Audio:
        case AssetKind::Binary:
            break;
    }
    return fail("unknown kind of \"" + entry.name + "\"");
}

}  // namespace engine
