#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "game/online/parse_result.h"

namespace vexor {

/// Settings of the main menu: the built-in ones come from `content/data/menu_settings.json`.
struct MenuSettings {
    /// The promotion's web site, opened in the system browser from the leaderboard panel.
    std::string promotionSiteUrl;
    /// The combined robots the deck's combiner panel shows, in order.
    std::vector<std::string> combinerList;

    static const MenuSettings& Builtin();
    /// Keys "promotion_site_url" (an http or https address), an optional "combiner_list" (character ids) and a free
    /// "description"; any other key, or a value
    /// of the wrong type or form, fails the whole text.
    static ParseResult<MenuSettings> FromJson(std::string_view json);
};

}  // namespace vexor
