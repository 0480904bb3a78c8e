#pragma once

#include <gtest/gtest.h>

#include "engine/core/runtime.h"
#include "game/core/dv_notification_center.h"

namespace vexor::testing {

/// A fresh runtime and a clean bus that logs into it.
class BusFixture : public ::testing::Test {
public:
    void SetUp() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(&rt.log());
    }
    void TearDown() override {
        DvNotificationCenter::instance().Reset();
        DvNotificationCenter::instance().SetLog(nullptr);
    }
    void Frames(int n, double dt = 1.0 / 60) {
        for (int i = 0; i < n; ++i) rt.Step(dt);
    }

    engine::Runtime rt;
};

}  // namespace vexor::testing
