// orvane-chord --png FILE / --svg FILE: draws the chord display for notes
// given on the command line, headless, for worksheets and for our tests.

#include "tools/chord_modes.h"
#include "tools/key_argument.h"
#include "tools/naming_options.h"
#include "tools/note_parse.h"

#include "display/canvas_view.h"
#include "display/strip_geometry.h"
#include "presentation/chord_presentation.h"
#include "spelling/keys.h"

#include <QApplication>
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QPainter>
#include <QSvgGenerator>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <system_error>

namespace orvane {

namespace {

    constexpr int kMaximumSide = 16384;

    struct RenderRequest {
        std::string pngPath;
        std::string svgPath;
        std::string keyName;
        std::string language = "en";
        std::optional<std::pair<int, int>> size;
        int zoomPercent = 100;
        bool strip = false;
        bool sustain = false;
        std::set<int> notes;
    };

    void fail(const std::string& message) { std::fprintf(stderr, "orvane-chord: %s\n", message.c_str()); }

    // Writes the whole file and closes it; false, with errno set, when any
    // step fails (a full disk is seen at the latest when the file is closed).
    bool writeFile(const std::string& path, const QByteArray& contents)
    {
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            return false;
        const std::size_t size = static_cast<std::size_t>(contents.size());
        bool written = std::fwrite(contents.constData(), 1, size, file) == size;
        written = std::fflush(file) == 0 && written;
        const int savedError = errno;
        written = std::fclose(file) == 0 && written;
        if (!written && errno == 0)
            errno = savedError;
        return written;
    }

    void failWriting(const std::string& path)
    {
        const int error = errno;
        fail("could not write \"" + PrintableToken(path) + "\""
            + (error != 0 ? std::string(": ") + std::strerror(error) : std::string()));
    }

    std::optional<int> parseSide(std::string_view text)
    {
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (error != std::errc() || end != text.data() + text.size() || value < 1 || value > kMaximumSide)
            return std::nullopt;
        return value;
    }

    // "920x438" -> {920, 438}; each side 1 to 16384.
    std::optional<std::pair<int, int>> parseSize(std::string_view text)
    {
        const auto cross = text.find_first_of("xX");
        if (cross == std::string_view::npos)
            return std::nullopt;
        const auto width = parseSide(text.substr(0, cross));
        const auto height = parseSide(text.substr(cross + 1));
        if (!width || !height)
            return std::nullopt;
        return std::pair { *width, *height };
    }

    // Reads the command line; on a mistake says what it is and gives nothing.
    std::optional<RenderRequest> parseArguments(int argc, char** argv)
    {
        RenderRequest request;
        auto value = [&](int& i, std::string_view option) -> std::optional<std::string> {
            if (i + 1 >= argc) {
                fail(std::string(option) + " needs a value");
                return std::nullopt;
            }
            return std::string(argv[++i]);
        };
        for (int i = 1; i < argc; ++i) {
            const std::string_view argument = argv[i];
            if (argument == "--png" || argument == "--svg") {
                auto path = value(i, argument);
                if (!path || path->empty()) {
                    if (path)
                        fail(std::string(argument) + " needs a file name");
                    return std::nullopt;
                }
                (argument == "--png" ? request.pngPath : request.svgPath) = *path;
            } else if (argument == "--key") {
                auto name = value(i, argument);
                if (!name)
                    return std::nullopt;
                if (const auto key = KeyNameForArgument(*name)) {
                    request.keyName = *key;
                } else {
                    fail("unknown key \"" + PrintableToken(*name)
                        + "\" (use a name such as C, F#, Bbm, \"E♭ major\", or Auto)");
                    return std::nullopt;
                }
            } else if (argument == "--lang") {
                auto language = value(i, argument);
                if (!language)
                    return std::nullopt;
                if (*language != "en" && *language != "zh") {
                    fail("--lang takes en or zh, not \"" + PrintableToken(*language) + "\"");
                    return std::nullopt;
                }
                request.language = *language;
            } else if (argument == "--size") {
                auto text = value(i, argument);
                if (!text)
                    return std::nullopt;
                request.size = parseSize(*text);
                if (!request.size) {
                    fail("--size takes WIDTHxHEIGHT, each 1 to 16384, not \"" + PrintableToken(*text) + "\"");
                    return std::nullopt;
                }
            } else if (argument == "--zoom") {
                auto text = value(i, argument);
                if (!text)
                    return std::nullopt;
                int percent = 0;
                const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), percent);
                if (text->empty() || error != std::errc() || end != text->data() + text->size()
                    || percent < 25 || percent > 400) {
                    fail("--zoom takes a percentage from 25 to 400 (100, 125, 150, 175, 200, 250, 300 as the "
                         "window offers), not \""
                        + PrintableToken(*text) + "\"");
                    return std::nullopt;
                }
                request.zoomPercent = percent;
            } else if (argument == "--strip") {
                request.strip = true;
            } else if (argument == "--sustain") {
                request.sustain = true;
            } else if (argument.starts_with("-") && argument != "-") {
                fail("unknown option \"" + PrintableToken(argument) + "\"");
                return std::nullopt;
            } else {
                std::string error;
                const auto note
                    = ParseNoteToken(argument, &error, OctaveOffset(ChordNaming().preferences.middleC));
                if (!note) {
                    fail(error);
                    return std::nullopt;
                }
                request.notes.insert(*note);
            }
        }
        if (request.pngPath.empty() && request.svgPath.empty()) {
            fail("--png FILE or --svg FILE is needed");
            return std::nullopt;
        }
        return request;
    }

    void paintRequest(QPainter& painter, const RenderRequest& request, const ChordPresentation& shown,
        double width, double height)
    {
        CanvasView canvas;
        canvas.setPresentation(&shown);
        if (request.strip) {
            // The strip values the window would hand the canvas at this width.
            const StripModules modules
                = stripModulesForSize(width, height, kStripMinimumLeftWidth, kStripMinimumRightWidth);
            const StripCanvasValues values = stripCanvasValuesFor(modules);
            canvas.setStripMode(true);
            canvas.setStripKeyboardX(values.keyboardX);
            canvas.setStripKeyboardScale(values.keyboardScale);
            canvas.setStripContentScale(values.contentScale);
            canvas.setStripRightWidth(values.rightWidth);
        }
        canvas.drawRect(painter, width, height);
    }

    // Qt looks up the user's runtime folder as it starts and warns when the
    // environment names none (a cron job, a container, a build machine). A
    // picture needs none: such a run gets an empty private folder of its
    // own, removed again when the picture is drawn.
    class RuntimeFolder {
    public:
        RuntimeFolder()
        {
            if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR"))
                return;
            std::string pattern = (std::filesystem::temp_directory_path() / "orvane-chord-XXXXXX").string();
            if (mkdtemp(pattern.data()) == nullptr)
                return;
            _made = pattern;
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(_made));
        }
        ~RuntimeFolder()
        {
            if (_made.empty())
                return;
            std::error_code ignored;
            std::filesystem::remove_all(_made, ignored);
        }
        RuntimeFolder(const RuntimeFolder&) = delete;
        RuntimeFolder& operator=(const RuntimeFolder&) = delete;

    private:
        std::string _made;
    };

} // namespace

