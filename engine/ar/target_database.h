#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ar/camera_source.h"

namespace engine::ar {

/// What a database tells about one of its pictures.
struct TargetInfo {
    std::string name;
    /// Size of the picture as its features were computed (the longest side is scaled to a fixed reference).
    int width = 0;
    int height = 0;
    std::size_t features = 0;
};

/// Image targets: for each picture, its name and its features with descriptors, computed once when the picture is
/// added and kept in a file that `Load` reads back. Names are unique within a database.
class TargetDatabase {
public:
    struct Data;

    TargetDatabase();
    ~TargetDatabase();
    TargetDatabase(TargetDatabase&&) noexcept;
    TargetDatabase& operator=(TargetDatabase&&) noexcept;

    /// Adds a picture under `name`. Fails, with `error` set, on an empty name, a name already present, or a picture
    /// with too little texture to be recognised.
    bool AddPicture(const std::string& name, const CameraFrame& picture, std::string& error);
    bool AddPictureFile(const std::string& name, const std::string& path, std::string& error);

    /// Writes the database atomically (a temporary file renamed over `path`).
    bool Save(const std::string& path, std::string& error) const;
    /// Replaces this database with the file's; on a missing, truncated or malformed file it fails and stays as it was.
    bool Load(const std::string& path, std::string& error);
    /// The same from the bytes of a database file; `source` names them in `error`.
    bool LoadBytes(std::string_view bytes, const std::string& source, std::string& error);

    std::size_t Size() const;
    bool Empty() const { return Size() == 0; }
    std::vector<TargetInfo> Targets() const;

    /// For the tracker inside engine/ar.
    const Data& Internal() const { return *data_; }

private:
    std::unique_ptr<Data> data_;
};

/// The format name content catalogues give a target database file (a binary asset of this type).
inline constexpr const char* kTargetDatabaseType = "ImageTargetDatabase";

/// The content build's check of a target database file: empty when `bytes` load as a database of this tracker's
/// feature recipe, else why not.
std::string CheckTargetDatabase(std::string_view bytes);

/// The target name that `vexor ar targets build` gives a picture file: its file name without folder and extension.
std::string TargetNameFromPath(const std::string& path);

}  // namespace engine::ar
