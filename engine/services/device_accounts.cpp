/*
 * Loads the accounts known on this device from a JSON file and checks each field before accepting
 * it. `LoadDeviceAccounts` takes one of two paths: without a file it falls back to a configured
 * default account, otherwise it parses the list and builds the result entry by entry. The first
 * broken rule abandons the whole result through the `malformed` helper, so callers see a complete
 * list or an empty one. The outcome is written to the log in either case.
 */
#include "engine/services/device_accounts.h"

#include <nlohmann/json.hpp>
#include <set>

#include "engine/core/log.h"
#include "engine/platform/file_io.h"
#include "engine/services/service_names.h"

namespace engine {
namespace {

using Json = nlohmann::json;

const char kIdRule[] = "'id' must be 1 to 64 letters, digits, '_' or '-'";

/// An e-mail is left empty or has a local part and a domain around one '@', with no blanks or control characters.
bool IsPlausibleEmail(const std::string& email) {
    if (email.empty()) return true;
    const auto at = email.find('@');
    // The order matters: `at + 1 == size` rules out an empty domain before the search for a second
    // '@' starts behind the first.
    if (at == std::string::npos || at == 0 || at + 1 == email.size() || email.find('@', at + 1) != std::string::npos)
        return false;
    // Read as unsigned so that bytes of 0x80 and above, as in UTF-8 text, are not negative and
    // mistaken for control characters.
    for (const unsigned char c : email)
        if (c <= ' ' || c == 0x7F) return false;
    return true;
}

/// Reads an optional string field; false when present with another type.
bool ReadString(const Json& entry, const char* key, std::string* out) {
    // An absent field leaves `*out` untouched, which for a new `ServiceAccount` means empty.
    const auto it = entry.find(key);
    if (it == entry.end()) return true;
    if (!it->is_string()) return false;
    *out = it->get<std::string>();
    return true;
}

}  // namespace

// The pointer refers into `accounts`, so it lasts only until that vector is changed or destroyed.
const ServiceAccount* DeviceAccounts::Find(std::string_view id) const {
    for (const auto& account : accounts)
        if (account.id == id) return &account;
    return nullptr;
}

DeviceAccounts LoadDeviceAccounts(const std::filesystem::path& file, const std::optional<ServiceAccount>& fallback,
                                  Log& log) {
    const std::string where = "game services: accounts file " + file.string();
    ReadFileError readError;
    const auto bytes = ReadFile(file, kMaxAccountsFileBytes, &readError);
    if (!bytes) {
        // Only a file that is truly missing may lead to the fallback. One that exists but cannot
        // be read gives no account, since the default could differ from the account the file
        // names.
        if (!readError.missing) {
            log.Error(where + " cannot be read (" + readError.message + "); no account is used");
            return {};
        }
        if (!fallback) {
            log.Info(where + " is missing and no default account is set; the player has no account");
            return {};
        }
        // The fallback must meet the same id and e-mail rules as a listed account.
        if (!IsValidAccountId(fallback->id) || !IsPlausibleEmail(fallback->email)) {
            log.Error("game services: the default account is invalid (" + std::string(kIdRule) +
                      ", 'email' must be empty or one address); no account is used");
            return {};
        }
        log.Info(where + " is missing; using the default account");
        // Index 0 marks the single fallback account as the device's.
        return DeviceAccounts{{*fallback}, 0};
    }

    auto malformed = [&](const std::string& why) {
        log.Error(where + " is malformed: " + why + "; no account is used");
        return DeviceAccounts{};
    };
    // The final `false` turns parse exceptions off; bad input comes back as a discarded value
    // instead.
    const Json root = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (root.is_discarded()) return malformed("not JSON");
    // `contains` has to come before `[]`, because a const JSON object must not be indexed with a
    // key it lacks.
    if (!root.is_object() || !root.contains("accounts") || !root["accounts"].is_array())
        return malformed("expected an object with an 'accounts' list");

    DeviceAccounts result;
    std::set<std::string> ids;
    const Json& list = root["accounts"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        const Json& entry = list[i];
        // Entries are counted from 1 in messages, so list index 0 is reported as "entry 1".
        const std::string at = "entry " + std::to_string(i + 1) + ": ";
        if (!entry.is_object()) return malformed(at + "not an object");
        ServiceAccount account;
        const auto id = entry.find("id");
        if (id == entry.end() || !id->is_string() || !IsValidAccountId(id->get_ref<const std::string&>()))
            return malformed(at + kIdRule);
        account.id = id->get<std::string>();
        // `insert` reports false in `second` when the id was already there, which catches
        // duplicates while the set is being filled.
        if (!ids.insert(account.id).second) return malformed(at + "the id '" + account.id + "' is listed twice");
        if (!ReadString(entry, "email", &account.email) || !IsPlausibleEmail(account.email))
            return malformed(at + "'email' must be empty or one address");
        if (!ReadString(entry, "displayName", &account.displayName))
            return malformed(at + "'displayName' must be a string");
        const auto device = entry.find("device");
        if (device != entry.end()) {
            if (!device->is_boolean()) return malformed(at + "'device' must be true or false");
            if (device->get<bool>()) {
                if (result.device) return malformed(at + "more than one account is marked as the device's");
                // The account is appended only further down, so the current size is the index it
                // will get: with two accounts stored, the third is marked as 2.
                result.device = result.accounts.size();
            }
        }
        result.accounts.push_back(std::move(account));
    }
    // The branch order makes the last message valid: `DeviceAccount()` is non-null there because
    // `device` is set.
    if (result.accounts.empty())
        log.Info(where + " lists no account; the player has no account");
    else if (!result.device)
        log.Warning(where + " marks no account as the device's; the player has no account until one is chosen");
    else
        log.Info(where + ": " + std::to_string(result.accounts.size()) + " account(s), device account '" +
                 result.DeviceAccount()->id + "'");
    return result;
}

}  // namespace engine