int RunRenderMode(int argc, char** argv)
{
    const std::optional<RenderRequest> request = parseArguments(argc, argv);
    if (!request)
        return 2;
    // The picture's size; the layout is laid out for it divided by the zoom
    // and drawn scaled, as the window draws at that zoom. Without --size the
    // window's canvas at 100 %, scaled.
    const double zoom = request->zoomPercent / 100.0;
    const std::pair<int, int> atActualSize
        = request->strip ? std::pair { 1440, 100 } : std::pair { 920, 438 };
    const auto [width, height] = request->size.value_or(std::pair {
        int(std::lround(atActualSize.first * zoom)), int(std::lround(atActualSize.second * zoom)) });
    if (width > kMaximumSide || height > kMaximumSide) {
        fail("a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large");
        return 2;
    }
    const double layoutWidth = width / zoom;
    const double layoutHeight = height / zoom;

    // Headless whatever the environment: pictures never need a display server.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    const RuntimeFolder runtimeFolder;
    std::unique_ptr<QApplication> application;
    if (!QCoreApplication::instance()) {
        static int appArgc = 1;
        static char appName[] = "orvane-chord";
        static char* appArgv[] = { appName, nullptr };
        application = std::make_unique<QApplication>(appArgc, appArgv);
    }

    const ChordPresentation shown = makeChordPresentation({ request->notes, request->sustain,
        request->keyName.empty() ? std::nullopt : std::optional<std::string>(request->keyName),
        ChordNaming().language == Language::Chinese ? Language::Chinese : LanguageFromCode(request->language),
        ChordNaming().preferences });
    int status = 0;
    if (!request->pngPath.empty()) {
        QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
        if (image.isNull()) {
            fail("cannot make a picture of " + std::to_string(width) + "x" + std::to_string(height)
                + " pixels");
            return 1;
        }
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.scale(zoom, zoom);
            paintRequest(painter, *request, shown, layoutWidth, layoutHeight);
        }
        QByteArray png;
        QBuffer pngBuffer(&png);
        pngBuffer.open(QIODevice::WriteOnly);
        errno = 0;
        if (!image.save(&pngBuffer, "PNG") || !writeFile(request->pngPath, png)) {
            failWriting(request->pngPath);
            status = 1;
        }
    }
    if (!request->svgPath.empty()) {
        QByteArray svg;
        QBuffer svgBuffer(&svg);
        svgBuffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&svgBuffer);
        generator.setSize(QSize(width, height));
        generator.setViewBox(QRect(0, 0, width, height));
        // Text sizes are view points at 96 per inch, as on screen.
        generator.setResolution(96);
        generator.setTitle(QStringLiteral("Orvane chord"));
        QPainter painter;
        errno = 0;
        if (!painter.begin(&generator)) {
            failWriting(request->svgPath);
            status = 1;
        } else {
            painter.scale(zoom, zoom);
            paintRequest(painter, *request, shown, layoutWidth, layoutHeight);
            painter.end();
            if (!writeFile(request->svgPath, svg)) {
                failWriting(request->svgPath);
                status = 1;
            }
        }
    }
    return status;
}

} // namespace orvane
