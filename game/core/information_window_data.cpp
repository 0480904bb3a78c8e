/*
 * Fills the request record that a controller sends to the information window. The shorter
 * SetInfoWindow forms choose captions and visibility flags and pass everything to the full form,
 * which writes each field, so nothing from an earlier request survives in a reused record.
 */
#include "game/core/information_window_data.h"

#include <utility>

namespace vexor {

void InformationWindowData::SetInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                          std::string Btext, bool showButtons, bool showA, bool showB, bool closeBtn,
                                          bool curtaint) {
    questionID = id;
    charImage = charImg;
    informationText = std::move(information);
    buttonAText = std::move(Atext);
    buttonBText = std::move(Btext);
    showButtonPanel = showButtons;
    showButtonA = showA;
    showButtonB = showB;
    closeBut = closeBtn;
    useCurtaint = curtaint;
    // Clears the mark of an earlier AppendInfoWindow; otherwise a reused record would be treated
    // as an append and its buttons and picture ignored.
    appendInfo = false;
}

void InformationWindowData::SetInfoWindow(int id, int charImg, std::string information, bool closeBtn) {
    SetInfoWindow(id, charImg, std::move(information), "", "", false, false, false, closeBtn, true);
}

void InformationWindowData::SetInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                          bool closeBtn) {
    SetInfoWindow(id, charImg, std::move(information), std::move(Atext), "", true, true, false, closeBtn, true);
}

void InformationWindowData::SetInfoWindow(int id, int charImg, std::string information, std::string Atext,
                                          std::string Btext, bool closeBtn) {
    SetInfoWindow(id, charImg, std::move(information), std::move(Atext), std::move(Btext), true, true, true, closeBtn,
                  true);
}

// The other fields keep their earlier values, but the previous message text in this record is
// lost. The window holds the base text itself.
void InformationWindowData::AppendInfoWindow(std::string information) {
    appendInfo = true;
    informationText = std::move(information);
}

}  // namespace vexor
