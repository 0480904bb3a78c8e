#pragma once

#include <string>
#include <vector>

#include "engine/core/component.h"

namespace engine {
class GameObject;
class UIImage;
class UIText;
namespace ar {
class Gallery;
}
}  // namespace engine

namespace vexor {

/// The fun zone's gallery: the photos and videos of the album "Brivanta Vexor", newest first, one page of
/// `items` at a time, and the chosen one shown large (a video by its first frame). A file that cannot be read is
/// said so in the caption; nothing in the album is changed here.
class FunzoneGalleryBehaviour : public engine::Component {
public:
    engine::GameObject* panel = nullptr;
    /// The item buttons of a page; each has a child "Label".
    std::vector<engine::GameObject*> items;
    engine::UIImage* preview = nullptr;
    engine::UIText* caption = nullptr;
    engine::ar::Gallery* gallery = nullptr;

    /// Reads the album (the runtime's gallery when none is set) and shows the panel with the newest item chosen.
    void Open();
    void Close();
    void Choose(int item);
    void NextPage();
    void PreviousPage();

    /// The file names listed now, newest first.
    const std::vector<std::string>& Listed() const { return names_; }
    /// The registry key of the picture shown large; empty when none.
    const std::string& ShownKey() const { return shownKey_; }

protected:
    void OnDestroy() override;

private:
    void Layout();
    std::vector<std::string> names_;
    std::vector<std::string> paths_;
    std::vector<bool> videos_;
    int page_ = 0;
    int shownCount_ = 0;
    std::string shownKey_;
};

}  // namespace vexor
