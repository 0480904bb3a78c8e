#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// A named set of pictures, each known by its name within the atlas and drawn from its own sprite key.
class SpriteAtlas {
public:
    std::string name;

    void Add(std::string spriteName, std::string spriteKey) { sprites_[std::move(spriteName)] = std::move(spriteKey); }
    /// The sprite key of the picture called `spriteName`, or nothing.
    std::optional<std::string> GetSprite(std::string_view spriteName) const {
        auto it = sprites_.find(spriteName);
        if (it == sprites_.end()) return std::nullopt;
        return it->second;
    }
    std::size_t size() const { return sprites_.size(); }

private:
    std::map<std::string, std::string, std::less<>> sprites_;
};

}  // namespace engine
