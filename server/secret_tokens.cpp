/*
 * Draws secrets from OpenSSL's random generator, and digests and compares the ones that come back.
 * Both secret makers take their bytes from the same helper and differ in how they turn bytes into
 * characters. No state is kept between calls, and a failing OpenSSL call ends in
 * std::runtime_error rather than a partial result.
 */
#include "server/secret_tokens.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <limits>
#include <stdexcept>
#include <vector>

namespace vexor::server {
namespace {

std::vector<std::uint8_t> RandomBytes(std::size_t count) {
    std::vector<std::uint8_t> bytes(count);
    // RAND_bytes takes its count as an int, so a count that would not survive the cast is refused
    // before the call.
    if (count > static_cast<std::size_t>(std::numeric_limits<int>::max()) ||
        RAND_bytes(bytes.data(), static_cast<int>(count)) != 1)
        throw std::runtime_error("the random generator failed");
    return bytes;
}

}  // namespace

std::string NewHexSecret(std::size_t bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes * 2);
    for (const std::uint8_t b : RandomBytes(bytes)) {
        // The high half comes first, so byte 0x3F becomes "3f", always two characters per byte.
        text.push_back(kDigits[b >> 4]);
        text.push_back(kDigits[b & 0xF]);
    }
    return text;
}

std::string NewAlphanumericSecret(std::size_t length) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    constexpr unsigned kSize = sizeof(kAlphabet) - 1;  // 62
    // 256 % 62 is 8, so the limit is 248 = 4 * 62 and each character stands for exactly four byte
    // values.
    constexpr unsigned kLimit = 256 - 256 % kSize;     // bytes at or past this would bias the draw
    std::string text;
    text.reserve(length);
    // Skipped bytes leave the text short, so another batch is drawn until it is full; a length of
    // 0 draws nothing.
    while (text.size() < length) {
        for (const std::uint8_t b : RandomBytes(length)) {
            if (b >= kLimit) continue;
            text.push_back(kAlphabet[b % kSize]);
            if (text.size() == length) break;
        }
    }
    return text;
}

TokenDigest DigestOfToken(std::string_view token) {
    TokenDigest digest{};
    unsigned int length = 0;
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw std::runtime_error("SHA-256 failed");
    return digest;
}

bool SecretsEqual(std::string_view given, std::string_view expected) {
    // CRYPTO_memcmp reads the same number of bytes from both sides, so the sizes must match first.
    // An empty expected secret matches nothing, not even an empty given one.
    if (given.size() != expected.size() || expected.empty()) return false;
    return CRYPTO_memcmp(given.data(), expected.data(), expected.size()) == 0;
}

}  // namespace vexor::server
