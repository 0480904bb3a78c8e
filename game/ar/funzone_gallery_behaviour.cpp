/*
 * Lists the album into three parallel vectors and shows them a page at a time, with one chosen
 * picture enlarged. Open() fills the vectors, and Layout() and Choose() turn a button's place on
 * the page into an index into them. The enlarged picture is passed to the preview through the
 * GameMaster's loadedObjects, where this component keeps at most one entry and removes it itself.
 */
#include "game/ar/funzone_gallery_behaviour.h"

#include "engine/ar/file_camera_source.h"
#include "engine/ar/media_capture.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_text.h"
#include "game/ar/funzone_manager.h"
#include "game/ar/funzone_pictures.h"
#include "game/core/game_master.h"

namespace vexor {

void FunzoneGalleryBehaviour::Open() {
    if (!gallery) gallery = runtime().FindService<engine::ar::Gallery>();
    names_.clear();
    paths_.clear();
    videos_.clear();
    if (gallery) {
        // The listing is walked backwards to put the newest first. The three vectors grow
        // together, so one index addresses the same file in all of them.
        const auto listed = gallery->List(FunzoneManager::kAlbum);
        for (auto it = listed.rbegin(); it != listed.rend(); ++it) {
            names_.push_back(it->name);
            paths_.push_back(it->path.string());
            videos_.push_back(it->video);
        }
    }
    page_ = 0;
    if (panel) panel->SetActive(true);
    Layout();
    Choose(0);
}

void FunzoneGalleryBehaviour::Close() {
    if (panel) panel->SetActive(false);
}

// With 4 buttons and 9 files, pages 0 and 1 can advance (4 < 9, 8 < 9) but page 2 cannot (12 < 9
// fails).
void FunzoneGalleryBehaviour::NextPage() {
    if ((page_ + 1) * int(items.size()) < int(names_.size())) ++page_;
    Layout();
}

void FunzoneGalleryBehaviour::PreviousPage() {
    if (page_ > 0) --page_;
    Layout();
}

void FunzoneGalleryBehaviour::Layout() {
    for (std::size_t i = 0; i < items.size(); ++i) {
        // On page 2 with 4 buttons, button 0 maps to file 8; buttons past the last file are
        // hidden.
        const std::size_t index = std::size_t(page_) * items.size() + i;
        const bool used = index < names_.size();
        items[i]->SetActive(used);
        if (!used) continue;
        if (engine::GameObject* label = items[i]->FindChild("Label"))
            if (auto* text = label->GetComponent<engine::UIText>())
                text->SetText((videos_[index] ? "Video: " : "Foto: ") + names_[index]);
    }
}

// The item is a position on the current page, not in the album, and a negative one counts as 0.
void FunzoneGalleryBehaviour::Choose(int item) {
    const std::size_t index = std::size_t(page_) * items.size() + std::size_t(std::max(item, 0));
    GameMaster* master = GameMaster::instance;
    // The old entry goes before anything can fail, so neither early return below leaves a stale
    // picture registered.
    if (master && !shownKey_.empty()) master->loadedObjects.erase(shownKey_);
    shownKey_.clear();
    if (preview) preview->SetSprite("");
    if (index >= names_.size()) {
        if (caption) caption->SetText("Belum ada foto atau video");
        return;
    }
    engine::ar::CameraFrame picture;
    std::string error;
    const bool read = videos_[index] ? engine::ar::ReadVideoFirstFrame(paths_[index], picture, error)
                                     : engine::ar::ReadPicture(paths_[index], picture, error);
    if (!read) {
        runtime().log().Warning("FunzoneGalleryBehaviour: " + error);
        if (caption) caption->SetText(names_[index] + " tidak bisa dibuka");
        return;
    }
    if (master) {
        // The counter gives each picture a new key, so a key never refers to two different
        // pictures.
        shownKey_ = "FUNZONE_GALLERY_" + std::to_string(++shownCount_);
        master->loadedObjects[shownKey_] = TextureAsset(shownKey_, picture);
    }
    if (preview) preview->SetSprite(shownKey_);
    if (caption) caption->SetText(names_[index]);
}

void FunzoneGalleryBehaviour::OnDestroy() {
    if (GameMaster* master = GameMaster::instance; master && !shownKey_.empty()) master->loadedObjects.erase(shownKey_);
}

}  // namespace vexor
