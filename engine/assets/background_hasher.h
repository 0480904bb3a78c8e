#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <vector>

#include "engine/assets/sha256.h"

namespace engine {

/// A SHA-256 digest of a stream, computed beside the thread that writes the stream once it grows large, so a
/// download's hashing overlaps its network reads and disk writes.
///
/// The first `kInlineBytes` are hashed inline (a small file costs no thread); past them each piece is copied into a
/// bounded queue (at most `kMaxQueuedBytes`; `Update` waits when it is full) that a worker thread hashes in order.
/// Used from one thread; the worker is internal. Destroying the hasher stops its worker.
class BackgroundHasher {
public:
    static constexpr std::size_t kInlineBytes = 1024 * 1024;
    static constexpr std::size_t kMaxQueuedBytes = 8 * 1024 * 1024;

    BackgroundHasher() = default;
    ~BackgroundHasher();
    BackgroundHasher(const BackgroundHasher&) = delete;
    BackgroundHasher& operator=(const BackgroundHasher&) = delete;

    void Update(std::span<const std::uint8_t> bytes);
    /// The digest of everything given, as 64 lower-case hex digits; the hasher starts over afterwards.
    std::string FinishHex();
    /// Drops everything given and starts over.
    void Reset();

private:
    void Work();
    void Stop();

    Sha256 hash_;  ///< Owned by the worker while it runs.
    std::uint64_t given_ = 0;
    std::thread worker_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> queue_;
    std::vector<std::vector<std::uint8_t>> spare_;  ///< Buffers the worker is done with, for reuse.
    std::size_t queuedBytes_ = 0;
    bool closing_ = false;
};

}  // namespace engine
