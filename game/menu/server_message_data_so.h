#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "engine/assets/asset.h"
#include "engine/core/math.h"
#include "engine/platform/date_time.h"

namespace vexor {

/// An announcement the promoter ships with the downloadable content: a rich text and an optional picture, each
/// with its box on the window (x and y of the vectors are used).
struct ServerMessageDataSO {
    static constexpr std::string_view kTypeName = "ServerMessageDataSO";

    bool showServerMessage = false;
    /// "yyyy-MM-dd" (any form `DateTime::Parse` reads); only its date part counts.
    std::string messageDate;
    bool hasImg = false;
    std::string serverInfoText;
    /// Sprite key of the picture; empty without one.
    std::string serverInfoImage;
    engine::Vec3 serverInfoTextPos;
    engine::Vec3 serverInfoTextSize;
    engine::Vec3 serverInfoImgPos;
    engine::Vec3 serverInfoImgSize;

    /// Authoring: everything, with a picture.
    void SaveData(bool show, std::string date, std::string text, std::string image, engine::Vec3 textPos,
                  engine::Vec3 textSize, engine::Vec3 imgPos, engine::Vec3 imgSize);
    /// Authoring: the text fields only, without a picture.
    void SaveData(bool show, std::string date, std::string text, engine::Vec3 textPos, engine::Vec3 textSize);

    /// Reads the asset's JSON: every field above by name ("serverInfoImage" may be left out when there is no
    /// picture), vectors as arrays of three numbers. An unreadable `messageDate`, or a picture asked for without
    /// a key, is refused. Answers nothing and fills `error` with the first fault.
    static std::optional<ServerMessageDataSO> FromJson(std::string_view json, std::string* error = nullptr);
    /// The catalogue's decoder for assets of `kTypeName`.
    static std::optional<engine::Asset> Decode(std::string_view json, std::string& error);

    std::optional<engine::DateTime> MessageDay() const;
};

/// The payload of INFOWINDOW_SERVER_INFO: what the announcement window shows, copied from the asset.
struct ServerInfoData {
    std::string infoText;
    engine::Vec3 textPos;
    engine::Vec3 textSize;
    bool hasImg = false;
    std::string infoImage;
    engine::Vec3 imgPos;
    engine::Vec3 imgSize;

    static ServerInfoData From(const ServerMessageDataSO& asset);
};

/// The announcement asset under `label` in the loaded-object registry: a decoded record, or a plain data asset of
/// its type decoded here. Nothing, with the reason in `error`, when it is missing or not a valid announcement.
std::optional<ServerMessageDataSO> FindServerMessage(const std::map<std::string, engine::Asset, std::less<>>& loaded,
                                                     std::string_view label, std::string* error = nullptr);

/// The general announcement is shown once per announcement date: when it is active, its date has come (not after
/// `today`), and no seen date is stored (missing, blank or unreadable) or its date is after the stored one.
bool ShouldShowServerMessage(const ServerMessageDataSO& asset, std::string_view storedSeenDate, engine::DateTime today);

}  // namespace vexor
