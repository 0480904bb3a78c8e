#pragma once

#include <array>
#include <map>
#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class PageSnapper;
class UIImage;
class UIText;
}  // namespace engine

namespace vexor {

class CombinerItemBehaviour;

/// One slot of the combiner panel for a robot a combined robot needs: its frame picture and name.
struct CombinerSlot {
    engine::GameObject* root = nullptr;
    engine::UIImage* picture = nullptr;
    engine::UIText* name = nullptr;
};

/// The deck's combiner panel: one page per combined robot of `CombinerList` in a horizontal page snapper, and
/// under it the robots the robot of the page shown is made of. Built the first time it starts.
class DeckIntegrationScan : public engine::Component {
public:
    // Configured.
    std::vector<std::string> CombinerList;
    engine::PageSnapper* snapper = nullptr;
    engine::GameObject* itemContainer = nullptr;
    /// Milk-glass sprites by energy 0 to 3.
    std::array<std::string, 4> susuImage{};
    std::vector<CombinerSlot> combiningBots;

    bool init = false;
    /// Frame picture keys by robot id.
    std::map<std::string, std::string, std::less<>> miniFrames;
    /// Per page: the ids of the robots its combined robot needs.
    std::vector<std::vector<std::string>> combinerRequirement;

    /// Shows the robots page `index` needs (bound to the page snapper).
    void ActiveCombiner(int index);
    /// Hides the panel.
    void ClosePanel();

protected:
    void Start() override;

private:
    const std::string& MiniFrame(const std::string& cid);
};

}  // namespace vexor
