#include "drawing/drawing_toolkit.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QRawFont>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace orvane {

namespace colors {
    QColor accent() { return QColor::fromRgbF(0.86f, 0.24f, 0.17f, 1.0f); }
    QColor ink() { return QColor::fromRgbF(0.12f, 0.12f, 0.11f, 1.0f); }
    // The ink of the bundled staff picture, #1f1f1c.
    QColor staffLine() { return QColor(0x1f, 0x1f, 0x1c); }
    QColor secondaryText() { return QColor::fromRgbF(0.42f, 0.41f, 0.38f, 1.0f); }
    QColor background() { return grey(0.975); }
    QColor panelFill() { return grey(0.995); }
    QColor panelBorder() { return grey(0.88); }
    // The desktop has no named system colours; this is the usual light-mode green.
    QColor systemGreen() { return QColor(52, 199, 89); }
    QColor pedalGreen() { return QColor::fromRgbF(0.02f, 0.58f, 0.18f, 1.0f); }
    QColor octaveAmber() { return QColor::fromRgbF(0.78f, 0.56f, 0.02f, 1.0f); }
    QColor stripBackground() { return QColor::fromRgbF(0.055f, 0.065f, 0.085f, 1.0f); }
    QColor stripMuted() { return QColor::fromRgbF(0.56f, 0.61f, 0.70f, 1.0f); }
    QColor stripDivider() { return QColor::fromRgbF(1, 1, 1, 0.13f); }
    QColor stripPanelBorder() { return QColor::fromRgbF(1, 1, 1, 0.12f); }
    QColor grey(double white)
    {
        const auto level = static_cast<float>(white);
        return QColor::fromRgbF(level, level, level, 1.0f);
    }
} // namespace colors

QColor accentColor() { return colors::accent(); }

namespace {

    // Text sizes are view points, which Qt draws as device-independent pixels;
    // Qt sizes fonts in typographic points at the device's logical DPI.
    constexpr double kReferenceDpi = 96.0;
    constexpr double kDoubleFlatScale = 1.6;

    struct InterfaceFaces {
        bool regular = false; // "Avenir Next" is installed
        QString boldFamily; // a family that gives the demi bold face, if any
        QString boldStyle;
        QString musicFamily;
    };

    const InterfaceFaces& interfaceFaces()
    {
        static const InterfaceFaces faces = [] {
            InterfaceFaces f;
            f.musicFamily = ensureGlyphFonts();
            f.regular = QFontDatabase::hasFamily(QStringLiteral("Avenir Next"));
            if (QFontDatabase::hasFamily(QStringLiteral("Avenir Next Demi Bold"))) {
                f.boldFamily = QStringLiteral("Avenir Next Demi Bold");
            } else if (f.regular
                && QFontDatabase::styles(QStringLiteral("Avenir Next"))
                       .contains(QStringLiteral("Demi Bold"))) {
                f.boldFamily = QStringLiteral("Avenir Next");
                f.boldStyle = QStringLiteral("Demi Bold");
            }
            return f;
        }();
        return faces;
    }

    QFont withFallbacks(QFont font, const QString& primary, double size)
    {
        QStringList families { primary };
        const QString& music = interfaceFaces().musicFamily;
        if (!music.isEmpty())
            families << music;
        families << QString::fromUtf8(kChineseFamily);
        font.setFamilies(families);
        font.setPointSizeF(size * 72.0 / kReferenceDpi);
        return font;
    }

    // The font as it must be set on this painter's device to come out at its
    // size in view points.
    QFont fontForDevice(QPainter& painter, const QFont& font)
    {
        const QPaintDevice* device = painter.device();
        const int dpi = device ? device->logicalDpiY() : 0;
        if (dpi <= 0 || dpi == static_cast<int>(kReferenceDpi))
            return font;
        QFont scaled = font;
        scaled.setPointSizeF(font.pointSizeF() * kReferenceDpi / dpi);
        return scaled;
    }

} // namespace

QString ensureGlyphFonts()
{
    static const QString family = [] {
        const QString dir = resourceDirectory();
        if (dir.isEmpty())
            return QString();
        const int id
            = QFontDatabase::addApplicationFont(dir + QStringLiteral("/fonts/NotoMusic-Regular.otf"));
        if (id < 0)
            return QString();
        const QStringList families = QFontDatabase::applicationFontFamilies(id);
        return families.isEmpty() ? QString() : families.first();
    }();
    return family;
}

