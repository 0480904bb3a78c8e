/*
 * Assembles the options panel's object tree in code and wires each button to its operation. The
 * callback given to the runtime creates the root and its OptionMasterControl first, then the
 * registration, sequence and maker parts, and last the master panel with its tabs and pages. Parts
 * are stored in the behaviour's public fields as they are made, because Start and the click
 * handlers work through those fields.
 */
#include <functional>
#include <utility>

#include "engine/core/game_object.h"
#include "engine/core/runtime.h"
#include "engine/ui/ui_button.h"
#include "engine/ui/ui_rect.h"
#include "engine/ui/ui_text.h"
#include "engine/ui/ui_toggle.h"
#include "game/menu/active_toggle_value.h"
#include "game/menu/master_panel_control.h"
#include "game/menu/option_master_control.h"

namespace vexor {

OptionMasterControl* OptionMasterControl::Build(engine::Runtime& runtime, engine::GameObject* parent,
                                                std::string websiteUrl) {
    // Filled inside the callback and returned after it, hence the capture by reference.
    OptionMasterControl* options = nullptr;
    runtime.Build([&] {
        auto node = [&](const char* name, engine::GameObject* under) {
            engine::GameObject* o = runtime.CreateGameObject(name, under);
            o->AddComponent<engine::UIRect>();
            return o;
        };
        // The tree dies as a whole, so a button's listener never outlives what it calls.
        auto button = [&](const char* name, engine::GameObject* under, std::function<void()> onClick) {
            engine::GameObject* o = node(name, under);
            auto* b = o->AddComponent<engine::UIButton>();
            b->onClick.AddListener(std::move(onClick));
            return b;
        };
        engine::GameObject* root = node("Options", parent);
        options = root->AddComponent<OptionMasterControl>();
        // The listeners copy this pointer. Capturing `options` by reference instead would leave
        // them with a dangling reference once Build returns.
        OptionMasterControl* o = options;
        o->websiteUrl = std::move(websiteUrl);

        // Made without a listener because Start binds its click; adding one here would make each
        // click act twice.
        o->regisButton = node("RegisterButton", root)->AddComponent<engine::UIButton>();
        o->infoRegisterWindow = node("RegisterWindow", root);
        o->registerInfo = node("Text", o->infoRegisterWindow)->AddComponent<engine::UIText>();
        button("Close", o->infoRegisterWindow, [o] { o->CloseInfoWindow(); });
        o->infoRegisterWindow->SetActive(false);
        button("WebsiteButton", root, [o] { o->OpenWebsite(); });

        // This panel and MakerPanel are both left active here; Start shows one and hides the
        // other.
        o->magicButtonPanel = node("MagicButtons", root);
        button("Up", o->magicButtonPanel, [o] { o->ButtonUP(); });
        button("Down", o->magicButtonPanel, [o] { o->ButtonDOWN(); });
        button("Left", o->magicButtonPanel, [o] { o->ButtonLEFT(); });
        button("Right", o->magicButtonPanel, [o] { o->ButtonRIGHT(); });
        button("Done", o->magicButtonPanel, [o] { o->ButtonDONE(); });
        o->dravimoorPanel = node("MakerPanel", root);
        button("OpenMasterPanel", o->dravimoorPanel, [o] { o->OpenMasterPanel(); });

        // Also left active, as Start hides it through masterPanel.
        engine::GameObject* master = node("MasterPanel", root);
        auto* m = master->AddComponent<MasterPanelControl>();
        o->masterPanel = m;
        engine::GameObject* tabs = node("Tabs", master);
        auto* group = tabs->AddComponent<engine::UIToggleGroup>();
        int page = 0;
        for (const char* name : {"Kivets", "Maps"}) {
            engine::GameObject* tab = node(name, tabs);
            auto* toggle = tab->AddComponent<engine::UIToggle>();
            // Only the first tab starts on, matching the pages below, where Maps is hidden.
            // Setting it without notifying keeps page selection from being announced while the
            // pages do not exist yet.
            toggle->SetIsOnWithoutNotify(page == 0);
            toggle->SetGroup(group);
            // Gives Kivets 0 and Maps 1. These numbers are indexes into m->panels, so the tab
            // names and that list must keep the same order.
            tab->AddComponent<ActiveToggleValue>()->panelValue = page++;
        }
        button("Close", master, [m] { m->CloseMasterPanel(); });
        // Shares its name with a tab but sits directly under the master panel, so a search by name
        // alone could find either.
        engine::GameObject* kivets = node("Kivets", master);
        button("UnlockAll", kivets, [m] { m->UnlockAllKivets(); });
        button("RefillEnergy", kivets, [m] { m->RefillAllKivetsEnergy(); });
        button("ResetAll", kivets, [m] { m->ResetAllKivets(); });
        engine::GameObject* maps = node("Maps", master);
        button("UnlockAll", maps, [m] { m->UnlockAllMap(); });
        button("UnlockAllGym", maps, [m] { m->UnlockAllGym(); });
        button("ResetEnergy", maps, [m] { m->ResetAllMapEnergy(); });
        button("ResetAll", maps, [m] { m->ResetAllMap(); });
        maps->SetActive(false);
        m->panels = {kivets, maps};
        return root;
    });
    return options;
}

}  // namespace vexor
