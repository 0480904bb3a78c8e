/*
 * Checks an address before it is handed to the device, so that callers can pass on text from
 * content. OpenWebAddress starts with IsWebAddress, and nothing reaches the device unless that
 * passes.
 */
#include "game/menu/web_address.h"

#include <cctype>
#include <string>

#include "engine/core/runtime.h"
#include "engine/platform/device.h"

namespace vexor {
namespace {

bool StartsWithIgnoreCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    // Only the text is lowered, so the prefix must be given in lower case. The cast matters
    // because std::tolower is undefined for negative char values.
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) return false;
    return true;
}

}  // namespace

bool IsWebAddress(std::string_view address) {
    std::string_view rest;
    if (StartsWithIgnoreCase(address, "https://"))
        rest = address.substr(8);
    else if (StartsWithIgnoreCase(address, "http://"))
        rest = address.substr(7);
    else
        return false;
    if (rest.empty() || rest.front() == '/') return false;
    // Compared as unsigned, so bytes from 0x80 up, as in UTF-8 text, do not count as control
    // characters.
    for (const char c : address)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7F) return false;
    return true;
}

bool OpenWebAddress(engine::Runtime& runtime, std::string_view address) {
    if (!IsWebAddress(address)) {
        runtime.log().Warning("not a web address, not opened: \"" + std::string(address) + "\"");
        return false;
    }
    auto* device = runtime.FindService<engine::Device>();
    if (!device) {
        runtime.log().Error("cannot open " + std::string(address) + ": the runtime has no device");
        return false;
    }
    return device->OpenURL(address);
}

}  // namespace vexor