QFont SystemFont(double size, QFont::Weight weight)
{
    // Resolving the system font's face asks the font database, and every
    // text drawn asks for a font: those made are kept while the system font
    // stays the same. Never destroyed, as the text answers.
    struct Made {
        std::mutex lock;
        QFont base;
        std::map<std::pair<double, int>, QFont> fonts;
    };
    static auto* made = new Made;
    constexpr std::size_t kKeptFonts = 256;
    const QFont base = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const std::lock_guard guard(made->lock);
    if (!(made->base == base) || made->fonts.size() >= kKeptFonts) {
        made->base = base;
        made->fonts.clear();
    }
    const auto [found, added] = made->fonts.try_emplace({ size, static_cast<int>(weight) });
    if (added) {
        // The system font may be named by an alias ("Sans Serif"); a family
        // list skips aliases, so ask for the face it resolves to.
        found->second = withFallbacks(base, QFontInfo(base).family(), size);
        found->second.setWeight(weight);
    }
    return found->second;
}

QFont InterfaceFont(double size, QFont::Weight weight)
{
    if (!interfaceFaces().regular)
        return SystemFont(size, weight);
    // The face carries its own weight; the asked weight is for the fallback.
    return withFallbacks(QFont(), QStringLiteral("Avenir Next"), size);
}

QFont InterfaceFontBold(double size)
{
    const InterfaceFaces& faces = interfaceFaces();
    if (faces.boldFamily.isEmpty())
        return SystemFont(size, QFont::DemiBold);
    QFont font = withFallbacks(QFont(), faces.boldFamily, size);
    if (!faces.boldStyle.isEmpty())
        font.setStyleName(faces.boldStyle);
    return font;
}

namespace {

    // Shaping and breaking text into lines is most of what drawing it costs,
    // and a live view draws the same few strings again and again: each
    // answer is kept, keyed by everything that decides it. Only the thread
    // of the application (where every view paints) keeps answers; a cache
    // that fills up starts again empty.

    // What is asked of a text.
    enum class TextQuestion { Layout, FittedFont, Elided, Width };

    struct TextKey {
        TextQuestion question = TextQuestion::Layout;
        QString string;
        QFont font;
        double width = 0;
        double height = 0;
        double minimumSize = 0;
        int align = 0;
        int dpiX = 0;
        int dpiY = 0;
        QRgb colour = 0;

        bool operator==(const TextKey&) const = default;
    };

    struct TextKeyHash {
        std::size_t operator()(const TextKey& key) const
        {
            return qHashMulti(0, static_cast<int>(key.question), key.string, key.font, key.width, key.height,
                key.minimumSize, key.align, key.dpiX, key.dpiY, key.colour);
        }
    };

    TextKey textKey(TextQuestion question, QPainter& painter, const QString& string, const QFont& font,
        double width = 0, double height = 0, double minimumSize = 0, int align = 0, QRgb colour = 0)
    {
        const QPaintDevice* device = painter.device();
        return { question, string, font, width, height, minimumSize, align,
            device ? device->logicalDpiX() : 0, device ? device->logicalDpiY() : 0, colour };
    }

    bool onApplicationThread()
    {
        const QCoreApplication* application = QCoreApplication::instance();
        return application && QThread::currentThread() == application->thread();
    }

    template <typename Value> class TextAnswers {
    public:
        // The kept answer for key, else make()'s, kept.
        template <typename Make> const Value& get(TextKey key, Make&& make)
        {
            if (const auto found = _answers.find(key); found != _answers.end())
                return found->second;
            if (_answers.size() >= kLimit)
                _answers.clear();
            return _answers.emplace(std::move(key), make()).first->second;
        }

    private:
        static constexpr std::size_t kLimit = 1024;
        std::unordered_map<TextKey, Value, TextKeyHash> _answers;
    };

    // Kept for the life of the process and never destroyed: fonts and
    // layouts must not outlive the application object in a static's
    // destructor.
    template <typename Value> TextAnswers<Value>& textAnswers()
    {
        static auto* answers = new TextAnswers<Value>;
        return *answers;
    }

    // make()'s answer, kept under key on the application's thread.
    template <typename Value, typename Make> Value keptOr(TextKey key, Make&& make)
    {
        if (!onApplicationThread())
            return make();
        return textAnswers<Value>().get(std::move(key), std::forward<Make>(make));
    }

