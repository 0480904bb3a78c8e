/*
 * Gives a controller short calls for driving the information window without holding a pointer to
 * it. Each ShowInfoWindow form and AppendInfoWindow fills the controller's own record and passes
 * it to SendInfo, which posts a copy followed by a show request. HideInfoWindow posts only the
 * state change and leaves the record as it was.
 */
#include "game/core/information_window_client.h"

#include <memory>
#include <utility>

#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"

namespace vexor {

void InformationWindowClient::ShowInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                             std::string Btext, bool showButtons, bool showA, bool showB,
                                             bool closeBtn, bool curtaint) {
    infoWindowData.SetInfoWindow(id, charImg, std::move(information), std::move(Atext), std::move(Btext), showButtons,
                                 showA, showB, closeBtn, curtaint);
    SendInfo();
}

// Fixes the window id at 0, the same value a new record starts with, so use another id where
// answers must be told apart.
void InformationWindowClient::ShowInfoWindow(int charImg, std::string information, bool closeBtn) {
    infoWindowData.SetInfoWindow(0, charImg, std::move(information), closeBtn);
    SendInfo();
}

void InformationWindowClient::ShowInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                             bool closeBtn) {
    infoWindowData.SetInfoWindow(id, charImg, std::move(information), std::move(Atext), closeBtn);
    SendInfo();
}

void InformationWindowClient::ShowInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                             std::string Btext, bool closeBtn) {
    infoWindowData.SetInfoWindow(id, charImg, std::move(information), std::move(Atext), std::move(Btext), closeBtn);
    SendInfo();
}

// Overwrites the record's text with the appended piece and leaves it marked as an append until the
// next ShowInfoWindow. It goes through SendInfo, so it also asks for the window to be shown.
void InformationWindowClient::AppendInfoWindow(std::string info) {
    infoWindowData.AppendInfoWindow(std::move(info));
    SendInfo();
}

void InformationWindowClient::HideInfoWindow() {
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_STATE_UPDATE, owner_,
                                                      DvPayload(false));
}

// Content goes first because the window takes the curtain setting from the stored request when the
// state update arrives. In the other order the curtain would follow the previous message.
void InformationWindowClient::SendInfo() {
    // The window keeps what it needs of the request: later changes to this record never reach it behind its back.
    auto request = std::make_shared<InformationWindowData>(infoWindowData);
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_CONTENT_UPDATE, owner_,
                                                      DvPayload::Record(std::shared_ptr<InformationWindowData>(request)));
    DvNotificationCenter::instance().PostNotification(DvMessageCenter::INFOWINDOW_STATE_UPDATE, owner_,
                                                      DvPayload(true));
}

}  // namespace vexor
