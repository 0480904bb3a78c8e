/*
 * Turns account claims into an HMAC-signed text token and back. IssueIdToken and VerifyIdToken
 * both go through Sign, which covers the encoded payload text rather than the JSON, so a token can
 * be checked before anything in it is decoded. No state is kept between calls: both sides need the
 * same secret, and the caller supplies the clock.
 */
#include "engine/services/id_token.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>

#include <array>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/services/base64_url.h"

namespace engine {
namespace {

using Json = nlohmann::json;
using Digest = std::array<std::uint8_t, 32>;

// Needs a secret of at most INT_MAX bytes, since HMAC takes the key length as an int; both callers
// check that first.
std::optional<Digest> Sign(std::string_view secret, std::string_view payload) {
    Digest digest{};
    unsigned int length = 0;
    const unsigned char* ok =
        HMAC(EVP_sha256(), secret.data(), static_cast<int>(secret.size()),
             reinterpret_cast<const unsigned char*>(payload.data()), payload.size(), digest.data(), &length);
    if (!ok || length != digest.size()) return std::nullopt;
    return digest;
}

std::optional<std::int64_t> ReadSeconds(const Json& object, const char* key) {
    const auto it = object.find(key);
    if (it == object.end() || !it->is_number_integer()) return std::nullopt;
    // The library holds non-negative parsed integers as unsigned, so 9223372036854775808 would
    // turn negative in the conversion below.
    if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
        return std::nullopt;
    return it->get<std::int64_t>();
}

}  // namespace

std::string IssueIdToken(const IdTokenClaims& claims, std::string_view secret) {
    if (secret.empty() || secret.size() > std::numeric_limits<int>::max()) return {};
    const Json body = {
        {"sub", claims.accountId}, {"email", claims.email}, {"iat", claims.issuedAt}, {"exp", claims.expiresAt}};
    // With the replace handler, bytes that are not UTF-8 become U+FFFD; the default handler would
    // throw.
    const std::string payload = Base64UrlEncode(body.dump(-1, ' ', false, Json::error_handler_t::replace));
    const auto signature = Sign(secret, payload);
    if (!signature) return {};
    return payload + "." + Base64UrlEncode(*signature);
}

std::optional<IdTokenClaims> VerifyIdToken(std::string_view token, std::string_view secret, std::int64_t now) {
    if (secret.empty() || secret.size() > std::numeric_limits<int>::max()) return std::nullopt;
    if (token.empty() || token.size() > kMaxIdTokenLength) return std::nullopt;
    const auto dot = token.find('.');
    if (dot == std::string_view::npos || token.find('.', dot + 1) != std::string_view::npos) return std::nullopt;
    const std::string_view payload = token.substr(0, dot);
    const auto given = Base64UrlDecode(token.substr(dot + 1));
    // CRYPTO_memcmp below reads 32 bytes from both sides, so a shorter signature has to be refused
    // here.
    if (payload.empty() || !given || given->size() != Digest().size()) return std::nullopt;

    const auto expected = Sign(secret, payload);
    if (!expected || CRYPTO_memcmp(expected->data(), given->data(), expected->size()) != 0) return std::nullopt;

    const auto bytes = Base64UrlDecode(payload);
    if (!bytes) return std::nullopt;
    // With exceptions off, bad JSON gives a discarded value, which is not an object.
    const Json body = Json::parse(bytes->begin(), bytes->end(), nullptr, false);
    if (!body.is_object()) return std::nullopt;
    const auto sub = body.find("sub");
    const auto email = body.find("email");
    const auto issuedAt = ReadSeconds(body, "iat");
    const auto expiresAt = ReadSeconds(body, "exp");
    if (sub == body.end() || !sub->is_string() || sub->get_ref<const std::string&>().empty()) return std::nullopt;
    if (email == body.end() || !email->is_string() || !issuedAt || !expiresAt) return std::nullopt;
    // With exp 1000, a now of 999 passes and 1000 is refused.
    if (now >= *expiresAt) return std::nullopt;
    return IdTokenClaims{sub->get<std::string>(), email->get<std::string>(), *issuedAt, *expiresAt};
}

}  // namespace engine
