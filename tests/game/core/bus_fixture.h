#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "game/core/dv_handler.h"
#include "game/core/dv_notification_center.h"
#include "game/core/dv_payload.h"

namespace vexor::testing {

/// A receiver that writes its label to a shared trace on every call and may then run an action.
struct Probe {
    std::string label;
    std::vector<std::string>* trace = nullptr;
    std::function<void(DvSender, const DvPayload&)> action;
    DvSender lastSender = nullptr;
    DvPayload lastPayload;
    int calls = 0;

    void On(DvSender sender, const DvPayload& e) { Record(sender, e); }
    /// Same body as `On`: a separate method all the same.
    void Other(DvSender sender, const DvPayload& e) { Record(sender, e); }

    void Record(DvSender sender, const DvPayload& e) {
        ++calls;
        lastSender = sender;
        lastPayload = e;
        if (trace != nullptr) trace->push_back(label);
        if (action) action(sender, e);
    }

    DvHandler Handler() { return DvHandler::Of<&Probe::On>(this); }
};

/// The shared center, emptied, with a fresh log attached for each test.
class BusTest : public ::testing::Test {
protected:
    void SetUp() override {
        center.Reset();
        center.SetLog(&log);
    }
    void TearDown() override {
        center.SetLog(nullptr);
        center.Reset();
    }

    Probe MakeProbe(std::string label) {
        Probe probe;
        probe.label = std::move(label);
        probe.trace = &trace;
        return probe;
    }

    DvNotificationCenter& center = DvNotificationCenter::instance();
    engine::Log log;
    std::vector<std::string> trace;
};

}  // namespace vexor::testing
