/*
 * Computes a SHA-256 over pieces in the order given, on the calling thread while their total is
 * small and on one worker thread after that. Larger input is copied into a bounded queue the
 * worker drains, and finishing joins the worker before reading the digest. The hash state needs no
 * lock, as the caller leaves it alone from the worker's start to its join.
 */
#include "engine/assets/background_hasher.h"

namespace engine {

BackgroundHasher::~BackgroundHasher() {
    Reset();
}

void BackgroundHasher::Update(std::span<const std::uint8_t> bytes) {
    if (bytes.empty()) return;
    // Once the worker runs, even a tiny piece must queue, or it could be hashed ahead of earlier
    // ones.
    if (!worker_.joinable() && given_ + bytes.size() <= kInlineBytes) {
        hash_.Update(bytes);
        given_ += bytes.size();
        return;
    }
    std::unique_lock lock(mutex_);
    if (!worker_.joinable()) worker_ = std::thread([this] { Work(); });
    // The zero case admits a piece larger than the whole limit, which would otherwise wait
    // forever.
    changed_.wait(lock, [&] { return queuedBytes_ == 0 || queuedBytes_ + bytes.size() <= kMaxQueuedBytes; });
    std::vector<std::uint8_t> piece;
    if (!spare_.empty()) {
        piece = std::move(spare_.back());
        spare_.pop_back();
    }
    piece.assign(bytes.begin(), bytes.end());
    queuedBytes_ += piece.size();
    queue_.push_back(std::move(piece));
    given_ += bytes.size();
    lock.unlock();
    changed_.notify_all();
}

void BackgroundHasher::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return closing_ || !queue_.empty(); });
        if (queue_.empty()) return;  // closing, and everything is hashed
        std::vector<std::uint8_t> piece = std::move(queue_.front());
        queue_.pop_front();
        lock.unlock();
        hash_.Update(piece);
        lock.lock();
        queuedBytes_ -= piece.size();
        if (spare_.size() < 4) spare_.push_back(std::move(piece));
        changed_.notify_all();
    }
}

void BackgroundHasher::Stop() {
    if (!worker_.joinable()) return;
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so the worker cannot miss it between testing its condition and going
        // to sleep.
        closing_ = true;
    }
    changed_.notify_all();
    worker_.join();
    closing_ = false;
}

std::string BackgroundHasher::FinishHex() {
    Stop();  // the worker hashes what is queued before it ends
    given_ = 0;
    return hash_.FinishHex();
}

void BackgroundHasher::Reset() {
    {
        // A piece the worker is hashing now stays counted until it is done with it.
        std::lock_guard lock(mutex_);
        for (auto& piece : queue_)
            queuedBytes_ -= piece.size();
        queue_.clear();
    }
    Stop();
    given_ = 0;
    // Replaced only after the join, since the worker may still have been hashing its last piece
    // into the old state.
    hash_ = Sha256();
}

}  // namespace engine
