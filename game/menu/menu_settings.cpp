/*
 * Reads the main menu's settings from JSON and checks them strictly. FromJson fills a local object
 * key by key and returns at the first problem, so a caller gets complete settings or an error, not
 * a half-filled result. Builtin runs the same checks once on the embedded text and treats a
 * failure there as a programming error.
 */
#include "game/menu/menu_settings.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vexor::embedded {
extern const char* const menu_settings_json;
}

namespace vexor {
namespace {

/// An absolute http or https address with a host: the site is handed to the system browser.
bool IsSiteAddress(std::string_view url) {
    std::string_view rest;
    if (url.starts_with("https://"))
        rest = url.substr(8);
    else if (url.starts_with("http://"))
        rest = url.substr(7);
    else
        return false;
    const std::size_t hostEnd = rest.find_first_of("/?#");
    const std::string_view host = rest.substr(0, hostEnd);
    if (host.empty()) return false;
    for (const char c : url)
        if (static_cast<unsigned char>(c) <= ' ' || c == '\x7f' || c == '"' || c == '<' || c == '>' || c == '\\')
            return false;
    return true;
}

}  // namespace

ParseResult<MenuSettings> MenuSettings::FromJson(std::string_view json) {
    // With exceptions switched off, malformed text yields a discarded value, tested next.
    const nlohmann::json doc = nlohmann::json::parse(json, nullptr, false);
    if (doc.is_discarded() || !doc.is_object())
        return ParseResult<MenuSettings>::Fail("menu settings: not a JSON object");
    MenuSettings settings;
    for (const auto& [key, value] : doc.items()) {
        if (key == "description") continue;
        if (key == "combiner_list") {
            if (!value.is_array())
                return ParseResult<MenuSettings>::Fail("menu settings: combiner_list must be a list");
            for (const auto& id : value) {
                if (!id.is_string() || id.get<std::string>().empty())
                    return ParseResult<MenuSettings>::Fail("menu settings: combiner_list holds character ids");
                settings.combinerList.push_back(id.get<std::string>());
            }
            continue;
        }
        if (key != "promotion_site_url") return ParseResult<MenuSettings>::Fail("menu settings: unknown key " + key);
        if (!value.is_string() || !IsSiteAddress(value.get<std::string>()))
            return ParseResult<MenuSettings>::Fail(
                "menu settings: promotion_site_url must be an http or https address");
        settings.promotionSiteUrl = value.get<std::string>();
    }
    // An empty address cannot pass the check above, so empty here means the key was absent.
    if (settings.promotionSiteUrl.empty())
        return ParseResult<MenuSettings>::Fail("menu settings: promotion_site_url is missing");
    return ParseResult<MenuSettings>::Ok(std::move(settings));
}

const MenuSettings& MenuSettings::Builtin() {
    static const MenuSettings settings = [] {
        auto parsed = FromJson(embedded::menu_settings_json);
        // A throw leaves the static uninitialised, so the next call would parse again.
        if (!parsed) throw std::logic_error("the built-in menu settings are invalid: " + parsed.error());
        return parsed.value();
    }();
    return settings;
}

}  // namespace vexor
