#include "presentation/harmony.h"

#include <gtest/gtest.h>

namespace orvane {
namespace {

} // namespace
} // namespace orvane
