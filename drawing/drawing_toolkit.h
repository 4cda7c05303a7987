#pragma once

#include <QColor>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

class QPainter;
class QSvgRenderer;

// The small drawing toolkit every view shares: the interface
// fonts, the colours, text in a rectangle, rounded panels and the notation
// images. Sizes are view points; one point is one device-independent pixel.

namespace orvane {

// Colours of the interface, by value.
namespace colors {
    [[nodiscard]] QColor accent(); // sounding keys, the root's chip
    [[nodiscard]] QColor ink(); // chord symbol, "Sustain", lit keys' labels
    [[nodiscard]] QColor staffLine(); // the staff picture's lines, ledger lines
    [[nodiscard]] QColor secondaryText(); // name line, pedal-up dot
    [[nodiscard]] QColor background(); // standard layout
    [[nodiscard]] QColor panelFill();
    [[nodiscard]] QColor panelBorder();
    [[nodiscard]] QColor systemGreen(); // pedal down
    [[nodiscard]] QColor pedalGreen(); // the keyboard panel's pedal button
    [[nodiscard]] QColor octaveAmber(); // the keyboard panel's octave buttons
    [[nodiscard]] QColor stripBackground(); // the strip's dark ground
    [[nodiscard]] QColor stripMuted(); // the strip's name line and pedal letters
    [[nodiscard]] QColor stripDivider(); // the line right of the strip's keyboard
    [[nodiscard]] QColor stripPanelBorder();
    [[nodiscard]] QColor grey(double white); // an opaque grey level 0-1
} // namespace colors

// A new accent colour on every call: red 0.86, green 0.24, blue 0.17.
[[nodiscard]] QColor accentColor();

// The contrast ratio of two colours as readability guidelines define it,
// from 1 (the same luminance) to 21 (black on white); a colour that is not
// opaque is first laid over the other. contrastRatio(white, black) == 21.
[[nodiscard]] double contrastRatio(const QColor& text, const QColor& background);

// The colour of the octave label on a white key of that fill: the design's
// warm grey where it reads at 4.5:1 or more (an idle key), else black (a
// sounding key in grey or the accent).
[[nodiscard]] QColor octaveLabelColour(const QColor& keyFill);

// The interface face "Avenir Next" at size when the font database has it,
// else the system font of that size and weight. Either way the bundled music
// font and a Simplified-Chinese face follow in the family list, so ♯ ♭ 𝄪 𝄫
// and Chinese texts never show as missing glyphs.
[[nodiscard]] QFont InterfaceFont(double size, QFont::Weight weight = QFont::Normal);
// "Avenir Next Demi Bold" at size, else the system font of that size, semibold.
[[nodiscard]] QFont InterfaceFontBold(double size);

// The system font of that size and weight, with the same fallbacks.
[[nodiscard]] QFont SystemFont(double size, QFont::Weight weight = QFont::Normal);

// Registers the bundled music-symbol font with the font database (once per
// process; needs a QGuiApplication). Returns the family it added, or an
// empty string when the font file could not be found or loaded.
QString ensureGlyphFonts();

// The Simplified-Chinese family asked for after the interface face.
inline constexpr const char* kChineseFamily = "文泉驿微米黑";

enum class TextAlign { Left, Center, Right };

// Draws text from the top of rect, wrapping at word boundaries inside its
// width, in the font, colour and alignment given.
void text(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font,
    const QColor& color, TextAlign align = TextAlign::Left);

// The pixels text() can cover when it draws string in rect with the same
// font, colour and alignment: the ink of the lines it shows, grown for the
// smoothed edges of its glyphs. Empty for an empty string.
[[nodiscard]] QRectF textInk(QPainter& painter, const QString& string, const QRectF& rect, const QFont& font,
    const QColor& color, TextAlign align = TextAlign::Left);

// font itself when the whole of string fits in rect as text() wraps it, else
// the same font made smaller, down to minimumSize, until it does. Texts sized
// for the narrow interface face can run longer in a wider fallback face; a
// smaller size keeps their ends in view.
[[nodiscard]] QFont fittedFont(
    QPainter& painter, const QString& string, const QRectF& rect, const QFont& font, double minimumSize);

// string when it fits in rect at font as text() lays it out; else one line
// of it cut to the rect's width with an ellipsis ("Cmaj7(#9,…"), so a text
// kept at its smallest size is shortened instead of set smaller still.
[[nodiscard]] QString elidedToFit(
    QPainter& painter, const QString& string, const QRectF& rect, const QFont& font);

// The one-line width of string in font on painter's device.
[[nodiscard]] double textWidth(QPainter& painter, const QString& string, const QFont& font);

// A rounded rectangle with equal corner radii, filled; when a stroke colour is
// given its outline is stroked 1 point wide in it.
void panel(QPainter& painter, const QRectF& rect, double radius, const QColor& fill,
    const std::optional<QColor>& stroke = std::nullopt);

// One notation image: an SVG (drawn as vectors, sharp at any scale) or a
// bitmap from a PNG file (an "@2x" file counts as twice the density).
class NotationImage {
public:
    NotationImage(std::unique_ptr<QSvgRenderer> svg, QSizeF size);
    NotationImage(const QImage& bitmap, double density);
    ~NotationImage();
    NotationImage(const NotationImage&) = delete;
    NotationImage& operator=(const NotationImage&) = delete;

    [[nodiscard]] QSizeF size() const { return size_; }
    [[nodiscard]] bool isVector() const { return svg_ != nullptr; }
    // The whole image into rect, source-over, full opacity, smooth scaling.
    void draw(QPainter& painter, const QRectF& rect) const;

private:
    std::unique_ptr<QSvgRenderer> svg_;
    std::unique_ptr<QImage> bitmap_;
    QSizeF size_;
};

// Notation images by name from one folder, tried as name.svg, name@2x.png,
// name.png; the first file that exists decides (if it does not load, there is
// no image). Loaded images are kept; a miss is not, so the next call looks
// again. Safe to call from several threads.
class NotationAssetCache {
public:
    explicit NotationAssetCache(QString folder);

    [[nodiscard]] std::shared_ptr<const NotationImage> asset(const std::string& name);
    [[nodiscard]] const QString& folder() const { return folder_; }

private:
    QString folder_;
    std::mutex mutex_;
    std::map<std::string, std::shared_ptr<const NotationImage>> images_;
};

// The application's resource folder (holding "Notation" and "fonts"): the
// environment variable ORVANE_RESOURCE_DIR when set, else
// <executable>/../share/orvane/resources, else the build tree's copy at
// <executable>/../resources, else the source tree's. Empty when none exists.
[[nodiscard]] QString resourceDirectory();

// The notation image of that name from the resource folder's "Notation"
// folder, through one process-wide cache; nullptr when there is none.
[[nodiscard]] std::shared_ptr<const NotationImage> notationAsset(const std::string& name);

} // namespace orvane
