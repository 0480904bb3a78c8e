#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "engine/assets/background_hasher.h"
#include "engine/assets/sha256.h"

namespace engine {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t size, std::uint64_t seed) {
    std::mt19937_64 random(seed);
    std::vector<std::uint8_t> bytes(size);
    for (auto& b : bytes)
        b = static_cast<std::uint8_t>(random());
    return bytes;
}

void Feed(BackgroundHasher& hasher, const std::vector<std::uint8_t>& bytes, std::size_t piece) {
    for (std::size_t at = 0; at < bytes.size(); at += piece)
        hasher.Update(std::span(bytes).subspan(at, std::min(piece, bytes.size() - at)));
}

TEST(BackgroundHasher, DigestsMatchTheDirectHashInlineAndOnTheWorker) {
    struct Case {
        std::size_t size;
        std::size_t piece;
    };
    // Below the inline limit, across it, and far past the queue's bound (so Update waits for the worker).
    for (const Case c : {Case{0, 1}, Case{1000, 7}, Case{BackgroundHasher::kInlineBytes, 4096},
                         Case{BackgroundHasher::kInlineBytes + 1, 300 * 1024}, Case{24 * 1024 * 1024, 512 * 1024},
                         Case{3 * 1024 * 1024, 9 * 1024 * 1024}}) {
        const auto bytes = Bytes(c.size, c.size);
        BackgroundHasher hasher;
        Feed(hasher, bytes, c.piece);
        EXPECT_EQ(hasher.FinishHex(), Sha256::HexOf(bytes)) << c.size << " in pieces of " << c.piece;
        // It starts over after a digest.
        hasher.Update(std::span(bytes).first(std::min<std::size_t>(bytes.size(), 10)));
        EXPECT_EQ(hasher.FinishHex(), Sha256::HexOf(std::span(bytes).first(std::min<std::size_t>(bytes.size(), 10))));
    }
}

TEST(BackgroundHasher, AResetDropsWhatWasGivenEvenWhileTheWorkerRuns) {
    const auto first = Bytes(6 * 1024 * 1024, 1);
    const auto second = Bytes(2 * 1024 * 1024 + 5, 2);
    BackgroundHasher hasher;
    Feed(hasher, first, 256 * 1024);
    hasher.Reset();
    Feed(hasher, second, 128 * 1024);
    EXPECT_EQ(hasher.FinishHex(), Sha256::HexOf(second));
    // Destroyed with work queued: it stops without waiting on a digest nobody wants.
    BackgroundHasher abandoned;
    Feed(abandoned, first, 512 * 1024);
}

}  // namespace
}  // namespace engine
