// Vector comparisons with a tolerance, shared by the engine and render tests.
#pragma once

#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace nc::test {

inline void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

}  // namespace nc::test
