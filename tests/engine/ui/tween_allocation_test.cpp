// Counts heap allocations made through operator new, to check that running tweens are stepped without any.
// The replacement forms below are the whole family a standard library uses for ordinary (not over-aligned)
// objects, so that every allocation and its release pass through the same pair.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <new>

#include "engine/core/runtime.h"
#include "engine/ui/tween.h"

// The replacements below take their memory from malloc and give it back with free, a matched pair; GCC sees only
// "free on a pointer from operator new" and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::size_t g_allocations = 0;
bool g_counting = false;

void* Allocate(std::size_t n) {
    if (g_counting) ++g_allocations;
    return std::malloc(n ? n : 1);
}
}  // namespace

void* operator new(std::size_t n) {
    if (void* p = Allocate(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
    return ::operator new(n);
}
void* operator new(std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void* operator new[](std::size_t n, const std::nothrow_t&) noexcept {
    return Allocate(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}

namespace engine::test {
namespace {

std::size_t AllocationsDuring(const std::function<void()>& work) {
    g_allocations = 0;
    g_counting = true;
    work();
    g_counting = false;
    return g_allocations;
}

TEST(TweenAllocation, SteppingRunningTweensAllocatesNothing) {
    Runtime rt;
    Tweens& tweens = rt.AddService<Tweens>(rt);
    GameObject* owner = rt.CreateGameObject("Owner");
    auto frames = [&] {
        for (int i = 0; i < 10; ++i)
            rt.Step(1.0 / 60);
    };
    rt.Step(1.0 / 60);
    const std::size_t baseline = AllocationsDuring(frames);  // whatever the frame loop itself needs

    float sink = 0;
    int completed = 0;
    for (int i = 0; i < 200; ++i) {
        TweenOptions options{.ease = static_cast<Ease>(i % 8),
                             .loop = static_cast<TweenLoop>(i % 3),
                             .loops = i % 5 == 0 ? -1 : 4,
                             .delay = i % 7 == 0 ? 0.05f : 0.0f,
                             .clock = i % 2 ? TweenClock::Game : TweenClock::Real,
                             .owner = i % 2 ? owner : nullptr,
                             .onComplete = [&completed] { ++completed; }};
        if (i % 11 == 0) options.curve = EaseCurve{{0, 0}, {0.3f, 0.8f}, {1, 1}};
        const float duration = i % 4 == 0 ? 0.02f : 5.0f;  // some end inside the measured frames
        if (i % 3 == 0)
            tweens.Tween(
                0.0f, 1.0f, duration, [&sink](float v) { sink += v; }, std::move(options));
        else if (i % 3 == 1)
            tweens.Tween(
                Vec3{}, Vec3{1, 2, 3}, duration, [&sink](Vec3 v) { sink += v.x; }, std::move(options));
        else
            tweens.Tween(
                Color::Black(), Color::White(), duration, [&sink](Color c) { sink += c.g; }, std::move(options));
    }
    rt.Step(1.0 / 60);
    const int completedBefore = completed;
    EXPECT_EQ(AllocationsDuring(frames), baseline);
    EXPECT_GT(completed, completedBefore);  // releasing finished tweens was measured too
    EXPECT_GT(tweens.ActiveCount(), 0u);
    EXPECT_NE(sink, 0);
}

}  // namespace
}  // namespace engine::test
