/*
 * Computes SHA-256 with OpenSSL's EVP digest functions. Impl starts a digest when it is built,
 * Update feeds it, and FinishHex closes it and starts the next, so one object can hash several
 * inputs in turn. The static helpers run that cycle on a local hasher. OpenSSL failures are
 * thrown, while a file that cannot be opened or read gives an empty result.
 */
#include "engine/assets/sha256.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace engine {

struct Sha256::Impl {
    EVP_MD_CTX* context = nullptr;

    Impl() {
        context = EVP_MD_CTX_new();
        if (!context || EVP_DigestInit_ex(context, EVP_sha256(), nullptr) != 1)
            throw std::runtime_error("SHA-256 is not available");
    }
    ~Impl() { EVP_MD_CTX_free(context); }
};

Sha256::Sha256() : impl_(std::make_unique<Impl>()) {}
// Defined here because unique_ptr can only delete Impl where the type is complete.
Sha256::~Sha256() = default;
// The moved-from hasher is left with a null `impl_`, so it must be assigned to before it is used
// again.
Sha256::Sha256(Sha256&&) noexcept = default;
Sha256& Sha256::operator=(Sha256&&) noexcept = default;

void Sha256::Update(std::span<const std::uint8_t> bytes) {
    // An empty span may hold a null pointer, so it never reaches OpenSSL and leaves the digest
    // unchanged.
    if (!bytes.empty() && EVP_DigestUpdate(impl_->context, bytes.data(), bytes.size()) != 1)
        throw std::runtime_error("SHA-256 update failed");
}

void Sha256::Update(std::string_view text) {
    Update(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

std::string Sha256::FinishHex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(impl_->context, digest, &length) != 1 ||
        EVP_DigestInit_ex(impl_->context, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 final failed");
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high half comes first: byte 0x3a becomes '3' then 'a', and 32 bytes become 64
        // digits.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0xF]);
    }
    return hex;
}

std::string Sha256::HexOf(std::span<const std::uint8_t> bytes) {
    Sha256 hash;
    hash.Update(bytes);
    return hash.FinishHex();
}

std::string Sha256::HexOf(std::string_view text) {
    Sha256 hash;
    hash.Update(text);
    return hash.FinishHex();
}

std::optional<std::string> Sha256::HexOfFile(const std::filesystem::path& path, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (error) *error = "cannot open " + path.string() + ": " + std::strerror(errno);
        return std::nullopt;
    }
    Sha256 hash;
    std::vector<std::uint8_t> buffer(256 * 1024);
    std::size_t n = 0;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), file)) > 0) hash.Update(std::span(buffer.data(), n));
    // fread gives 0 both at the end of the file and on an error, and only ferror tells them apart.
    // It has to be asked before fclose ends the handle.
    const bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) {
        if (error) *error = "cannot read " + path.string();
        return std::nullopt;
    }
    return hash.FinishHex();
}

// Upper-case digits are refused, so an accepted text has the same form as FinishHex output and can
// be compared with it as a plain string.
bool Sha256::IsHexDigest(std::string_view text) {
    if (text.size() != 64) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

}  // namespace engine