    // Lays string out in lines of the given width; returns the height all
    // its lines need.
    double layOut(QTextLayout& layout, const QPaintDevice* device, double width, TextAlign align,
        std::vector<QTextLine>* lines)
    {
        Qt::Alignment alignment = Qt::AlignLeft;
        if (align == TextAlign::Center)
            alignment = Qt::AlignHCenter;
        else if (align == TextAlign::Right)
            alignment = Qt::AlignRight;
        QTextOption option(alignment);
        // Words wrap, but a word is never cut: a note name that lost its
        // accidental would say something else.
        option.setWrapMode(QTextOption::WordWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        double y = 0;
        // A larger double flat must not push its line down: each line keeps
        // the baseline and height of the layout's own font.
        const QFontMetricsF metrics(layout.font(), device);
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            const double raised = std::max(line.ascent() - metrics.ascent(), 0.0);
            line.setPosition(QPointF(0, y - raised));
            y += line.height() - raised - std::max(line.descent() - metrics.descent(), 0.0);
            if (lines)
                lines->push_back(line);
        }
        layout.endLayout();
        return y;
    }

    // Width of the widest word of string in font on this painter's device.
    double widestWord(QPainter& painter, const QString& string, const QFont& font)
    {
        const QFontMetricsF metrics(font, painter.device());
        double widest = 0;
        for (const QString& word : string.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, metrics.horizontalAdvance(word));
        return widest;
    }

    // The font made a little smaller when one word would not fit the width
    // (a wider fallback face, a narrow key or chip); never below 60 %.
    QFont fontFittingWords(QPainter& painter, const QString& string, double width, const QFont& font)
    {
        const double widest = widestWord(painter, string, font);
        if (widest <= width || widest <= 0)
            return font;
        QFont smaller = font;
        smaller.setPointSizeF(font.pointSizeF() * std::max(width / widest, 0.6));
        return smaller;
    }

    // The music font draws its double flat at a flat's staff size, which
    // next to letters is small and faint; it is set larger, to stand as
    // tall as the letters, as the double sharp already does.
    QList<QTextLayout::FormatRange> doubleFlatFormats(
        const QString& string, const QFont& font, const QColor& color)
    {
        static const QString doubleFlat = QString::fromUcs4(U"\U0001D12B");
        QList<QTextLayout::FormatRange> formats;
        for (qsizetype at = string.indexOf(doubleFlat); at >= 0; at = string.indexOf(doubleFlat, at + 1)) {
            QTextLayout::FormatRange range;
            range.start = static_cast<int>(at);
            range.length = static_cast<int>(doubleFlat.size());
            range.format.setFontPointSize(font.pointSizeF() * kDoubleFlatScale);
            // Its hairline strokes get the weight of the letters around it.
            range.format.setTextOutline(QPen(color, std::max(0.5, font.pointSizeF() * 0.06)));
            formats.append(range);
        }
        return formats;
    }

    // A text laid out for a rectangle: the lines that fit in it whole, the
    // first always.
    struct LaidOutText {
        LaidOutText(const QString& string, const QFont& font, QPaintDevice* device)
            : layout(string, font, device)
        {
        }
        QTextLayout layout;
        int shown = 0;
        // The ink of the shown lines, in layout coordinates, once asked.
        mutable std::optional<QRectF> ink;
    };

    QRectF inkOf(const LaidOutText& laid)
    {
        if (laid.ink)
            return *laid.ink;
        QRectF ink;
        for (int l = 0; l < laid.shown; ++l) {
            for (const QGlyphRun& run : laid.layout.lineAt(l).glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                    ink |= raw.boundingRect(glyphs[i]).translated(positions[i]);
            }
        }
        if (!ink.isEmpty()) {
            // Smoothing and hinting reach a pixel or two past the outlines,
            // an emboldened face or the double flat's outline a little more
            // in large type.
            const double margin = 2 + 0.06 * QFontMetricsF(laid.layout.font()).height();
            ink.adjust(-margin, -margin, margin, margin);
        }
        laid.ink = ink;
        return ink;
    }

    std::shared_ptr<const LaidOutText> layOutText(QPainter& painter, const QString& string,
        const QRectF& rect, const QFont& font, const QColor& color, TextAlign align)
    {
        const QFont deviceFont
            = fontFittingWords(painter, string, rect.width(), fontForDevice(painter, font));
        auto laid = std::make_shared<LaidOutText>(string, deviceFont, painter.device());
        laid->layout.setFormats(doubleFlatFormats(string, deviceFont, color));
        std::vector<QTextLine> lines;
        layOut(laid->layout, painter.device(), rect.width(), align, &lines);
        // Lines that would not fit in the box whole are left out rather than
        // cut through.
        std::size_t shown = 0;
        while (shown < lines.size()
            && (shown == 0 || lines[shown].y() + lines[shown].height() <= rect.height() + 0.5))
            ++shown;
        laid->shown = static_cast<int>(shown);
        return laid;
    }

