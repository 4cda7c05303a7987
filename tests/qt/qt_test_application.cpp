#include "tests/qt/qt_test_application.h"

#include <gtest/gtest.h>

namespace orvane::testing {

namespace {

    QApplication* instance = nullptr;

    // The offscreen platform says, for every window, that it cannot raise it
    // or pass on size hints; nothing a test looks at depends on either.
    QtMessageHandler previousHandler = nullptr;

    void quietOffscreenNotices(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message.startsWith(QLatin1String("This plugin does not support")))
            return;
        if (previousHandler)
            previousHandler(type, context, message);
    }

    class QtEnvironment final : public ::testing::Environment {
    public:
        void TearDown() override
        {
            delete instance;
            instance = nullptr;
        }
    };

    [[maybe_unused]] const ::testing::Environment* const environment
        = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

} // namespace

QApplication& qtTestApplication()
{
    if (instance)
        return *instance;
    static int argc = 1;
    static char name[] = "orvane_tests";
    static char* argv[] = { name, nullptr };
    // A test run that sets ORVANE_TEST_PLATFORM (xcb, against an X server)
    // runs its windows there instead.
    const QByteArray platform = qgetenv("ORVANE_TEST_PLATFORM");
    qputenv("QT_QPA_PLATFORM", platform.isEmpty() ? QByteArray("offscreen") : platform);
    previousHandler = qInstallMessageHandler(quietOffscreenNotices);
    instance = new QApplication(argc, argv);
    return *instance;
}

} // namespace orvane::testing
