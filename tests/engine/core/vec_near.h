#pragma once

#include <gtest/gtest.h>

#include "engine/core/math.h"

namespace engine {

/// Component by component, with the failing component named in the message.
inline void ExpectNear(Vec3 actual, Vec3 expected, float eps = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, eps) << "x";
    EXPECT_NEAR(actual.y, expected.y, eps) << "y";
    EXPECT_NEAR(actual.z, expected.z, eps) << "z";
}

}  // namespace engine
