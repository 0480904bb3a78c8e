/*
 * Reads an announcement from JSON, finds it among the loaded assets and decides whether the player
 * should see it. FromJson checks the fields one after another and returns a message only if all
 * checks pass; Decode wraps that result as an asset. FindServerMessage accepts either such a typed
 * asset or a raw data asset, which it parses through FromJson. ShouldShowServerMessage then
 * compares the message day with today and with the day last seen. Failures are reported through
 * the error text and an empty optional, not by exceptions.
 */
#include "game/menu/server_message_data_so.h"

#include <nlohmann/json.hpp>

#include <memory>
#include <utility>

#include "game/core/content_check.h"

namespace vexor {
namespace {

using Json = nlohmann::json;

// Accepts only a JSON boolean: 1 or "true" fails. On failure out keeps its value.
bool ReadBool(const Json& doc, const char* key, bool& out, std::string* error) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_boolean())
        return content::Fail(error, std::string("server message: ") + key + " must be true or false");
    out = it->get<bool>();
    return true;
}

// optional excuses only a missing key, in which case out keeps its value. A key that is present
// with another type, null included, still fails.
bool ReadString(const Json& doc, const char* key, std::string& out, bool optional, std::string* error) {
    const auto it = doc.find(key);
    if (it == doc.end() && optional) return true;
    if (it == doc.end() || !it->is_string())
        return content::Fail(error, std::string("server message: ") + key + " must be a text");
    out = it->get<std::string>();
    return true;
}

// Whole numbers and fractions both pass, so [0, 1.5, 2] is valid, while two or four entries fail.
// The values are gathered in v first, so out is not left half written when a later entry is wrong.
bool ReadVector(const Json& doc, const char* key, engine::Vec3& out, std::string* error) {
    const auto it = doc.find(key);
    if (it == doc.end() || !it->is_array() || it->size() != 3)
        return content::Fail(error, std::string("server message: ") + key + " must be a list of three numbers");
    float v[3];
    for (std::size_t i = 0; i < 3; ++i) {
        if (!(*it)[i].is_number())
            return content::Fail(error, std::string("server message: ") + key + " must be a list of three numbers");
        v[i] = (*it)[i].get<float>();
    }
    out = {v[0], v[1], v[2]};
    return true;
}

// Empty text counts as blank too, since the search then finds no character outside the set.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace

void ServerMessageDataSO::SaveData(bool show, std::string date, std::string text, std::string image,
                                   engine::Vec3 textPos, engine::Vec3 textSize, engine::Vec3 imgPos,
                                   engine::Vec3 imgSize) {
    // Has to run before the picture fields are set: the shorter overload clears hasImg, which is
    // turned on again at the end.
    SaveData(show, std::move(date), std::move(text), textPos, textSize);
    serverInfoImage = std::move(image);
    serverInfoImgPos = imgPos;
    serverInfoImgSize = imgSize;
    hasImg = true;
}

void ServerMessageDataSO::SaveData(bool show, std::string date, std::string text, engine::Vec3 textPos,
                                   engine::Vec3 textSize) {
    showServerMessage = show;
    messageDate = std::move(date);
    serverInfoText = std::move(text);
    serverInfoTextPos = textPos;
    serverInfoTextSize = textSize;
    // The picture name, position and size of an earlier save stay in place; this flag is what
    // marks the message as having no picture.
    hasImg = false;
}

// Gives the date part alone, so messages are compared by day and not by time. A messageDate that
// cannot be parsed gives no day, which FromJson treats as an error and ShouldShowServerMessage as
// nothing to show.
std::optional<engine::DateTime> ServerMessageDataSO::MessageDay() const {
    const auto date = engine::DateTime::Parse(messageDate);
    if (!date) return std::nullopt;
    return date->Date();
}

