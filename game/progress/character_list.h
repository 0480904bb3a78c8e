#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vexor {

/// The collectible characters in their fixed order: robots (`VXR_`), then bosses (`BOS_`), then human power-up
/// characters (`CHR_`). Memory and the save file both follow this order, so it comes from one content file.
class CharacterList {
public:
    /// Parses and validates the order file's JSON: unique ids, each group with its own prefix, at least as many
    /// robots as starters. Answers nothing and fills `error` when the text is not a valid list.
    static std::optional<CharacterList> FromJson(std::string_view json, std::string* error = nullptr);
    /// The list built into the game from `content/data/kivet_order.json`.
    static const CharacterList& Builtin();

    const std::vector<std::string>& ids() const { return ids_; }
    std::size_t size() const { return ids_.size(); }
    /// The first `starterCount()` robots are the starters.
    std::size_t starterCount() const { return starters_; }
    bool IsStarter(std::string_view cid) const;
    std::size_t robotCount() const { return robots_; }
    std::size_t bossCount() const { return bosses_; }
    std::size_t humanCount() const { return ids_.size() - robots_ - bosses_; }

private:
    std::vector<std::string> ids_;
    std::size_t starters_ = 0;
    std::size_t robots_ = 0;
    std::size_t bosses_ = 0;
};

}  // namespace vexor
