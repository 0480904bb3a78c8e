#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace vexor::server {

/// A fresh secret of `bytes` random bytes from the system's cryptographic generator, written as lower-case hex.
/// Throws std::runtime_error when the generator fails: a guessable secret is never handed out.
std::string NewHexSecret(std::size_t bytes);

/// A fresh secret of exactly `length` letters and digits (the form of the API key), from the same generator.
std::string NewAlphanumericSecret(std::size_t length);

using TokenDigest = std::array<std::uint8_t, 32>;

/// SHA-256 of a user key or access token. Only digests are stored: a copy of the database hands out no credential.
TokenDigest DigestOfToken(std::string_view token);

/// Compares in time that depends only on the lengths, for secrets given by a client.
bool SecretsEqual(std::string_view given, std::string_view expected);

}  // namespace vexor::server
