#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

/// What an ID token says about the signed-in account. Times are Unix seconds.
struct IdTokenClaims {
    std::string accountId;
    std::string email;
    std::int64_t issuedAt = 0;
    std::int64_t expiresAt = 0;

    bool operator==(const IdTokenClaims&) const = default;
};

/// Longest token `VerifyIdToken` will look at.
inline constexpr std::size_t kMaxIdTokenLength = 4096;

/// A compact signed token: base64url(JSON claims {"sub","email","iat","exp"}) + "." +
/// base64url(HMAC-SHA256(secret, first part)), both without padding. Empty when `secret` is empty: an unsigned
/// token must never be handed out. The token is a credential: never log it.
std::string IssueIdToken(const IdTokenClaims& claims, std::string_view secret);

/// The claims of `token` when it was issued with `secret` and has not expired at `now` (Unix seconds; a token is
/// expired from its expiry second on). Nothing for an empty secret, a malformed or over-long token, a signature
/// that does not match (compared in constant time), claims that are not the expected fields and types, or an
/// expired token. The claims are only parsed once the signature holds.
std::optional<IdTokenClaims> VerifyIdToken(std::string_view token, std::string_view secret, std::int64_t now);

}  // namespace engine
