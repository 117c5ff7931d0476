// Every game test starts and ends with the game's statics as a fresh process has them, whatever
// the test before it left there: one reset through the registry, not one per fixture.
#include "engine/core/TypeRegistry.h"

#include <gtest/gtest.h>

namespace nc::test {
namespace {

class FreshStatics : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { Registry::ResetStatics(); }
    void OnTestEnd(const ::testing::TestInfo&) override { Registry::ResetStatics(); }
};

// Installed before main runs the tests; gtest owns the listener.
[[maybe_unused]] const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshStatics);
    return true;
}();

}  // namespace
}  // namespace nc::test
