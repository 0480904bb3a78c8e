/// Counts every allocation of this test program: a post of a plain value, and the payload itself, must not touch
/// the heap.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#include "bus_fixture.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_payload.h"

// The replacements below take their memory from malloc and give it back with free, a matched pair; GCC sees only
// "free on a pointer from operator new" and warns.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

namespace {
std::size_t allocations = 0;
}

void* operator new(std::size_t size) {
    ++allocations;
    if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace vexor {
namespace {

using testing::BusTest;
using testing::Probe;

TEST(DvPayloadAllocationTest, PlainValuesStayInline) {
    const std::size_t before = allocations;
    {
        DvPayload values[] = {DvPayload(),
                              DvPayload(1),
                              DvPayload(2.5f),
                              DvPayload(true),
                              DvPayload(DvIntPair{1, 2}),
                              DvPayload(engine::Vec2{1, 2}),
                              DvPayload(engine::Vec3{1, 2, 3}),
                              DvPayload::Enum(engine::LogLevel::Warning)};
        DvPayload copies[std::size(values)];
        for (std::size_t i = 0; i < std::size(values); ++i)
            copies[i] = values[i];
    }
    EXPECT_EQ(allocations, before);
}

TEST_F(BusTest, PostingAPlainValueDoesNotAllocate) {
    int sender = 0;
    Probe a, b;
    center.AddObserver(a.Handler(), DvMessageCenter::RACING_UPDATE_TIME);
    center.AddObserver(b.Handler(), DvMessageCenter::RACING_UPDATE_TIME);
    center.AddObserver(b.Handler(), DvMessageCenter::RACING_UPDATE_TIME, &sender);
    const std::size_t before = allocations;
    center.PostNotification(DvMessageCenter::RACING_UPDATE_TIME, &sender, DvPayload(12));
    center.PostNotification(DvMessageCenter::RACING_UPDATE_TIME, nullptr, DvPayload(engine::Vec3{1, 2, 3}));
    EXPECT_EQ(allocations, before);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 3);
}

}  // namespace
}  // namespace vexor
