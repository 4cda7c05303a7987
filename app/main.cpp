// The program's entry: "--self-test" runs the built-in checks without any
// window; anything else starts the application.

#include "app/app_delegate.h"
#ifdef ORVANE_HAVE_SELFTEST
#include "app/self_test.h"
#endif
#include "app/system_services.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

#include <cstdio>
#include <cstring>

namespace {

void applyDarkAppearance(QApplication& application)
{
    application.setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    QPalette palette;
    const QColor window(30, 30, 32);
    const QColor text(232, 232, 232);
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(24, 24, 26));
    palette.setColor(QPalette::AlternateBase, QColor(40, 40, 42));
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, QColor(44, 44, 46));
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::Highlight, QColor(219, 61, 43));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor(40, 40, 42));
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::Disabled, QPalette::Text, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(120, 120, 120));
    palette.setColor(QPalette::Disabled, QPalette::WindowText, QColor(120, 120, 120));
    application.setPalette(palette);
}

} // namespace

int main(int argc, char** argv)
{
    // Decided before any application object exists: the self-test needs
    // no display.
    if (argc > 1 && std::strcmp(argv[1], "--self-test") == 0) {
#ifdef ORVANE_HAVE_SELFTEST
        return orvane::RunSelfTest();
#else
        return 1;
#endif
    }

    // Qt aborts when it finds no display; say plainly what is missing.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("orvane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Run \"orvane --self-test\" for the checks that need no display.\n",
            stderr);
        return 1;
    }

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    QApplication::setApplicationDisplayName(QStringLiteral("Orvane"));
    QGuiApplication::setDesktopFileName(QStringLiteral("orvane"));
    applyDarkAppearance(application);
    orvane::prepareInterfaceResources();

    orvane::AppDelegate delegate(orvane::systemEnvironment());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
        [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    application.exec();
    return 0;
}
