#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Log;

/// One game-services account known on this device.
struct ServiceAccount {
    std::string id;           ///< The account player id: a plain name (see `IsValidAccountId`).
    std::string email;        ///< May be empty.
    std::string displayName;  ///< May be empty.

    bool operator==(const ServiceAccount&) const = default;
};

/// The accounts of this device and the one the device uses for the game services.
struct DeviceAccounts {
    std::vector<ServiceAccount> accounts;
    std::optional<std::size_t> device;  ///< Index into `accounts`; nothing: the player has no account here.

    const ServiceAccount* DeviceAccount() const { return device ? &accounts[*device] : nullptr; }
    const ServiceAccount* Find(std::string_view id) const;
};

/// Largest accounts file that is read.
inline constexpr std::size_t kMaxAccountsFileBytes = 1 << 20;

/// Reads the accounts file, a JSON object:
///
///     {"accounts": [{"id": "p1001", "email": "ana@example.org", "displayName": "Ana", "device": true}, ...]}
///
/// `id` is required and unique; `email` and `displayName` are strings and may be left out; `device` (bool, false
/// when left out) marks the device's account, at most one. A missing file gives `fallback` alone (as the device's
/// account) when it is a valid account, and no account otherwise. A file that cannot be read or breaks any rule is
/// logged as an error naming the file, the entry and the rule, and gives no account at all: a half-read list could
/// sign the player in to the wrong account. A valid list with no device mark is logged as a warning and gives the
/// accounts without a device account.
DeviceAccounts LoadDeviceAccounts(const std::filesystem::path& file, const std::optional<ServiceAccount>& fallback,
                                  Log& log);

}  // namespace engine