    std::shared_ptr<const LaidOutText> laidOutText(QPainter& painter, const QString& string,
        const QRectF& rect, const QFont& font, const QColor& color, TextAlign align)
    {
        return keptOr<std::shared_ptr<const LaidOutText>>(
            textKey(TextQuestion::Layout, painter, string, font, rect.width(), rect.height(), 0,
                static_cast<int>(align), color.rgba()),
            [&] { return layOutText(painter, string, rect, font, color, align); });
    }

} // namespace

void text(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font,
    const QColor& color, TextAlign align)
{
    if (string.isEmpty() || rect.width() <= 0)
        return;
    const std::shared_ptr<const LaidOutText> laid = laidOutText(painter, string, rect, font, color, align);
    const QTextLayout& layout = laid->layout;

    // An SVG keeps the text as outlines, so the picture looks the same
    // wherever it is opened, whatever fonts that machine has.
    if (painter.paintEngine() && painter.paintEngine()->type() == QPaintEngine::SVG) {
        QPainterPath outlines;
        for (int l = 0; l < laid->shown; ++l) {
            for (const QGlyphRun& run : layout.lineAt(l).glyphRuns()) {
                const QRawFont raw = run.rawFont();
                const QList<quint32> glyphs = run.glyphIndexes();
                const QList<QPointF> positions = run.positions();
                for (qsizetype i = 0; i < glyphs.size() && i < positions.size(); ++i)
                    outlines.addPath(raw.pathForGlyph(glyphs[i]).translated(rect.topLeft() + positions[i]));
            }
        }
        painter.fillPath(outlines, color);
        return;
    }
    painter.setPen(color);
    for (int l = 0; l < laid->shown; ++l)
        layout.lineAt(l).draw(&painter, rect.topLeft());
}

QRectF textInk(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font,
    const QColor& color, TextAlign align)
{
    if (string.isEmpty() || rect.width() <= 0)
        return {};
    return inkOf(*laidOutText(painter, string, rect, font, color, align)).translated(rect.topLeft());
}

namespace {

    // Whether string fits in rect at font as text() lays it out, without
    // making any word smaller.
    bool fitsWhole(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font)
    {
        const QFont deviceFont = fontForDevice(painter, font);
        QTextLayout layout(string, deviceFont, painter.device());
        return layOut(layout, painter.device(), rect.width(), TextAlign::Left, nullptr) <= rect.height() + 0.5
            && widestWord(painter, string, deviceFont) <= rect.width();
    }

} // namespace

QFont fittedFont(
    QPainter& painter, const QString& string, const QRectF& rect, const QFont& font, double minimumSize)
{
    if (string.isEmpty() || rect.width() <= 0)
        return font;
    return keptOr<QFont>(
        textKey(TextQuestion::FittedFont, painter, string, font, rect.width(), rect.height(), minimumSize),
        [&] {
            const double minimumPoints = minimumSize * 72.0 / kReferenceDpi;
            QFont fitted = font;
            for (;;) {
                if (fitsWhole(painter, string, rect, fitted) || fitted.pointSizeF() <= minimumPoints)
                    return fitted;
                fitted.setPointSizeF(std::max(fitted.pointSizeF() * 0.95, minimumPoints));
            }
        });
}

QString elidedToFit(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font)
{
    if (string.isEmpty() || rect.width() <= 0)
        return string;
    return keptOr<QString>(
        textKey(TextQuestion::Elided, painter, string, font, rect.width(), rect.height()), [&] {
            if (fitsWhole(painter, string, rect, font))
                return string;
            const QFontMetricsF metrics(fontForDevice(painter, font), painter.device());
            return metrics.elidedText(string, Qt::ElideRight, rect.width());
        });
}

double textWidth(QPainter& painter, const QString& string, const QFont& font)
{
    return keptOr<double>(textKey(TextQuestion::Width, painter, string, font), [&] {
        const QFontMetricsF metrics(fontForDevice(painter, font), painter.device());
        return metrics.horizontalAdvance(string);
    });
}

void panel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    const std::optional<QColor>& stroke)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    painter.fillPath(path, fill);
    if (stroke) {
        QPen pen(*stroke);
        pen.setWidthF(1.0);
        painter.strokePath(path, pen);
    }
}

NotationImage::NotationImage(std::unique_ptr<QSvgRenderer> svg, QSizeF size)
    : svg_(std::move(svg))
    , size_(size)
{
}

