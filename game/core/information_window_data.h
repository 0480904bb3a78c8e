#pragma once

#include <string>

namespace vexor {

/// A request to the scene's information window. Each controller keeps one and reuses it for every request.
struct InformationWindowData {
    int questionID = 0;  ///< Window id, echoed back with the answer.
    std::string informationText;
    std::string buttonAText;
    std::string buttonBText;
    bool showButtonPanel = false;
    bool showButtonA = false;
    bool showButtonB = false;
    bool closeBut = false;
    bool useCurtaint = true;
    bool appendInfo = false;  ///< The request only appends its text to the window being shown.
    int charImage = 0;        ///< Index of the character picture.

    /// Every field from the arguments.
    void SetInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                       bool showButtons, bool showA, bool showB, bool closeBtn, bool curtaint);
    /// A message: no buttons, captions "", curtain on.
    void SetInfoWindow(int id, int charImg, std::string information, bool closeBtn);
    /// One answer: button row and A shown, B hidden with "", curtain on.
    void SetInfoWindow(int id, int charImg, std::string information, std::string Atext, bool closeBtn);
    /// Two answers: button row, A and B shown, curtain on.
    void SetInfoWindow(int id, int charImg, std::string information, std::string Atext, std::string Btext,
                       bool closeBtn);
    /// Marks the request as an append of `information`; nothing else changes.
    void AppendInfoWindow(std::string information);

    bool operator==(const InformationWindowData&) const = default;
};

}  // namespace vexor
