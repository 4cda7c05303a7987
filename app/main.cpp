// The program's entry: "--self-test" runs the built-in checks without any
// window; "--help" and "--version" print and end, also without a display;
// an unknown option is a usage error; anything else starts the application,
// opening a MIDI file named on the command line.

#include "app/app_delegate.h"
#ifdef ORVANE_HAVE_SELFTEST
#include "app/self_test.h"
#endif
#include "app/system_services.h"
#include "app/window_desktops.h"
#include "update/update_settings.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QStyleFactory>
#include <QTimer>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view usage
    = "usage: orvane [--self-test | --help | --version | FILE.mid]\n"
      "Shows the chord being played on MIDI input, with its name, notation and keyboard.\n"
      "  FILE.mid     open a Standard MIDI File's chords in the chord history\n"
      "  --self-test  run the built-in checks without a window; exit status 0 or 1\n"
      "  --help       show this text\n"
      "  --version    show the name and version\n"
      "Qt's own options (-platform NAME, -style NAME, -reverse, ...) are passed on.\n";

// Qt's own command-line options, which QApplication takes out of the
// arguments; a name may be written with one dash or two.
struct QtOption {
    std::string_view name;
    bool takesValue;
};
constexpr std::array<QtOption, 20> qtOptions { {
    { "platform", true },
    { "platformpluginpath", true },
    { "platformtheme", true },
    { "plugin", true },
    { "qmljsdebugger", true },
    { "qwindowgeometry", true },
    { "qwindowicon", true },
    { "qwindowtitle", true },
    { "session", true },
    { "display", true },
    { "geometry", true },
    { "style", true },
    { "stylesheet", true },
    { "name", true },
    { "title", true },
    { "reverse", false },
    { "widgetcount", false },
    { "nograb", false },
    { "dograb", false },
    { "sync", false },
} };

// Writes text on the stream and gives `status`, or 1 when it was lost.
int printAndReturn(std::FILE* stream, std::string_view text, int status)
{
    errno = 0;
    if (std::fwrite(text.data(), 1, text.size(), stream) == text.size() && std::fflush(stream) == 0
        && std::ferror(stream) == 0)
        return status;
    if (stream == stdout) {
        const int error = errno;
        std::fprintf(stderr, "orvane: cannot write to standard output%s%s\n", error != 0 ? ": " : "",
            error != 0 ? std::strerror(error) : "");
    }
    return 1;
}

// --help, --version and unknown options; the exit status when the program
// ends here, before any application object exists.
std::optional<int> commandLineAnswer(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        if (argument == "--help" || argument == "-h")
            return printAndReturn(stdout, usage, 0);
        if (argument == "--version")
            return printAndReturn(stdout, "orvane " + std::string(orvane::OVBuildVersion()) + "\n", 0);
        if (argument.size() < 2 || argument.front() != '-')
            continue;
        std::string_view name = argument.substr(argument.starts_with("--") ? 2 : 1);
        const bool inlineValue = name.find('=') != std::string_view::npos;
        name = name.substr(0, name.find('='));
        const auto option = std::find_if(
            qtOptions.begin(), qtOptions.end(), [&](const QtOption& known) { return known.name == name; });
        if (option == qtOptions.end()) {
            const std::string message = "orvane: unknown option \"" + std::string(argument) + "\"\n";
            // Only the message and usage follow; the status is 2 either way.
            std::fputs(message.c_str(), stderr);
            printAndReturn(stderr, usage, 2);
            return 2;
        }
        if (option->takesValue && !inlineValue)
            ++i;
    }
    return std::nullopt;
}

// The first argument that names a MIDI file: one ending in .mid or .midi,
// or any existing file. Qt's own options are already taken out. The name
// stays the bytes it was given, so a name in no encoding still opens.
QByteArray midiFileArgument(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const QByteArray argument(argv[i]);
        if (argument.startsWith('-'))
            continue;
        const QByteArray lower = argument.toLower();
        if (lower.endsWith(".mid") || lower.endsWith(".midi")
            || QFileInfo(QFile::decodeName(argument)).isFile())
            return argument;
    }
    return {};
}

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
    if (const auto status = commandLineAnswer(argc, argv))
        return *status;

    // Qt aborts when it finds no display; say plainly what is missing.
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY")
        && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("orvane: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n"
                   "Run \"orvane --self-test\" for the checks that need no display.\n",
            stderr);
        return 1;
    }

    // The strip's place at the screen's edge and Pin need X11: a Wayland
    // session with XWayland runs Orvane there unless told otherwise.
    const bool platformArgument = std::any_of(argv + 1, argv + argc, [](const char* argument) {
        const std::string_view text = argument;
        return text == "-platform" || text == "--platform" || text.starts_with("-platform=")
            || text.starts_with("--platform=");
    });
    if (orvane::prefersXWayland(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY"),
            std::getenv("QT_QPA_PLATFORM"), platformArgument))
        qputenv("QT_QPA_PLATFORM", "xcb");

    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Orvane"));
    QApplication::setApplicationName(QStringLiteral("Orvane"));
    // No display name: Qt would add it to every window title after its own
    // " — "; the titles say "Orvane" themselves, after " - ".
    QGuiApplication::setDesktopFileName(QStringLiteral("orvane"));
    applyDarkAppearance(application);
    orvane::prepareInterfaceResources();

    orvane::AppDelegate delegate(orvane::systemEnvironment());
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &delegate,
        [&delegate] { delegate.applicationWillTerminate(); });
    delegate.applicationDidFinishLaunching();
    // Once the event loop runs, so an error dialog has its window.
    // QApplication has taken its own options out of argc and argv.
    if (const QByteArray file = midiFileArgument(argc, argv); !file.isEmpty())
        QTimer::singleShot(0, &delegate, [&delegate, file] { delegate.openEncodedMidiFile(file); });
    application.exec();
    return 0;
}