NotationImage::NotationImage(const QImage& bitmap, double density)
    : bitmap_(std::make_unique<QImage>(bitmap))
    , size_(bitmap.width() / density, bitmap.height() / density)
{
}

NotationImage::~NotationImage() = default;

void NotationImage::draw(QPainter& painter, const QRectF& rect) const
{
    if (svg_) {
        svg_->render(&painter, rect);
        return;
    }
    painter.save();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
    painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter.setOpacity(1.0);
    painter.drawImage(rect, *bitmap_);
    painter.restore();
}

NotationAssetCache::NotationAssetCache(QString folder)
    : folder_(std::move(folder))
{
}

std::shared_ptr<const NotationImage> NotationAssetCache::asset(const std::string& name)
{
    std::lock_guard lock(mutex_);
    if (auto found = images_.find(name); found != images_.end())
        return found->second;
    if (folder_.isEmpty() || name.empty())
        return nullptr;

    const QString base = QDir(folder_).filePath(QString::fromStdString(name));
    std::shared_ptr<const NotationImage> image;
    if (const QString svgPath = base + QStringLiteral(".svg"); QFileInfo::exists(svgPath)) {
        auto renderer = std::make_unique<QSvgRenderer>(svgPath);
        if (renderer->isValid()) {
            QSizeF size = renderer->viewBoxF().size();
            if (size.isEmpty())
                size = renderer->defaultSize();
            image = std::make_shared<const NotationImage>(std::move(renderer), size);
        }
    } else if (const QString retinaPath = base + QStringLiteral("@2x.png"); QFileInfo::exists(retinaPath)) {
        QImage bitmap(retinaPath);
        if (!bitmap.isNull())
            image = std::make_shared<const NotationImage>(bitmap, 2.0);
    } else if (const QString pngPath = base + QStringLiteral(".png"); QFileInfo::exists(pngPath)) {
        QImage bitmap(pngPath);
        if (!bitmap.isNull())
            image = std::make_shared<const NotationImage>(bitmap, 1.0);
    }
    if (image)
        images_.emplace(name, image);
    return image;
}

namespace {

    QString findResourceDirectory()
    {
        QStringList candidates;
        const QString fromEnvironment = qEnvironmentVariable("ORVANE_RESOURCE_DIR");
        if (!fromEnvironment.isEmpty())
            candidates << fromEnvironment;
        if (QCoreApplication::instance()) {
            const QString exe = QCoreApplication::applicationDirPath();
            candidates << exe + QStringLiteral("/../share/orvane/resources")
                       << exe + QStringLiteral("/../resources");
        }
#ifdef ORVANE_SOURCE_RESOURCE_DIR
        candidates << QStringLiteral(ORVANE_SOURCE_RESOURCE_DIR);
#endif
        for (const QString& candidate : candidates) {
            if (QFileInfo(candidate + QStringLiteral("/Notation")).isDir())
                return QDir(candidate).canonicalPath();
        }
        return QString();
    }

} // namespace

QString resourceDirectory()
{
    // The executable's folder is only known once the application object
    // exists; until then look without keeping the answer.
    if (!QCoreApplication::instance())
        return findResourceDirectory();
    static const QString directory = findResourceDirectory();
    return directory;
}

std::shared_ptr<const NotationImage> notationAsset(const std::string& name)
{
    static NotationAssetCache cache(
        resourceDirectory().isEmpty() ? QString() : resourceDirectory() + QStringLiteral("/Notation"));
    return cache.asset(name);
}

namespace {

    double relativeLuminance(const QColor& colour)
    {
        const auto linear = [](double channel) {
            return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF())
            + 0.0722 * linear(colour.blueF());
    }

} // namespace

double contrastRatio(const QColor& text, const QColor& background)
{
    const double alpha = text.alphaF();
    const auto over = [alpha](double top, double bottom) { return top * alpha + bottom * (1 - alpha); };
    const QColor shown = QColor::fromRgbF(float(over(text.redF(), background.redF())),
        float(over(text.greenF(), background.greenF())), float(over(text.blueF(), background.blueF())));
    const double a = relativeLuminance(shown) + 0.05;
    const double b = relativeLuminance(background) + 0.05;
    return a > b ? a / b : b / a;
}

QColor octaveLabelColour(const QColor& keyFill)
{
    const QColor design = QColor::fromRgbF(0.42f, 0.41f, 0.38f, 1.0f);
    return contrastRatio(design, keyFill) >= 4.5 ? design : QColor(Qt::black);
}

} // namespace orvane
