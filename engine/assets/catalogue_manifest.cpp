/*
 * Turns a catalogue into JSON text and back, and derives its version from its content.
 * `LabelsJson` feeds both `ToJson` and `ComputeVersion`, so the stored version describes the same
 * data as the stored labels. `Parse` works through the text from the outside in, fills a manifest
 * as it goes and gives up at the first fault, so a caller gets a complete catalogue or nothing. It
 * takes the version string as read.
 */
#include "engine/assets/catalogue_manifest.h"

#include <nlohmann/json.hpp>

#include <set>

#include "engine/assets/sha256.h"

namespace engine {

// These words are part of the stored text and of the hashed version, so changing one makes `Parse`
// refuse existing catalogues that use it.
const char* ToString(AssetKind kind) {
    switch (kind) {
        case AssetKind::Data:
            return "data";
        case AssetKind::Texture:
            return "texture";
        case AssetKind::Template:
            return "template";
        case AssetKind::Audio:
            return "audio";
        case AssetKind::Mesh:
            return "mesh";
        case AssetKind::Binary:
            return "binary";
    }
    return "unknown";
}

std::optional<AssetKind> ParseAssetKind(std::string_view text) {
    // Compares with `ToString` so that each spelling exists once; a new kind must be added to this
    // list as well, or it can be written but not read back.
    for (AssetKind kind :
         {AssetKind::Data, AssetKind::Texture, AssetKind::Template, AssetKind::Audio, AssetKind::Mesh, AssetKind::Binary})
        if (text == ToString(kind)) return kind;
    return std::nullopt;
}

const char* FileExtensionOf(AssetKind kind) {
    switch (kind) {
        case AssetKind::Texture:
            return "png";
        case AssetKind::Audio:
            return "wav";
        case AssetKind::Mesh:
            return "obj";
        case AssetKind::Data:
        // Data and templates share an extension, so the same JSON content used as both has one
        // file name.
        case AssetKind::Template:
            return "json";
        case AssetKind::Binary:
            return "bin";
    }
    return "bin";
}

namespace {

using Json = nlohmann::ordered_json;

// `ordered_json` keeps members in the order given here, and that order enters the hash: moving a
// member changes the version though no content changed.
nlohmann::ordered_json LabelsJson(const std::vector<CatalogueLabel>& labels) {
    Json out = Json::array();
    for (const CatalogueLabel& label : labels) {
        Json assets = Json::array();
        for (const CatalogueEntry& e : label.assets) {
            Json a = {{"name", e.name}, {"kind", ToString(e.kind)}, {"file", e.file}, {"size", e.size},
                      {"sha256", e.sha256}};
            // Left out when empty; `Parse` then leaves the field empty, so nothing is lost on the
            // way back.
            if (!e.typeName.empty()) a["type"] = e.typeName;
            if (!e.templateName.empty()) a["template"] = e.templateName;
            assets.push_back(std::move(a));
        }
        out.push_back({{"label", label.label}, {"assets", std::move(assets)}});
    }
    return out;
}

/// A string member, or nothing with `error` set when it is missing (and `required`) or not a string.
bool ReadString(const Json& object, const char* key, bool required, std::string& out, std::string& error,
                const std::string& where) {
    const auto it = object.find(key);
    if (it == object.end()) {
        if (required) error = where + ": \"" + key + "\" is missing";
        // An absent optional member counts as success and leaves `out` as it was; a JSON null is
        // present, so it fails the string test below.
        return !required;
    }
    if (!it->is_string()) {
        error = where + ": \"" + key + "\" is not a string";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::string CatalogueManifest::ComputeVersion() const {
    // Hashes the compact dump, so the indentation used by `ToJson` has no effect, but the order of
    // labels and assets does.
    return Sha256::HexOf(LabelsJson(labels).dump()).substr(0, 16);
}

std::string CatalogueManifest::ToJson() const {
    Json out = {{"format", kFormat}, {"catalogueVersion", ComputeVersion()}, {"labels", LabelsJson(labels)}};
    return out.dump(2) + "\n";
}

// The pointer leads into `labels` and may dangle once that vector is changed. Null when no label
// matches exactly.
const CatalogueLabel* CatalogueManifest::FindLabel(std::string_view label) const {
    for (const CatalogueLabel& l : labels)
        if (l.label == label) return &l;
    return nullptr;
}

std::optional<CatalogueManifest> CatalogueManifest::Parse(std::string_view text, std::string* errorOut) {
    std::string error;
    auto fail = [&](std::string why) -> std::optional<CatalogueManifest> {
        if (errorOut) *errorOut = std::move(why);
        return std::nullopt;
    };
    // With exceptions off, broken text yields a discarded value, which is tested next.
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded()) return fail("the catalogue is not valid JSON");
    if (!root.is_object()) return fail("the catalogue is not a JSON object");
    const auto format = root.find("format");
    // A format written as 1.0 is a float to the parser and is refused.
    if (format == root.end() || !format->is_number_integer() || format->get<long long>() != kFormat)
        return fail("the catalogue's \"format\" is not " + std::to_string(kFormat));
    CatalogueManifest manifest;
    if (!ReadString(root, "catalogueVersion", true, manifest.catalogueVersion, error, "the catalogue"))
        return fail(error);
    const auto labels = root.find("labels");
    if (labels == root.end() || !labels->is_array()) return fail("the catalogue has no \"labels\" array");

    std::set<std::string, std::less<>> seenLabels;
    for (std::size_t i = 0; i < labels->size(); ++i) {
        const Json& l = (*labels)[i];
        const std::string where = "label " + std::to_string(i);
        if (!l.is_object()) return fail(where + " is not an object");
        CatalogueLabel label;
        if (!ReadString(l, "label", true, label.label, error, where)) return fail(error);
        if (label.label.empty()) return fail(where + " has an empty name");
        if (!seenLabels.insert(label.label).second) return fail("the label \"" + label.label + "\" appears twice");
        const auto assets = l.find("assets");
        if (assets == l.end() || !assets->is_array()) return fail("the label \"" + label.label + "\" has no assets array");
        std::set<std::string, std::less<>> seenNames;
        for (std::size_t j = 0; j < assets->size(); ++j) {
            const Json& a = (*assets)[j];
            const std::string at = "label \"" + label.label + "\", asset " + std::to_string(j);
            if (!a.is_object()) return fail(at + " is not an object");
            CatalogueEntry entry;
            std::string kind;
            // `||` stops at the first failing read, so `error` describes that member.
            if (!ReadString(a, "name", true, entry.name, error, at) || !ReadString(a, "kind", true, kind, error, at) ||
                !ReadString(a, "file", true, entry.file, error, at) ||
                !ReadString(a, "sha256", true, entry.sha256, error, at) ||
                !ReadString(a, "type", false, entry.typeName, error, at) ||
                !ReadString(a, "template", false, entry.templateName, error, at))
                return fail(error);
            if (entry.name.empty()) return fail(at + " has an empty name");
            if (!seenNames.insert(entry.name).second)
                return fail(at + ": the name \"" + entry.name + "\" appears twice in the label");
            const auto parsedKind = ParseAssetKind(kind);
            if (!parsedKind) return fail(at + ": unknown kind \"" + kind + "\"");
            entry.kind = *parsedKind;
            const auto size = a.find("size");
            // The parser stores non-negative whole numbers as unsigned, so 0 and 1024 pass while
            // -5 and 1.5 are refused.
            if (size == a.end() || !size->is_number_unsigned()) return fail(at + ": \"size\" is not a byte count");
            entry.size = size->get<std::uint64_t>();
            // Comes before the file name check: once the hash is known to be hex digits, a name
            // equal to it plus an extension can hold no folder separator.
            if (!Sha256::IsHexDigest(entry.sha256)) return fail(at + ": \"sha256\" is not 64 lower-case hex digits");
            // The file name is checked exactly, so a catalogue cannot point the cache anywhere but at its own files.
            if (entry.file != entry.sha256 + "." + FileExtensionOf(entry.kind))
                return fail(at + ": the file \"" + entry.file + "\" is not named by its hash and kind");
            if (entry.kind == AssetKind::Template && entry.templateName.empty())
                return fail(at + ": a template asset needs a \"template\" name");
            if (entry.kind == AssetKind::Binary && entry.typeName.empty())
                return fail(at + ": a binary asset needs a \"type\" naming its format");
            label.assets.push_back(std::move(entry));
        }
        manifest.labels.push_back(std::move(label));
    }
    return manifest;
}

}  // namespace engine
