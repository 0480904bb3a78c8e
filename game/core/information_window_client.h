#pragma once

#include <string>

#include "game/core/dv_handler.h"
#include "game/core/information_window_data.h"

namespace vexor {

/// The operations every controller uses to talk to the scene's information window, with that controller's own
/// request record. A controller owns one, constructed with itself as the sender of the posts.
class InformationWindowClient {
public:
    explicit InformationWindowClient(DvSender owner) : owner_(owner) {}

    /// Full form: fills the record, then `SendInfo`.
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                        bool showButtons, bool showA, bool showB, bool closeBtn, bool curtaint);
    /// A plain message with window id 0 and no buttons.
    void ShowInfoWindow(int charImg, std::string information, bool closeBtn);
    /// One answer (button A).
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, bool closeBtn);
    /// Two answers (buttons A and B).
    void ShowInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                        bool closeBtn);
    /// Appends `info` to the text of the window being shown.
    void AppendInfoWindow(std::string info);
    /// Posts INFOWINDOW_STATE_UPDATE false.
    void HideInfoWindow();
    /// Posts INFOWINDOW_CONTENT_UPDATE with a copy of the record, then INFOWINDOW_STATE_UPDATE true.
    void SendInfo();

    InformationWindowData infoWindowData;

private:
    DvSender owner_;
};

}  // namespace vexor