std::optional<ServerMessageDataSO> ServerMessageDataSO::FromJson(std::string_view json, std::string* error) {
    // The false turns off parse exceptions; malformed text comes back as a discarded value, tested
    // on the next line.
    const Json doc = Json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        content::Fail(error, "server message: not a JSON object");
        return std::nullopt;
    }
    ServerMessageDataSO m;
    // The chain stops at the first failing field, so the error names that one. The picture's
    // position and size are required even when hasImg is false; only its name may be missing. The
    // partly filled m is dropped on failure.
    if (!ReadBool(doc, "showServerMessage", m.showServerMessage, error) ||
        !ReadString(doc, "messageDate", m.messageDate, false, error) || !ReadBool(doc, "hasImg", m.hasImg, error) ||
        !ReadString(doc, "serverInfoText", m.serverInfoText, false, error) ||
        !ReadString(doc, "serverInfoImage", m.serverInfoImage, true, error) ||
        !ReadVector(doc, "serverInfoTextPos", m.serverInfoTextPos, error) ||
        !ReadVector(doc, "serverInfoTextSize", m.serverInfoTextSize, error) ||
        !ReadVector(doc, "serverInfoImgPos", m.serverInfoImgPos, error) ||
        !ReadVector(doc, "serverInfoImgSize", m.serverInfoImgSize, error))
        return std::nullopt;
    if (!m.MessageDay()) {
        content::Fail(error, "server message: messageDate \"" + m.messageDate + "\" is not a date");
        return std::nullopt;
    }
    // Checked here because ReadString lets the name be missing, which is fine only for a message
    // without a picture. A name made of spaces is refused as well.
    if (m.hasImg && IsBlank(m.serverInfoImage)) {
        content::Fail(error, "server message: hasImg is set but serverInfoImage names no picture");
        return std::nullopt;
    }
    return m;
}

std::optional<engine::Asset> ServerMessageDataSO::Decode(std::string_view json, std::string& error) {
    auto message = FromJson(json, &error);
    if (!message) return std::nullopt;
    return engine::Asset::Of<ServerMessageDataSO>("data",
                                                  std::make_shared<const ServerMessageDataSO>(std::move(*message)));
}

ServerInfoData ServerInfoData::From(const ServerMessageDataSO& asset) {
    // The values are matched by position, so this order must follow that of ServerInfoData.
    return {asset.serverInfoText,  asset.serverInfoTextPos, asset.serverInfoTextSize, asset.hasImg,
            asset.serverInfoImage, asset.serverInfoImgPos,  asset.serverInfoImgSize};
}

std::optional<ServerMessageDataSO> FindServerMessage(const std::map<std::string, engine::Asset, std::less<>>& loaded,
                                                     std::string_view label, std::string* error) {
    const auto it = loaded.find(label);
    if (it == loaded.end()) {
        content::Fail(error, "content error: the announcement " + std::string(label) + " is not loaded");
        return std::nullopt;
    }
    // An asset that already holds the message type is copied out without parsing, so the caller's
    // copy does not depend on the map.
    if (const auto* typed = it->second.As<ServerMessageDataSO>()) return *typed;
    const auto* data = it->second.As<engine::DataAsset>();
    // The type name is compared before parsing, so a data asset of another kind is reported as the
    // wrong type and not as a list of missing fields.
    if (!data || data->typeName != ServerMessageDataSO::kTypeName) {
        content::Fail(
            error, "content error: " + std::string(label) + " is not a " + std::string(ServerMessageDataSO::kTypeName));
        return std::nullopt;
    }
    // Collects the parser's reason separately so that the label can be put in front of it.
    std::string why;
    auto message = ServerMessageDataSO::FromJson(data->json, &why);
    if (!message) content::Fail(error, "content error: " + std::string(label) + ": " + why);
    return message;
}

bool ShouldShowServerMessage(const ServerMessageDataSO& asset, std::string_view storedSeenDate,
                             engine::DateTime today) {
    if (!asset.showServerMessage) return false;
    const auto day = asset.MessageDay();
    // A message dated today passes and one dated tomorrow waits until its day comes.
    if (!day || *day > today.Date()) return false;
    // Nothing stored means no announcement has been seen yet, so a message that is due is shown.
    if (IsBlank(storedSeenDate)) return true;
    const auto seen = engine::DateTime::Parse(storedSeenDate);
    // Shown only if newer than the day last seen: with a message of day 10, a stored day 9 shows
    // it and a stored day 10 does not. A stored text that cannot be parsed counts as not seen.
    return !seen || *day > seen->Date();
}

}  // namespace vexor
