#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <utility>
#include <vector>

#include "engine/core/math.h"

namespace engine {

/// A decoded picture: RGBA pixels, row by row from the top.
struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;
};

/// A region of a texture drawn as a picture.
struct Sprite {
    std::shared_ptr<const Texture> texture;
    float x = 0, y = 0, width = 0, height = 0;  ///< The region, in pixels.
    Vec2 pivot;                                 ///< Normalised within the region; (0, 0) is the bottom left.
    float pixelsPerUnit = 100;
};

/// An object template as an asset: the name of a template registered with the runtime, and its data.
struct ObjectTemplate {
    std::string templateName;
    std::string data;  ///< Optional JSON the template's builder reads.
};

/// A data asset whose type has no decoder registered with the catalogue: its JSON text, checked to parse, and the
/// type name the catalogue gives it ("GameDataSO", ...).
struct DataAsset {
    std::string typeName;
    std::string json;
};

/// A sound as an asset: the WAV file in the local cache, checked against its content hash when it was loaded.
struct AudioFile {
    std::string name;
    std::string path;
};

/// A file of a format the catalogue does not read itself, as an asset: the file in the local cache, checked against
/// its size and content hash when it was loaded (hashed in place, never read whole). Its type names the format; the
/// module that owns the format reads and checks the rest.
struct BinaryFile {
    std::string name;
    std::string typeName;
    std::string path;
};

/// One loaded asset: what kind it is and a shared, typed value. Copies share the value.
class Asset {
public:
    Asset() = default;
    template <class T>
    static Asset Of(std::string kind, std::shared_ptr<const T> value) {
        Asset asset;
        asset.kind_ = std::move(kind);
        asset.type_ = std::type_index(typeid(T));
        asset.value_ = std::move(value);
        return asset;
    }

    bool valid() const { return static_cast<bool>(value_); }
    const std::string& kind() const { return kind_; }
    /// The value when it is a T; null otherwise.
    template <class T>
    const T* As() const {
        return value_ && type_ == std::type_index(typeid(T)) ? static_cast<const T*>(value_.get()) : nullptr;
    }
    template <class T>
    std::shared_ptr<const T> Share() const {
        return As<T>() ? std::static_pointer_cast<const T>(value_) : nullptr;
    }

private:
    std::string kind_;
    std::type_index type_ = std::type_index(typeid(void));
    std::shared_ptr<const void> value_;
};

}  // namespace engine
