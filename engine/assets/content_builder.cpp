/*
 * Turns a source list into a folder of content-named files and a `catalogue.json`. `BuildContent`
 * first makes a pending asset of each well-formed list entry, then checks each distinct source
 * file with `CheckSource` and the validators, and writes nothing until all of that has passed
 * without an error. The `files` map carries the hash, size and verdict of a source from the check
 * to the writing. Faults in entries and sources are collected so that one run can report many,
 * while a failed write ends the build at once.
 */
#include "engine/assets/content_builder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <string_view>
#include <system_error>

#include "engine/assets/asset_cache.h"
#include "engine/assets/hashing_file_writer.h"
#include "engine/assets/obj_mesh.h"
#include "engine/assets/png_decoder.h"
#include "engine/assets/sha256.h"
#include "engine/platform/file_io.h"

namespace engine {

namespace {

using Json = nlohmann::json;

/// One distinct source file and what the build learnt of it.
struct SourceFile {
    std::filesystem::path path;
    // The kind of the first asset that names the file; a data and a template asset may share one
    // JSON file, as both have the same extension.
    AssetKind kind = AssetKind::Data;
    std::string sha256;
    std::uint64_t size = 0;
    // Separate from `usable`, so a file that failed is not checked and reported again for its next
    // asset.
    bool checked = false;
    bool usable = false;
};

std::string Quote(const std::string& text) { return "\"" + text + "\""; }

/// Where the JSON `text` breaks and how ("line 3, column 14: unexpected '}'"), or empty when it parses.
std::string JsonSyntaxError(std::string_view text) {
    try {
        [[maybe_unused]] const Json parsed = Json::parse(text);
        return {};
    } catch (const Json::parse_error& e) {
        // The parser counts the byte it stopped at from 1; lines and columns are counted here from the text.
        const std::size_t stop = std::min<std::size_t>(e.byte == 0 ? 0 : e.byte - 1, text.size());
        std::size_t line = 1;
        std::size_t column = 1;
        for (std::size_t i = 0; i < stop; ++i) {
            if (text[i] == '\n') {
                ++line;
                column = 1;
            } else {
                ++column;
            }
        }
        // The library's own prefix up to the first ": " is cut, since the position is put in front
        // again below; without a colon the whole message stays.
        std::string what = e.what();
        // "[json.exception.parse_error.101] parse error at line 3, column 14: syntax error while parsing ..."
        if (const std::size_t colon = what.find(": "); colon != std::string::npos) what = what.substr(colon + 2);
        return "line " + std::to_string(line) + ", column " + std::to_string(column) + ": " + what;
    }
}

/// A relative path that stays inside the folder: no root, no "..", no empty parts.
bool IsContainedPath(const std::string& text) {
    // JSON strings can hold a zero byte, at which a C file call would end the path. Backslashes
    // are refused because they separate folders on Windows but are plain characters elsewhere.
    if (text.empty() || text.find('\0') != std::string::npos || text.find('\\') != std::string::npos) return false;
    const std::filesystem::path path(text);
    // On Windows "C:a.png" is not absolute yet names a drive, hence the second test.
    if (path.is_absolute() || path.has_root_name()) return false;
    // Compares whole parts, so "a..b.png" passes, while "x/../a.png" is refused even though it
    // ends up inside, and "x/" is refused for its empty last part.
    for (const auto& part : path)
        if (part == ".." || part.empty()) return false;
    return true;
}

std::string Lower(std::string text) {
    // `tolower` is undefined for negative values other than EOF, which bytes above 127 become
    // where `char` is signed.
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

/// Reads, hashes and checks one source file for its kind. Empty on success, else the fault.
std::string CheckSource(SourceFile& file) {
    std::error_code ec;
    if (!std::filesystem::exists(file.path, ec)) return "does not exist";
    if (!std::filesystem::is_regular_file(file.path, ec)) return "is not a regular file";
    // Sounds are hashed from disk instead of being loaded whole, so the size limit below is not
    // applied to them. Of their content just the 12-byte header is looked at: "RIFF" at 0, a
    // length field at 4 that is ignored, and "WAVE" at 8.
    if (file.kind == AssetKind::Audio) {
        std::ifstream in(file.path, std::ios::binary);
        char header[12] = {};
        in.read(header, sizeof header);
        if (in.gcount() != 12 || std::string_view(header, 4) != "RIFF" || std::string_view(header + 8, 4) != "WAVE")
            return "is not a RIFF/WAVE sound";
        std::string error;
        const auto hash = Sha256::HexOfFile(file.path, &error);
        if (!hash) return error;
        file.sha256 = *hash;
        file.size = std::filesystem::file_size(file.path, ec);
        return ec ? "cannot be read: " + ec.message() : std::string();
    }
    ReadFileError readError;
    const auto bytes = ReadFile(file.path, AssetCache::kMaxDecodedFileBytes, &readError);
    if (!bytes) return "cannot be read: " + readError.message;
    // Size and hash come from the same bytes in memory, so they agree even if the file changes
    // meanwhile.
    file.size = bytes->size();
    file.sha256 = Sha256::HexOf(*bytes);
    if (file.kind == AssetKind::Texture) {
        std::string error;
        if (!DecodePng(*bytes, {}, &error)) return "is not a usable PNG picture: " + error;
        return {};
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (file.kind == AssetKind::Mesh) {
        std::string error;
        if (!ParseObjMesh(text, &error)) return "is not a usable OBJ mesh: " + error;
        return {};
    }
    // A binary file's format is checked by its type's validator.
    if (file.kind == AssetKind::Binary) return {};
    if (const std::string broken = JsonSyntaxError(text); !broken.empty()) return "is not valid JSON at " + broken;
    return {};
}

/// Runs a data validator on a checked file.
std::string Validate(const SourceFile& file, const std::function<std::string(std::string_view)>& validator) {
    // The bytes were not kept from `CheckSource`, so the file is read again. The view given to the
    // validator ends with this call and must not be stored.
    ReadFileError readError;
    const auto bytes = ReadFile(file.path, AssetCache::kMaxDecodedFileBytes, &readError);
    if (!bytes) return "cannot be read: " + readError.message;
    return validator(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

/// Copies a checked file into the output folder under its content name, unless an identical file is there.
std::string WriteOutput(const SourceFile& file, const std::filesystem::path& out, bool& written) {
    const std::string name = file.sha256 + "." + FileExtensionOf(file.kind);
    std::error_code ec;
    // The size is compared first because that is cheap; the file is hashed only when the sizes
    // agree. An unreadable file gives no hash, compares unequal and is written anew. `written`
    // stays untouched on this path.
    if (std::filesystem::is_regular_file(out / name, ec) && std::filesystem::file_size(out / name, ec) == file.size &&
        Sha256::HexOfFile(out / name) == file.sha256)
        return {};
    HashingFileWriter writer;
    if (!writer.Open(out, name)) return writer.error();
    std::FILE* in = std::fopen(file.path.c_str(), "rb");
    if (!in) return "cannot open " + file.path.string();
    // A fixed buffer keeps memory use independent of the file size, which matters for sounds, as
    // they have no size limit here.
    std::vector<std::uint8_t> buffer(256 * 1024);
    std::size_t n = 0;
    bool ok = true;
    while (ok && (n = std::fread(buffer.data(), 1, buffer.size(), in)) > 0) ok = writer.Write(std::span(buffer.data(), n));
    // `fread` returns 0 at the end and on an error alike; `ferror` tells them apart and must be
    // asked before the stream is closed.
    const bool readFailed = std::ferror(in) != 0;
    std::fclose(in);
    if (!ok) return writer.error();
    if (readFailed) return "cannot read " + file.path.string();
    // The catalogue will promise the hash found by `CheckSource`, so a source edited since then
    // stops here, before `Commit` puts other bytes under that name.
    if (writer.FinishHash() != file.sha256) return file.path.string() + " changed while the content was being built";
    if (!writer.Commit()) return writer.error();
    written = true;
    return {};
}

}  // namespace

ContentBuildReport BuildContent(const ContentBuildOptions& options) {
    ContentBuildReport report;
    auto& errors = report.errors;
    const std::filesystem::path listPath = options.sourceFolder / options.listFile;

    ReadFileError readError;
    const auto listBytes = ReadFile(listPath, 16 * 1024 * 1024, &readError);
    if (!listBytes) {
        errors.push_back("the source list cannot be read: " + readError.message);
        return report;
    }
    const std::string_view listText(reinterpret_cast<const char*>(listBytes->data()), listBytes->size());
    // The text is parsed twice: here to get a position for the message, then without exceptions
    // for the value.
    if (const std::string broken = JsonSyntaxError(listText); !broken.empty()) {
        errors.push_back(listPath.string() + " is not valid JSON at " + broken);
        return report;
    }
    const Json root = Json::parse(listText, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        errors.push_back(listPath.string() + ": is not a JSON object");
        return report;
    }
    const auto labels = root.find("labels");
    if (labels == root.end() || !labels->is_array()) {
        errors.push_back(listPath.string() + ": has no \"labels\" array");
        return report;
    }

    // Members outside this set are errors, so a misspelt "tmplate" is reported rather than
    // ignored.
    static const std::set<std::string> kAssetMembers = {"name", "kind", "file", "type", "template"};
    std::map<std::string, std::size_t> labelIndex;
    // Two spellings of one path, "a.json" and "./a.json", are two entries here; the writing loop
    // merges them by content name.
    std::map<std::string, SourceFile> files;  // by relative path as written
    struct Pending {
        // An index rather than a pointer, as `manifest.labels` still grows and may move its
        // elements.
        std::size_t label;
        CatalogueEntry entry;
        std::string source;
    };
    std::vector<Pending> pending;

    for (std::size_t i = 0; i < labels->size(); ++i) {
        const Json& l = (*labels)[i];
        std::string where = "label " + std::to_string(i + 1);
        if (!l.is_object() || !l.contains("label") || !l["label"].is_string() || l["label"].get<std::string>().empty()) {
            errors.push_back(where + ": needs a non-empty \"label\" name");
            continue;
        }
        const std::string name = l["label"].get<std::string>();
        where = "label " + Quote(name);
        if (const auto [it, added] = labelIndex.try_emplace(name, i); !added) {
            errors.push_back(where + ": appears twice (labels " + std::to_string(it->second + 1) + " and " +
                             std::to_string(i + 1) + ")");
            continue;
        }
        report.manifest.labels.push_back(CatalogueLabel{name, {}});
        // Differs from `i` once a label was skipped: if the label at `i` 0 is refused, the one at
        // `i` 1 gets slot 0.
        const std::size_t labelSlot = report.manifest.labels.size() - 1;
        if (!l.contains("assets") || !l["assets"].is_array()) {
            errors.push_back(where + ": has no \"assets\" array");
            continue;
        }
        std::set<std::string> names;
        const Json& assets = l["assets"];
        for (std::size_t j = 0; j < assets.size(); ++j) {
            const Json& a = assets[j];
            std::string at = where + ", asset " + std::to_string(j + 1);
            if (!a.is_object()) {
                errors.push_back(at + ": is not an object");
                continue;
            }
            bool bad = false;
            for (const auto& [member, value] : a.items()) {
                if (!kAssetMembers.contains(member)) {
                    errors.push_back(at + ": unknown member " + Quote(member));
                    bad = true;
                } else if (!value.is_string()) {
                    errors.push_back(at + ": " + Quote(member) + " is not a string");
                    bad = true;
                }
            }
            if (bad) continue;
            // Relies on the loop above having refused non-string members, for which `get` would
            // throw. Absent members read as empty, so a missing and an empty "name" get the same
            // message.
            auto text = [&](const char* key) { return a.contains(key) ? a[key].get<std::string>() : std::string(); };
            CatalogueEntry entry;
            entry.name = text("name");
            if (entry.name.empty()) {
                errors.push_back(at + ": needs a non-empty \"name\"");
                continue;
            }
            at = where + ", asset " + Quote(entry.name);
            // Recorded before the remaining checks, so a repeated name is reported even when its
            // first asset turns out faulty.
            if (!names.insert(entry.name).second) {
                errors.push_back(at + ": the name appears twice in the label");
                continue;
            }
            const std::string kind = text("kind");
            const auto parsedKind = ParseAssetKind(kind);
            if (!parsedKind) {
                errors.push_back(at + ": unknown kind " + Quote(kind) +
                                 " (kinds: data, texture, template, audio, mesh, binary)");
                continue;
            }
            entry.kind = *parsedKind;
            entry.typeName = text("type");
            entry.templateName = text("template");
            if (!entry.typeName.empty() && entry.kind != AssetKind::Data && entry.kind != AssetKind::Binary) {
                errors.push_back(at + ": only data and binary assets have a \"type\"");
                continue;
            }
            if (entry.typeName.empty() && entry.kind == AssetKind::Binary) {
                errors.push_back(at + ": a binary asset needs a \"type\" naming its format");
                continue;
            }
            // Tests both directions: a template without a template name is refused, and so is
            // another kind that has one.
            if (entry.kind == AssetKind::Template ? entry.templateName.empty() : !entry.templateName.empty()) {
                errors.push_back(at + (entry.kind == AssetKind::Template ? ": needs a \"template\" name"
                                                                         : ": only template assets have a \"template\""));
                continue;
            }
            const std::string source = text("file");
            if (!IsContainedPath(source)) {
                errors.push_back(at + ": the file " + Quote(source) + " is not a path inside the content folder");
                continue;
            }
            const std::string extension = "." + std::string(FileExtensionOf(entry.kind));
            // The comparison ignores the case of the source's extension, so "Hero.PNG" is
            // accepted; the output name gets the lower-case form.
            if (Lower(std::filesystem::path(source).extension().string()) != extension) {
                errors.push_back(at + ": the file " + Quote(source) + " of a " + kind + " asset must end in " +
                                 extension);
                continue;
            }
            auto [file, added] = files.try_emplace(source);
            if (added) {
                file->second.path = options.sourceFolder / source;
                file->second.kind = entry.kind;
            } else if (FileExtensionOf(file->second.kind) != FileExtensionOf(entry.kind)) {
                errors.push_back(at + ": the file " + Quote(source) + " is used as two kinds of asset");
                continue;
            }
            pending.push_back(Pending{labelSlot, std::move(entry), source});
        }
    }

    // Each file is checked once, however many assets share it; a fault is told for its first asset.
    for (Pending& p : pending) {
        SourceFile& file = files[p.source];
        if (!file.checked) {
            file.checked = true;
            const std::string fault = CheckSource(file);
            file.usable = fault.empty();
            if (!file.usable)
                errors.push_back("label " + Quote(report.manifest.labels[p.label].label) + ", asset " +
                                 Quote(p.entry.name) + ": the file " + Quote(p.source) + " " + fault);
        }
        if (!file.usable) continue;
        // A type with no registered validator is accepted as it is. This runs for each asset
        // rather than once per file, because two assets may give one file different types.
        if (const auto validator = options.dataValidators.find(p.entry.typeName);
            (p.entry.kind == AssetKind::Data || p.entry.kind == AssetKind::Binary) &&
            validator != options.dataValidators.end()) {
            if (const std::string fault = Validate(file, validator->second); !fault.empty()) {
                errors.push_back("label " + Quote(report.manifest.labels[p.label].label) + ", asset " +
                                 Quote(p.entry.name) + ": the file " + Quote(p.source) + " is not a valid " +
                                 p.entry.typeName + ": " + fault);
                continue;
            }
        }
        p.entry.sha256 = file.sha256;
        p.entry.size = file.size;
        p.entry.file = file.sha256 + "." + FileExtensionOf(p.entry.kind);
        report.manifest.labels[p.label].assets.push_back(p.entry);
    }
    if (!errors.empty()) return report;

    std::string error;
    if (!EnsureFolder(options.outFolder, &error)) {
        errors.push_back("the output folder " + options.outFolder.string() + " cannot be made: " + error);
        return report;
    }
    std::set<std::string> writtenNames;
    for (const auto& [source, file] : files) {
        const std::string name = file.sha256 + "." + FileExtensionOf(file.kind);
        // Sources with equal content and extension share one output file: two copies of 500 bytes
        // count as one file and 500 bytes.
        if (!writtenNames.insert(name).second) continue;
        bool written = false;
        if (std::string fault = WriteOutput(file, options.outFolder, written); !fault.empty()) {
            errors.push_back("the file " + Quote(source) + " cannot be written: " + fault);
            return report;
        }
        ++report.fileCount;
        report.totalBytes += file.size;
        if (written) ++report.filesWritten;
    }
    for (const CatalogueLabel& label : report.manifest.labels) report.assetCount += label.assets.size();
    report.manifest.catalogueVersion = report.manifest.ComputeVersion();
    // Written last, so the files it names are in place before it appears; a build that fails
    // earlier leaves a previous catalogue as it was.
    if (!WriteFileAtomic(options.outFolder / "catalogue.json", report.manifest.ToJson(), &error)) {
        errors.push_back("the catalogue cannot be written: " + error);
        return report;
    }
    report.ok = true;
    return report;
}

}  // namespace engine
