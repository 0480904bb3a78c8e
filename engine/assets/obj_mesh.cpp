/*
 * Turns OBJ text into an indexed triangle mesh in one pass over the lines. Each line is cut into
 * words and its first word picks the branch: position, uv and normal lines fill three tables, and
 * face lines turn their corners into shared vertices and triangles. The helpers report a bad word
 * by throwing BadObj, which ParseObjMesh catches and turns into an error text with the line
 * number. Indices are resolved against what has been read so far, so a face can only use items
 * defined above it.
 */
#include "engine/assets/obj_mesh.h"

#include <charconv>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace engine {

namespace {

// Carries only the reason for a fault. Its own type lets the catch in ParseObjMesh pick out bad
// input and leave other runtime errors alone.
struct BadObj : std::runtime_error {
    using std::runtime_error::runtime_error;
};

/// Splits a line into words at spaces and tabs.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t'))
            ++i;
        const std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t')
            ++i;
        // Trailing blanks leave `start` at the end of the line, and this test keeps that from
        // adding an empty word.
        if (i > start) out.push_back(line.substr(start, i - start));
    }
    return out;
}

float Number(std::string_view word) {
    double value = 0;
    const auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value);
    // The whole word has to be consumed, so "1.5x" is refused instead of being read as 1.5.
    if (ec != std::errc() || end != word.data() + word.size())
        throw BadObj("\"" + std::string(word) + "\" is not a number");
    // from_chars accepts "inf" and "nan", so they have to be caught here. The bound lies just
    // under the largest float (about 3.4e38), which keeps the cast below in range.
    if (!std::isfinite(value) || std::fabs(value) > 3.0e38)
        throw BadObj("\"" + std::string(word) + "\" is not a finite number");
    return static_cast<float>(value);
}

/// A 1-based (or negative, from the end) index into `count` items, as 0-based; -1 for an empty part.
long Index(std::string_view part, std::size_t count, const char* what) {
    if (part.empty()) return -1;
    long value = 0;
    const auto [end, ec] = std::from_chars(part.data(), part.data() + part.size(), value);
    if (ec != std::errc() || end != part.data() + part.size())
        throw BadObj("the " + std::string(what) + " index \"" + std::string(part) + "\" is not a whole number");
    // With 5 items, 1 gives 0, -1 gives 5 - 1 = 4, and -6 gives -1, which the check below refuses.
    const long resolved = value < 0 ? static_cast<long>(count) + value : value - 1;
    if (value == 0 || resolved < 0 || resolved >= static_cast<long>(count))
        throw BadObj("the " + std::string(what) + " index " + std::to_string(value) + " is out of range (" +
                     std::to_string(count) + " defined so far)");
    return resolved;
}

}  // namespace

