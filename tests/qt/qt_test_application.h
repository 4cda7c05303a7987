#pragma once

#include <QApplication>

namespace orvane::testing {

// The one application object of a Qt test program, made on first use on the
// offscreen platform, so the tests need no display server (or on the one
// ORVANE_TEST_PLATFORM names). The test
// environment deletes it before exit: a QApplication left to static
// destruction outlives Qt's thread storage and crashes on the way out.
QApplication& qtTestApplication();

} // namespace orvane::testing
