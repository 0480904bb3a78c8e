// The bus against libsigc++ and a plain loop of std::function: one post of an int payload to N member handlers of
// distinct receivers.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include <sigc++/sigc++.h>

#include "game/core/dv_handler.h"
#include "game/core/dv_message_center.h"
#include "game/core/dv_notification_center.h"
#include "game/core/dv_payload.h"

namespace {

using vexor::DvHandler;
using vexor::DvMessageCenter;
using vexor::DvNotificationCenter;
using vexor::DvPayload;
using vexor::DvSender;

// Adds up the int payloads it is handed, so a handler does real work that can be read back after
// the run. A payload of another type leaves the sum as it was.
struct Receiver {
    std::int64_t sum = 0;
    void On(DvSender, const DvPayload& e) {
        if (const std::int32_t* value = e.TryGet<std::int32_t>()) sum += *value;
    }
};

// Reading every sum and passing the result to DoNotOptimize keeps the compiler from dropping the
// handlers' work.
std::int64_t Total(const std::vector<Receiver>& receivers) {
    std::int64_t total = 0;
    for (const Receiver& r : receivers)
        total += r.sum;
    return total;
}

// Only its address is used, as the sender's identity.
const int kSender = 0;

// The center is one shared instance, so it is reset first to measure these observers alone, and
// again at the end because its handlers point at receivers that die with this function.
void BM_BusPost(benchmark::State& state) {
    DvNotificationCenter& center = DvNotificationCenter::instance();
    center.Reset();
    // Sized once and never grown, since the handlers keep the addresses of its elements.
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (Receiver& r : receivers)
        center.AddObserver(DvHandler::Of<&Receiver::On>(&r), DvMessageCenter::RACING_UPDATE_TIME);
    std::int32_t i = 0;
    for (auto _ : state) {
        // The payload is built inside the timed post. After three posts to 8 receivers each sum is
        // 1 + 2 + 3 = 6 and the total 48.
        center.PostNotification(DvMessageCenter::RACING_UPDATE_TIME, &kSender, DvPayload(++i));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(Total(receivers));
    center.Reset();
}

void BM_SigcEmit(benchmark::State& state) {
    // The slots refer to the receivers declared below, which are destroyed first, so nothing may
    // emit after the loop.
    sigc::signal<void(const void*, const DvPayload&)> signal;
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    for (Receiver& r : receivers)
        signal.connect(sigc::mem_fun(r, &Receiver::On));
    std::int32_t i = 0;
    for (auto _ : state) {
        signal.emit(&kSender, DvPayload(++i));
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(Total(receivers));
}

void BM_StdFunctionLoop(benchmark::State& state) {
    std::vector<Receiver> receivers(static_cast<std::size_t>(state.range(0)));
    std::vector<std::function<void(const void*, const DvPayload&)>> functions;
    for (Receiver& r : receivers)
        functions.emplace_back([&r](const void* s, const DvPayload& e) { r.On(s, e); });
    std::int32_t i = 0;
    for (auto _ : state) {
        // One payload per iteration, shared by all N calls, as one post or emit does.
        const DvPayload e(++i);
        for (const auto& f : functions)
            f(&kSender, e);
        benchmark::ClobberMemory();
    }
    benchmark::DoNotOptimize(Total(receivers));
}

}  // namespace

BENCHMARK(BM_BusPost)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_SigcEmit)->Arg(1)->Arg(8)->Arg(64);
BENCHMARK(BM_StdFunctionLoop)->Arg(1)->Arg(8)->Arg(64);
