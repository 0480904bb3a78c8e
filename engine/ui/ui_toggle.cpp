/*
 * Keeps toggles and their group in step. Each side points to the other, so both destructors unhook
 * themselves. Set stores the state, notifies its own listeners, then has TurnOthersOff clear the
 * rest of the group.
 */
#include "engine/ui/ui_toggle.h"

#include <algorithm>

namespace engine {

UIToggle::~UIToggle() {
    if (group_) group_->Remove(*this);
}

void UIToggle::SetGroup(UIToggleGroup* group) {
    if (group == group_) return;
    if (group_) group_->Remove(*this);
    group_ = group;
    if (!group_) return;
    group_->Add(*this);
    // A toggle that joins while on wins over the one already on.
    if (isOn_) TurnOthersOff(true);
}

void UIToggle::TurnOthersOff(bool notify) {
    // A listener may change the group meanwhile; the copy keeps the walk safe.
    UIToggleGroup* group = group_;
    // Membership is tested again at each step because a listener may have moved a toggle. The flag
    // is written directly, since Set would refuse to switch off in a group without
    // allowSwitchOff_.
    for (UIToggle* other : std::vector<UIToggle*>(group->toggles_))
        if (other != this && other->group_ == group && other->isOn_) {
            other->isOn_ = false;
            if (notify) other->onValueChanged.Invoke(false);
        }
}

void UIToggle::Set(bool on, bool notify) {
    if (on == isOn_) return;
    if (!on && group_ && !group_->allowSwitchOff_) return;  // the group's choice cannot be emptied
    isOn_ = on;
    if (notify) onValueChanged.Invoke(isOn_);
    if (on && group_) TurnOthersOff(notify);
}

bool UIToggle::Press() {
    if (!IsInteractable()) return false;
    // Pressing the group's chosen toggle may change nothing, yet the press still counts as taken.
    SetIsOn(!isOn_);
    return true;
}

UIToggleGroup::~UIToggleGroup() {
    // SetGroup(nullptr) would erase from the list during this loop.
    for (UIToggle* toggle : toggles_)
        toggle->group_ = nullptr;
}

void UIToggleGroup::Add(UIToggle& toggle) {
    if (std::find(toggles_.begin(), toggles_.end(), &toggle) == toggles_.end()) toggles_.push_back(&toggle);
}

void UIToggleGroup::Remove(UIToggle& toggle) {
    std::erase(toggles_, &toggle);
}

bool UIToggleGroup::AnyTogglesOn() const {
    return ActiveToggle() != nullptr;
}

UIToggle* UIToggleGroup::ActiveToggle() const {
    for (UIToggle* toggle : toggles_)
        if (toggle->isOn()) return toggle;
    return nullptr;
}

void UIToggleGroup::SetAllTogglesOff() {
    // Puts the flag back on leaving, even by an exception from a listener.
    struct Restore {
        bool& flag;
        bool saved;
        ~Restore() { flag = saved; }
    } restore{allowSwitchOff_, allowSwitchOff_};
    allowSwitchOff_ = true;
    for (UIToggle* toggle : std::vector<UIToggle*>(toggles_))
        toggle->SetIsOn(false);
}

}  // namespace engine
