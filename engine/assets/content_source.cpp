/*
 * Turns a catalogue location into the source that can read it: HTTP(S) addresses give an
 * HttpContentSource, file addresses and plain paths a FolderContentSource. Both ways split the
 * location into a base and a catalogue file, taking a last part that ends in ".json" as the file
 * and "catalogue.json" otherwise. Beyond a check that a local folder exists, nothing is read here,
 * so a missing catalogue shows only once it is fetched.
 */
#include "engine/assets/content_source.h"

#include <cctype>
#include <string_view>

#include "engine/assets/folder_content_source.h"
#include "engine/assets/http_content_source.h"

namespace engine {

namespace {

constexpr std::string_view kCatalogueFile = "catalogue.json";

// Lowers only `text`, so `prefix` has to be given in lower case; a capital letter in it never
// matches.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

bool EndsWith(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

/// Decodes "%XX" escapes of a file address; nothing for a broken escape or an encoded NUL.
std::optional<std::string> PercentDecode(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out.push_back(text[i]);
            continue;
        }
        // A "%4" at the end fails the length test before the second digit is read. With both
        // digits checked, `std::stoi` below cannot throw: "%2F" gives 47, a '/'.
        if (i + 2 >= text.size() || !std::isxdigit(static_cast<unsigned char>(text[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(text[i + 2])))
            return std::nullopt;
        const char c = static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
        if (c == '\0') return std::nullopt;
        out.push_back(c);
        i += 2;
    }
    return out;
}

}  // namespace

bool IsHttpLocation(const std::string& location) {
    return StartsWithNoCase(location, "http://") || StartsWithNoCase(location, "https://");
}

std::unique_ptr<ContentSource> OpenContentSource(const std::string& location, HttpClient* http,
                                                 const ContentSourceSettings& settings, std::string* error) {
    auto fail = [&](std::string why) -> std::unique_ptr<ContentSource> {
        if (error) *error = std::move(why);
        return nullptr;
    };
    if (location.empty()) return fail("no catalogue location given");

    if (IsHttpLocation(location)) {
        if (!http) return fail("no HTTP client for " + location);
        std::string base = location;
        std::string catalogueUrl;
        if (EndsWith(base, ".json")) {
            catalogueUrl = base;
            base = base.substr(0, base.rfind('/'));
        } else {
            while (!base.empty() && base.back() == '/') base.pop_back();
            catalogueUrl = base + "/" + std::string(kCatalogueFile);
        }
        if (base.find("://") == std::string::npos || base.substr(base.find("://") + 3).empty())
            return fail("not a usable address: " + location);
        return std::make_unique<HttpContentSource>(location, base, catalogueUrl, *http, settings);
    }

    std::filesystem::path path;
    if (StartsWithNoCase(location, "file://")) {
        const auto decoded = PercentDecode(std::string_view(location).substr(7));
        // Only local files: "file:///path" or "file://localhost/path".
        std::string rest = decoded ? *decoded : std::string();
        // Drops the nine letters of the host but keeps the slash, so "localhost/srv" becomes
        // "/srv"; another host leaves no leading slash and is refused below.
        if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
        if (!decoded || rest.empty() || rest[0] != '/') return fail("not a local file address: " + location);
        path = rest;
    } else if (StartsWithNoCase(location, "ftp://") || location.find("://") != std::string::npos) {
        return fail("unsupported catalogue address: " + location);
    } else {
        path = location;
    }
    std::string catalogueFile(kCatalogueFile);
    if (EndsWith(path.string(), ".json")) {
        catalogueFile = path.filename().string();
        path = path.parent_path();
        // A bare "list.json" has no parent path; it means the current folder.
        if (path.empty()) path = ".";
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec)) return fail("no content folder at " + path.string());
    return std::make_unique<FolderContentSource>(location, path, catalogueFile, settings.folderBytesPerFrame);
}

}  // namespace engine
