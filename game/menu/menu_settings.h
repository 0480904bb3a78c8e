#pragma once

#include <string>
#include <string_view>

#include "game/online/parse_result.h"

namespace vexor {

/// Settings of the main menu: the built-in ones come from `content/data/menu_settings.json`.
struct MenuSettings {
    /// The promotion's web site, opened in the system browser from the leaderboard panel.
    std::string promotionSiteUrl;

    static const MenuSettings& Builtin();
    /// Keys "promotion_site_url" (an http or https address) and a free "description"; any other key, or a value
    /// of the wrong type or form, fails the whole text.
    static ParseResult<MenuSettings> FromJson(std::string_view json);
};

}  // namespace vexor
