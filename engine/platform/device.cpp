/*
 * Records the game's requests before passing them to a handler, so they stay observable when none
 * is set.
 */
#include "engine/platform/device.h"

#include <algorithm>

namespace engine {

bool Device::OpenURL(std::string_view url) {
    if (url.empty()) return false;
    openedUrls_.emplace_back(url);
    if (urlHandler_) urlHandler_(openedUrls_.back());
    return true;
}

void Device::Quit() {
    quitRequested_ = true;
    if (quitHandler_) quitHandler_();
}

bool Device::IsAppInstalled(std::string_view packageId) const {
    const auto found = installed_.find(packageId);
    // A package without an entry counts as installed; a stored false is what makes the answer no.
    return found == installed_.end() || found->second;
}

void Device::SetAppInstalled(std::string_view packageId, bool installed) {
    const auto found = installed_.find(packageId);
    // std::map's emplace leaves an existing entry as it is, so a known package is assigned.
    if (found != installed_.end())
        found->second = installed;
    else
        installed_.emplace(std::string(packageId), installed);
}

void Device::SetScreenSize(int width, int height) {
    screenWidth_ = std::max(width, 1);
    screenHeight_ = std::max(height, 1);
}

}  // namespace engine
