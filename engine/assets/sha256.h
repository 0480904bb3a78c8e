#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace engine {

/// A SHA-256 digest computed piece by piece, so a file of any size is hashed in constant memory.
class Sha256 {
public:
    Sha256();
    ~Sha256();
    Sha256(Sha256&&) noexcept;
    Sha256& operator=(Sha256&&) noexcept;

    void Update(std::span<const std::uint8_t> bytes);
    void Update(std::string_view text);
    /// The digest as 64 lower-case hex digits. The hasher starts over afterwards.
    std::string FinishHex();

    static std::string HexOf(std::span<const std::uint8_t> bytes);
    static std::string HexOf(std::string_view text);
    /// The digest of a whole file, read in chunks; nothing (and `error` says why) when it cannot be read.
    static std::optional<std::string> HexOfFile(const std::filesystem::path& path, std::string* error = nullptr);
    /// True for 64 lower-case hex digits.
    static bool IsHexDigest(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
