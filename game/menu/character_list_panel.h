#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/component.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_payload.h"

namespace engine {
class GameObject;
class PageSnapper;
class UISlider;
class UIText;
}  // namespace engine

namespace vexor {

class CharBotContainerBehaviour;
struct CharacterData;
class GameMaster;

/// The ids of a list laid out in pages of `perPage`, from the last id to the first; the first page holds the
/// remainder (count mod `perPage`), or a full page when the count is a multiple of it.
std::vector<std::vector<std::string>> LayOutCharacterPages(const std::vector<std::string>& ids,
                                                           std::size_t perPage = 4);

/// The key of a character's frame picture: "FRAME_" + id, or "FRAME_" + id + "_0" for a character with several
/// pictures on the packs.
std::string FramePictureKey(const CharacterData& character);

/// What the robot and car selection panels share: a vertical page snapper of pages of four items, the name, level
/// and experience bar of the chosen one, and its 3D model inside a container, made once per key and cached.
class CharacterListPanel : public engine::Component {
public:
    static constexpr std::size_t kItemsPerPage = 4;

    // Configured.
    engine::PageSnapper* snapper = nullptr;
    engine::UIText* nameText = nullptr;
    engine::UIText* levelText = nullptr;
    engine::UISlider* expBar = nullptr;
    engine::GameObject* modelContainer = nullptr;

    /// The items made, by character id.
    const std::map<std::string, CharBotContainerBehaviour*, std::less<>>& items() const { return items_; }
    /// The model shown now; null when none.
    engine::GameObject* shownModel() const { return shownModel_.lock().get(); }
    /// The models made so far, by registry key.
    std::size_t cachedModelCount() const { return models_.size(); }

    /// Chooses the character `cid` (a press on its item, UIBUTTON_SELECTION_CHANGED with the id).
    virtual void Select(const std::string& cid) = 0;

protected:
    /// Registers (or removes) the handler of UIBUTTON_SELECTION_CHANGED with a character id.
    void ObserveSelections(bool add);
    /// Replaces the pages with `ids` laid out by `LayOutCharacterPages`, each item set up by `setup`.
    void BuildPages(const std::vector<std::string>& ids,
                    const std::function<void(CharBotContainerBehaviour&, const CharacterData&)>& setup);
    /// Shows the character's name, "LEVEL " + its level, and an empty experience bar.
    void ShowDetails(const GameMaster& master, const CharacterData& character);
    /// Hides the model shown so far; shows the cached model of `key`, or makes it from the registry inside the
    /// container, named `key`, and caches it. A key missing from the registry is logged as a content error.
    void ShowModel(const GameMaster& master, const std::string& key);
    /// Forgets the cached models and destroys them.
    void ClearModels();

private:
    void OnSelectionChanged(DvSender sender, const DvPayload& e);

    std::map<std::string, CharBotContainerBehaviour*, std::less<>> items_;
    std::vector<std::weak_ptr<engine::GameObject>> pages_;
    std::map<std::string, std::weak_ptr<engine::GameObject>, std::less<>> models_;
    std::weak_ptr<engine::GameObject> shownModel_;
};

}  // namespace vexor