std::optional<MeshData> ParseObjMesh(std::string_view text, std::string* error) {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;
    std::vector<Vec2> uvs;
    MeshData mesh;
    std::map<std::tuple<long, long, long>, std::uint32_t> vertices;
    int withUv = -1;  // Unknown until the first corner: then whether every corner has one.
    int withNormal = -1;
    std::size_t lineNumber = 0;
    try {
        std::size_t pos = 0;
        // The last line may lack a newline: find then gives npos, min turns it into the text size,
        // and `pos` ends one past the size, which stops the loop. Text that ends in a newline gets
        // one more pass with an empty line, since substr at the size is still valid.
        while (pos <= text.size()) {
            const std::size_t end = std::min(text.find('\n', pos), text.size());
            std::string_view line = text.substr(pos, end - pos);
            pos = end + 1;
            // Counted before blank and comment lines are skipped, so the number in an error
            // matches the line in the file, starting from 1.
            ++lineNumber;
            if (const auto hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
            // Text with CRLF line ends would otherwise keep the carriage return on its last word,
            // and Number or Index would refuse it.
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            const auto words = Words(line);
            if (words.empty()) continue;
            const std::string_view keyword = words[0];
            if (keyword == "v" || keyword == "vn") {
                if (words.size() != 4 && !(keyword == "v" && words.size() == 5))
                    throw BadObj("\"" + std::string(keyword) + "\" needs 3 numbers");
                const Vec3 v{Number(words[1]), Number(words[2]), Number(words[3])};
                if (words.size() == 5) Number(words[4]);  // The weight is checked, then unused.
                (keyword == "v" ? positions : normals).push_back(v);
            } else if (keyword == "vt") {
                if (words.size() < 2 || words.size() > 4) throw BadObj("\"vt\" needs 1 to 3 numbers");
                const float u = Number(words[1]);
                const float v = words.size() > 2 ? Number(words[2]) : 0.0f;
                if (words.size() > 3) Number(words[3]);
                uvs.push_back({u, v});
            } else if (keyword == "f") {
                if (words.size() < 4) throw BadObj("a face needs at least 3 corners");
                std::vector<std::uint32_t> corners;
                for (std::size_t i = 1; i < words.size(); ++i) {
                    const std::string_view corner = words[i];
                    // Cuts the corner at its first two slashes. "7//3" gives p "7", an empty t and
                    // n "3"; "7/2" leaves n empty; "7" has no slash, so p is the whole word.
                    const auto slash1 = corner.find('/');
                    const auto slash2 =
                        slash1 == std::string_view::npos ? std::string_view::npos : corner.find('/', slash1 + 1);
                    const std::string_view p = corner.substr(0, slash1);
                    const std::string_view t =
                        slash1 == std::string_view::npos
                            ? std::string_view()
                            : corner.substr(slash1 + 1, slash2 == std::string_view::npos ? std::string_view::npos
                                                                                         : slash2 - slash1 - 1);
                    const std::string_view n =
                        slash2 == std::string_view::npos ? std::string_view() : corner.substr(slash2 + 1);
                    // Index answers -1 for an empty part, which is fine for an absent uv or normal
                    // but would be used as a subscript for a position.
                    if (p.empty()) throw BadObj("the corner \"" + std::string(corner) + "\" has no position index");
                    const long pi = Index(p, positions.size(), "position");
                    const long ti = Index(t, uvs.size(), "uv");
                    const long ni = Index(n, normals.size(), "normal");
                    const int hasUv = ti >= 0 ? 1 : 0;
                    const int hasNormal = ni >= 0 ? 1 : 0;
                    // The first corner of the text decides for the whole mesh, across all faces.
                    // This keeps the uv and normal arrays either empty or exactly as long as the
                    // positions.
                    if (withUv < 0) withUv = hasUv;
                    if (withNormal < 0) withNormal = hasNormal;
                    if (hasUv != withUv) throw BadObj("some corners have uvs and some do not");
                    if (hasNormal != withNormal) throw BadObj("some corners have normals and some do not");
                    // The key is the index triple and not the coordinates, so two "v" lines with
                    // equal numbers stay separate vertices. The value offered is the vertex count
                    // before the push below, which is the index the new vertex will get. The faces
                    // "1 2 3" and "1 3 4" together make four vertices, not six.
                    const auto [it, added] = vertices.try_emplace({pi, ti, ni}, mesh.positions.size());
                    if (added) {
                        mesh.positions.push_back(positions[pi]);
                        if (hasUv) mesh.uvs.push_back(uvs[ti]);
                        if (hasNormal) mesh.normals.push_back(normals[ni]);
                    }
                    corners.push_back(it->second);
                }
                // Every triangle starts at the first corner and keeps the order of the face.
                // Corners 0 1 2 3 give 0 1 2 and 0 2 3; n corners give n - 2 triangles.
                for (std::size_t i = 1; i + 1 < corners.size(); ++i)
                    mesh.indices.insert(mesh.indices.end(), {corners[0], corners[i], corners[i + 1]});
            } else if (keyword == "o" || keyword == "g" || keyword == "s" || keyword == "usemtl" ||
                       keyword == "mtllib") {
                continue;
            } else {
                throw BadObj("unknown statement \"" + std::string(keyword) + "\"");
            }
        }
    } catch (const BadObj& fault) {
        if (error) *error = "line " + std::to_string(lineNumber) + ": " + fault.what();
        return std::nullopt;
    }
    // Empty text, or text with only vertex lines, gets here without a throw and is still refused.
    if (mesh.indices.empty()) {
        if (error) *error = "there are no faces";
        return std::nullopt;
    }
    return mesh;
}

}  // namespace engine
