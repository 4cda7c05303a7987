/*
 * Sets up the shared application before any test runs and deletes it after the last.
 */
#include "display/tests/test_support.h"

#include <gtest/gtest.h>

namespace {

class QtEnvironment final : public ::testing::Environment {
public:
    void SetUp() override { orvane::testing::ensureApplication(); }
    void TearDown() override
    {
        delete orvane::testing::testApplication();
        orvane::testing::testApplication() = nullptr;
    }
};

// GoogleTest takes ownership of the environment, so it must not be deleted here.
[[maybe_unused]] const ::testing::Environment* const environment
    = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace
