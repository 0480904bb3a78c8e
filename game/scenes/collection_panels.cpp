/*
 * Builds the deck panel and the leaderboard panel as trees of UI nodes, each with its controller
 * on the root. The builders store the pages, labels and images they make in fields of the
 * behaviours, with tabbed pages under the same index as their tab, and the tabs' listeners call
 * straight back into the controller. The deck panel also gets the detail card and the combiner
 * panel, made last and hidden at first. Menu buttons such as Back go another way: they carry a
 * menu id and a parameter instead of a listener.
 */
#include "game/scenes/collection_panels.h"

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/page_snapper.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_image.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_slider.h"
#include "engine/ui/ui_table.h"
#include "engine/ui/ui_text.h"
#include "game/menu/deck_detail_behaviour.h"
#include "game/menu/deck_integration_scan.h"
#include "game/menu/deck_master_controller.h"
#include "game/menu/ui_button_behaviour.h"
#include "game/online/leaderboard_item_behaviour.h"
#include "game/online/leaderboard_master_controller.h"

namespace vexor {
namespace {

using engine::GameObject;
using engine::Runtime;
using engine::Vec2;

// Makes the rectangle that the other helpers start from. Without a size it is zero by zero, as for
// the snappers' content nodes, which only give the pages a parent.
GameObject* Node(Runtime& rt, GameObject* parent, const std::string& name, Vec2 position = {}, Vec2 size = {}) {
    GameObject* object = rt.CreateGameObject(name, parent);
    auto* rect = object->AddComponent<engine::UIRect>();
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(size);
    return object;
}

engine::UIText* Label(Runtime& rt, GameObject* parent, const std::string& name, const std::string& text,
                      Vec2 position = {}, Vec2 size = {200, 32}) {
    auto* label = Node(rt, parent, name, position, size)->AddComponent<engine::UIText>();
    label->SetText(text);
    return label;
}

engine::UIImage* Picture(Runtime& rt, GameObject* parent, const std::string& name, const std::string& sprite,
                         Vec2 position, Vec2 size) {
    auto* image = Node(rt, parent, name, position, size)->AddComponent<engine::UIImage>();
    image->SetSprite(sprite);
    return image;
}

engine::UIButton* Button(Runtime& rt, GameObject* parent, const std::string& name, const std::string& caption,
                         Vec2 position, Vec2 size = {200, 64}) {
    GameObject* object = Node(rt, parent, name, position, size);
    object->AddComponent<engine::UIImage>();
    auto* button = object->AddComponent<engine::UIButton>();
    Label(rt, object, "Label", caption, {}, size);
    return button;
}

/// A generic menu button: posts UIBUTTON_GAMEPARAM_SELECT (or BACK) to the menu.
void MenuButton(Runtime& rt, GameObject* panel, const std::string& name, const std::string& caption, UIButtonID kind,
                int parameter, Vec2 position) {
    auto* generic = Button(rt, panel, name, caption, position)->gameObject().AddComponent<UIButtonBehaviour>();
    generic->buttonID = kind;
    generic->parameter = parameter;
}

// Builds the detail card and wires it to the deck controller, which has to outlive the listeners
// added here; it sits on the panel above these buttons. Part of the starting layout is read from
// the two behaviours (openRect, closeImgPos, normalPos), so the detail component is added before
// the nodes that need its values.
DeckDetailBehaviour* BuildDetail(Runtime& rt, GameObject* panel, DeckMasterController& deck) {
    GameObject* root = Node(rt, panel, "Detail", {}, {1280, 720});
    auto* detail = root->AddComponent<DeckDetailBehaviour>();
    detail->blackCurtaint = Node(rt, root, "Curtain", {}, {1280, 720});
    detail->blackCurtaint->AddComponent<engine::UIImage>()->SetColor({0, 0, 0, 0.7f});
    GameObject* card = Node(rt, root, "Panel", {0, 0}, detail->openRect);
    card->AddComponent<engine::UIImage>()->SetSprite("DECK_DETAIL_BG");
    detail->panelRect = card->GetComponent<engine::UIRect>();
    detail->largeImage = Picture(rt, card, "Picture", "", detail->closeImgPos, {300, 360});
    detail->largeImageRect = detail->largeImage->gameObject().GetComponent<engine::UIRect>();
    detail->CharaName = Label(rt, card, "Name", "", {147, 180}, {420, 40});
    detail->CharaDetail = Label(rt, card, "Story", "", {147, 100}, {420, 110});
    detail->CharaLevel = Label(rt, card, "Level", "", {60, 30}, {200, 30});
    detail->xpSlider = Node(rt, card, "XP", {250, 30}, {200, 20})->AddComponent<engine::UISlider>();
    detail->xpSlider->SetRange(0, 100);
    const char* stats[] = {"ACC", "ATK", "DEF", "HP"};
    // Paired with stats by index, so both lists must keep the same order: column 1 writes the ATK
    // label into CharaATK. The columns are 110 apart, from x -20 to 310.
    engine::UIText** fields[] = {&detail->CharaACC, &detail->CharaATK, &detail->CharaDEF, &detail->CharaHP};
    for (int i = 0; i < 4; ++i) {
        const float x = -20.0f + 110.0f * static_cast<float>(i);
        Label(rt, card, std::string(stats[i]) + "Caption", stats[i], {x, -10}, {100, 24});
        *fields[i] = Label(rt, card, stats[i], "", {x, -36}, {100, 28});
    }
    GameObject* poses = Node(rt, card, "Poses", deck.normalPos, {420, 90});
    detail->posePanel = poses->GetComponent<engine::UIRect>();
    for (int i = 0; i < 3; ++i)
        detail->poseImages.push_back(Picture(rt, poses, "Pose" + std::to_string(i), "",
                                             {-140.0f + 140.0f * static_cast<float>(i), 0}, {80, 80}));
    engine::UIButton* combiner = Button(rt, card, "Combiner", "Integrasi", {147, -150}, {220, 56});
    // Capturing the reference parameter refers to the controller itself, not to the parameter, so
    // the listener stays valid after this function returns, for as long as the controller lives.
    combiner->onClick.AddListener([&deck] { deck.OnCombinerButtonPressed(); });
    Button(rt, card, "Close", "Tutup", {340, 190}, {80, 48})->onClick.AddListener([&deck] { deck.CloseDetailPanel(); });
    // Closed from the start, as the card sets itself when it first starts.
    card->SetActive(false);
    // The Detail root stays active while its card and curtain are off, so the behaviour on it can
    // open them.
    detail->blackCurtaint->SetActive(false);
    deck.deckDetail = detail;
    deck.posePanel = detail->posePanel;
    deck.combinerButton = &combiner->gameObject();
    return detail;
}

// Builds the full-screen panel for combining robots. Unlike the detail card, its behaviour sits on
// the very node that is switched off at the end, so it has to be opened from outside; the deck
// controller gets the node as combinerScanPanel for that.
GameObject* BuildCombinerPanel(Runtime& rt, GameObject* panel, const std::array<std::string, 4>& milkGlasses,
                               const std::vector<std::string>& combinerList) {
    GameObject* root = Node(rt, panel, "CombinerPanel", {}, {1280, 720});
    root->AddComponent<engine::UIImage>()->SetColor({0, 0, 0, 0.85f});
    auto* scan = root->AddComponent<DeckIntegrationScan>();
    scan->CombinerList = combinerList;
    scan->susuImage = milkGlasses;
    GameObject* view = Node(rt, root, "Pages", {0, 120}, {480, 320});
    scan->snapper = view->AddComponent<engine::PageSnapper>();
    scan->snapper->axis = engine::SnapAxis::Horizontal;
    scan->snapper->content = Node(rt, view, "Content");
    // The same node as the snapper's content, so items the scan puts there are the pages the
    // snapper turns.
    scan->itemContainer = scan->snapper->content;
    scan->snapper->previousButton = Button(rt, root, "Previous", "<", {-300, 120}, {64, 64});
    scan->snapper->nextButton = Button(rt, root, "Next", ">", {300, 120}, {64, 64});
    GameObject* required = Node(rt, root, "Required", {0, -170}, {900, 200});
    for (int i = 0; i < 3; ++i) {
        GameObject* slot =
            Node(rt, required, "Slot" + std::to_string(i), {-300.0f + 300.0f * static_cast<float>(i), 0}, {200, 200});
        scan->combiningBots.push_back({slot, Picture(rt, slot, "Picture", "", {0, 20}, {150, 150}),
                                       Label(rt, slot, "Name", "", {0, -80}, {200, 30})});
        slot->SetActive(false);
    }
    Button(rt, root, "Close", "Tutup", {560, 300}, {80, 48})->onClick.AddListener([scan] { scan->ClosePanel(); });
    root->SetActive(false);
    return root;
}

}  // namespace

GameObject* BuildDeckPanel(Runtime& rt, GameObject* canvas, const std::array<std::string, 4>& milkGlasses,
                           const std::vector<std::string>& combinerList) {
    GameObject* panel = Node(rt, canvas, "DeckPanel", {}, {1280, 720});
    auto* deck = panel->AddComponent<DeckMasterController>();
    deck->susuSprite = milkGlasses;
    deck->titleText = Label(rt, panel, "Title", "", {0, 300}, {600, 48});
    GameObject* tabs = Node(rt, panel, "Tabs", {0, 240}, {900, 64});
    for (int i = 0; i < DeckGroups::kSeries; ++i) {
        // Names and captions count from 1, indices from 0: tab Series1 at x -260 selects panel 0,
        // tab Series2 at x 0 selects panel 1. A tab and its panel share a name under different
        // parents, so a search by name has to start from the right one.
        const std::string series = "Series" + std::to_string(i + 1);
        Button(rt, tabs, series, "Seri " + std::to_string(i + 1), {-260.0f + 260.0f * static_cast<float>(i), 0})
            ->onClick.AddListener([deck, i] { deck->OnDeckButtonSelected(i); });
        GameObject* seriesPanel = Node(rt, panel, series, {0, -20}, {1000, 420});
        GameObject* view = Node(rt, seriesPanel, "Pages", {}, deck->pageSize);
        auto* snapper = view->AddComponent<engine::PageSnapper>();
        snapper->axis = engine::SnapAxis::Vertical;
        snapper->content = Node(rt, view, "Content");
        snapper->previousButton = Button(rt, seriesPanel, "Up", "^", {520, 90}, {64, 64});
        snapper->nextButton = Button(rt, seriesPanel, "Down", "v", {520, -90}, {64, 64});
        // Each series has a snapper of its own that can report a settled page, but only the
        // selected series may change the deck's page: with panel 1 open, a report from panel 0 is
        // dropped. The index is captured by value, as the loop variable is gone when the event
        // comes.
        snapper->onPageSettled.AddListener([deck, i](int page) {
            if (deck->currentPanel == i) deck->OnPageChanged(page);
        });
        deck->deckParentPanels[static_cast<std::size_t>(i)] = seriesPanel;
        deck->VSSnaps[static_cast<std::size_t>(i)] = snapper;
    }
    // Carries the same id and parameter as the leaderboard's Site button, so those two values
    // alone do not tell the buttons apart.
    MenuButton(rt, panel, "Scan", "Scan Kivets", UIButtonID::GAMEPARAM_SELECT, 0, {400, -300});
    MenuButton(rt, panel, "Back", "Kembali", UIButtonID::BACK_BUTTON, 0, {-520, -300});
    BuildDetail(rt, panel, *deck);
    deck->combinerScanPanel = BuildCombinerPanel(rt, panel, milkGlasses, combinerList);
    return panel;
}

GameObject* BuildLeaderboardPanel(Runtime& rt, GameObject* canvas) {
    // Registered before the controller is given the template's name below, so that the name can be
    // resolved when rows are made.
    LeaderboardItemBehaviour::RegisterTemplate(rt);
    GameObject* panel = Node(rt, canvas, "LeaderboardPanel", {}, {1280, 720});
    auto* board = panel->AddComponent<LeaderboardMasterController>();
    board->leaderboardItemTemplate = LeaderboardItemBehaviour::kTemplateName;
    GameObject* tabs = Node(rt, panel, "Tabs", {0, 280}, {600, 64});
    const char* names[] = {"Monthly", "Overall"};
    const char* captions[] = {"Bulanan", "Keseluruhan"};
    // Index 0 is the monthly board and 1 the overall one, in the tabs, pages, row containers and
    // rank labels alike.
    for (int i = 0; i < 2; ++i) {
        Button(rt, tabs, names[i], captions[i], {-150.0f + 300.0f * static_cast<float>(i), 0})
            ->onClick.AddListener([board, i] { board->OnDeckButtonSelected(i); });
        GameObject* page = Node(rt, panel, names[i], {0, -20}, {1080, 480});
        // The columns keep at least 10 units between them: Kivets spans x 10 to 170, Game 180 to
        // 340 and Total 350 to 510, just inside the header's edge at 520.
        GameObject* header = Node(rt, page, "Header", {0, 210}, {1040, 40});
        Label(rt, header, "Rank", "Rank", {-400, 0}, {80, 32});
        Label(rt, header, "UserName", "Nama", {-170, 0}, {340, 32});
        Label(rt, header, "KivetsScore", "Kivets", {90, 0}, {160, 32});
        Label(rt, header, "GameScore", "Game", {260, 0}, {160, 32});
        Label(rt, header, "TotalScore", "Total", {430, 0}, {160, 32});
        GameObject* rows = Node(rt, page, "Rows", {0, 180}, {1040, 360});
        auto* table = rows->AddComponent<engine::UITable>();
        table->down = true;
        table->offset = 4;
        Label(rt, page, "YourRankCaption", "Peringkat kamu", {-300, -220}, {240, 32});
        // Shows dashes until a rank is written; page 0 gives this label to monthlyRank, page 1 to
        // grandRank.
        engine::UIText* own = Label(rt, page, "YourRank", "--", {-120, -220}, {120, 32});
        (i == 0 ? board->monthlyRank : board->grandRank) = own;
        board->leaderboardPanels[static_cast<std::size_t>(i)] = page;
        board->leaderboardContainer[static_cast<std::size_t>(i)] = rows;
        // Only the monthly page starts visible; the overall one is fully built but switched off.
        page->SetActive(i == 0);
    }
    MenuButton(rt, panel, "Site", "Info Kompetisi", UIButtonID::GAMEPARAM_SELECT, 0, {400, -300});
    MenuButton(rt, panel, "Back", "Kembali", UIButtonID::BACK_BUTTON, 0, {-520, -300});
    return panel;
}

}  // namespace vexor
