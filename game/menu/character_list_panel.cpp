/*
 * Supplies the list, details and model display of a selection panel. `BuildPages` turns ids into
 * pages of rows and lets the caller's `setup` fill each row; a press on a row comes back as a
 * notification and ends in the derived class's `Select`. `ShowModel` keeps one model visible at a
 * time and reuses those already made. Pages and models are held by weak references, so each use
 * checks whether the object still exists.
 */
#include "game/menu/character_list_panel.h"

#include <algorithm>

#include "engine/assets/asset.h"
#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/turntable.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_text.h"
#include "game/core/character_data.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/game_master.h"
#include "game/menu/char_bot_container_behaviour.h"

namespace vexor {

namespace {

void FillParent(engine::UIRect& rect) {
    // Anchors on the parent's corners with no extra size make the rectangle follow the parent's
    // size.
    rect.SetAnchors({0, 0}, {1, 1});
    rect.SetPivot({0.5f, 0.5f});
    rect.SetSizeDelta({0, 0});
}

}  // namespace

std::vector<std::vector<std::string>> LayOutCharacterPages(const std::vector<std::string>& ids, std::size_t perPage) {
    std::vector<std::vector<std::string>> pages;
    // The zero check also guards the modulo below.
    if (ids.empty() || perPage == 0) return pages;
    const std::size_t remainder = ids.size() % perPage;
    // The short page comes first. Ten ids at four per page give a remainder of 2: page 0 holds ids
    // 9 and 8, page 1 holds 7 to 4, and page 2 holds 3 to 0.
    std::size_t room = remainder == 0 ? perPage : remainder;
    pages.emplace_back();
    for (auto it = ids.rbegin(); it != ids.rend(); ++it) {
        // A page is opened only when another id needs it, so the result never ends in an empty
        // page.
        if (room == 0) {
            pages.emplace_back();
            room = perPage;
        }
        pages.back().push_back(*it);
        --room;
    }
    return pages;
}

std::string FramePictureKey(const CharacterData& character) {
    return character.charPackagePose < 2 ? "FRAME_" + character.charCID : "FRAME_" + character.charCID + "_0";
}

void CharacterListPanel::ObserveSelections(bool add) {
    auto& bus = DvNotificationCenter::instance();
    const DvHandler handler = DvHandler::Of<&CharacterListPanel::OnSelectionChanged>(this);
    if (add)
        bus.AddObserver(handler, DvMessageCenter::UIBUTTON_SELECTION_CHANGED);
    else
        bus.RemoveObserver(handler, DvMessageCenter::UIBUTTON_SELECTION_CHANGED);
}

void CharacterListPanel::OnSelectionChanged(DvSender, const DvPayload& e) {
    // A payload that holds no string is ignored.
    if (const std::string* cid = e.TryGet<std::string>()) Select(*cid);
}

void CharacterListPanel::BuildPages(
    const std::vector<std::string>& ids,
    const std::function<void(CharBotContainerBehaviour&, const CharacterData&)>& setup) {
    // The old pages go before the checks below, so a failed build leaves an empty list. `items_`
    // holds plain pointers to rows inside these pages and must be cleared with them.
    for (const auto& page : pages_)
        if (auto object = page.lock()) runtime().DestroyImmediate(object.get());
    pages_.clear();
    items_.clear();
    const GameMaster* master = GameMaster::instance;
    if (!master || !snapper) {
        runtime().log().Error("selection panel: no game master or page snapper to build the list");
        return;
    }
    engine::GameObject* content = snapper->content ? snapper->content : &snapper->gameObject();
    const auto layout = LayOutCharacterPages(ids, kItemsPerPage);
    for (std::size_t p = 0; p < layout.size(); ++p) {
        engine::GameObject* page = runtime().CreateGameObject("Page" + std::to_string(p), content);
        FillParent(*page->AddComponent<engine::UIRect>());
        pages_.push_back(page->Ref());
        for (std::size_t row = 0; row < layout[p].size(); ++row) {
            const CharacterData* character = master->GetCharData(layout[p][row]);
            // An unknown id leaves its place on the page empty, because the position comes from
            // `row`, which still advances.
            if (!character) continue;
            CharBotContainerBehaviour* item =
                CharBotContainerBehaviour::Build(runtime(), page, character->charName);
            // The page's rows from the top, a quarter of the page each, with a gap between them.
            auto* rect = item->gameObject().GetComponent<engine::UIRect>();
            // Row 1 of 4 has its top at 0.75 and its bottom at 0.5.
            const float top = 1.0f - static_cast<float>(row) / static_cast<float>(kItemsPerPage);
            rect->SetAnchors({0, top - 1.0f / static_cast<float>(kItemsPerPage)}, {1, top});
            // Negative sizes shrink the row within its quarter: 16 units narrower and 12 lower.
            rect->SetSizeDelta({-16, -12});
            const std::string& id = layout[p][row];
            setup(*item, *character);
            // An id listed twice gets two rows, but the map keeps the later one.
            items_[id] = item;
        }
        snapper->AddPage(page);
    }
    snapper->UpdateLayout();
}

void CharacterListPanel::ShowDetails(const GameMaster& master, const CharacterData& character) {
    if (nameText) nameText->SetText(character.charName);
    // Without player data the level shown is 1.
    const int level = master.playerData ? master.playerData->VexorGetLV(character.charCID) : 1;
    if (levelText) levelText->SetText("LEVEL " + std::to_string(level));
    if (expBar) expBar->SetValue(0);
}

void CharacterListPanel::ShowModel(const GameMaster& master, const std::string& key) {
    // Hidden before the look-up, so a key that fails leaves no model on show instead of the
    // previous character's.
    if (auto shown = shownModel_.lock()) shown->SetActive(false);
    shownModel_.reset();
    if (auto it = models_.find(key); it != models_.end()) {
        if (auto model = it->second.lock(); model && !model->IsDestroyed()) {
            model->SetActive(true);
            shownModel_ = model;
            return;
        }
        // The cached model was destroyed elsewhere; its entry is dropped and the model is made
        // afresh below.
        models_.erase(it);
    }
    const engine::Asset* asset = master.GetLoadedObject(key);  // A missing key is logged by the look-up.
    if (!asset) return;
    const auto* model = asset->As<engine::ObjectTemplate>();
    if (!model) {
        runtime().log().Error("content error: " + key + " is not a model");
        return;
    }
    engine::GameObject* made =
        runtime().Instantiate(engine::TemplateData{model->templateName, key, model->data}, {}, {}, modelContainer, key);
    if (!made) {
        runtime().log().Error("content error: the model " + key + " could not be made from template " +
                              model->templateName);
        return;
    }
    // Models on the selection panels turn on the spot.
    if (!made->GetComponent<engine::Turntable>()) made->AddComponent<engine::Turntable>();
    // Only a model that was made is cached, so a key that failed is tried again next time.
    models_[key] = made->Ref();
    shownModel_ = made->Ref();
}

void CharacterListPanel::ClearModels() {
    // Models that are already gone are skipped. Clearing the cache makes the next `ShowModel`
    // build a new one rather than revive one being destroyed.
    for (auto& [key, model] : models_)
        if (auto object = model.lock(); object && !object->IsDestroyed()) runtime().Destroy(object.get());
    models_.clear();
    shownModel_.reset();
}

}  // namespace vexor
