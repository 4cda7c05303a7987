#pragma once

#include "display/cached_layer.h"
#include "display/canvas_geometry.h"
#include "display/piano_painter.h"
#include "display/strip_geometry.h"
#include "drawing/drawing_toolkit.h"
#include "presentation/chord_presentation.h"
#include "spelling/chord_lines.h"
#include "spelling/staff_layout.h"

#include <QElapsedTimer>
#include <QPainter>
#include <QRegion>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class QKeyEvent;
class QPaintEvent;

namespace orvane {

// Whether the parts of the picture that stay the same from one redraw to the
// next (the ground, the keyboard with no key down, the chord panel with its
// empty staff and key signature) are drawn once into a background layer and
// copied on later redraws (the default), or drawn in full every time.
enum class BackgroundCache { Enabled, Disabled };

// Whether staff() draws the staff picture with its key signature or only
// the notes over a picture already drawn.
enum class StaffPicture { Draw, Drawn };

// The main window's drawing view. Every redraw draws the chord presentation
// it is given in the standard layout or, in strip mode, the strip layout;
// it names and spells nothing itself. The controller sets a new
// presentation and its strip values and asks for a redraw after every
// change: updateChordArea() for a new chord, pedal, key or naming, update()
// for anything else.
//
// Coordinates are Qt's: origin top-left, y down, one unit per
// device-independent pixel. Drawing methods take the painter to draw with
// and draw in this order within a redraw. The standard layout lives in
// standard_layout.cpp, the strip in strip_layout.cpp; the staff and the
// keyboard are drawn by the staff and piano painters.
class CanvasView : public QWidget {
    Q_OBJECT

public:
    explicit CanvasView(QWidget* parent = nullptr);
    ~CanvasView() override;

    void setBackgroundCache(BackgroundCache cache);

    // The presentation is not owned; it must outlive the view or be reset to
    // nullptr first. Without one nothing sounds and the pedal is up.
    [[nodiscard]] const ChordPresentation& presentation() const;
    void setPresentation(const ChordPresentation* presentation) { _presentation = presentation; }
    [[nodiscard]] bool stripMode() const { return _stripMode; }
    void setStripMode(bool on) { setLayoutValue(_stripMode, on); }
    [[nodiscard]] double stripKeyboardX() const { return _stripKeyboardX; }
    void setStripKeyboardX(double x) { setLayoutValue(_stripKeyboardX, x); }
    [[nodiscard]] double stripKeyboardScale() const { return _stripKeyboardScale; }
    void setStripKeyboardScale(double scale) { setLayoutValue(_stripKeyboardScale, scale); }
    [[nodiscard]] double stripContentScale() const { return _stripContentScale; }
    void setStripContentScale(double scale) { setLayoutValue(_stripContentScale, scale); }
    [[nodiscard]] double stripRightWidth() const { return _stripRightWidth; }
    void setStripRightWidth(double width) { setLayoutValue(_stripRightWidth, width); }
    // The factor the whole picture is drawn at (1 = 100 %): the layouts are
    // laid out for the view's size divided by it and drawn scaled by it.
    [[nodiscard]] double zoom() const { return _zoom; }
    void setZoom(double zoom) { setLayoutValue(_zoom, zoom > 0 ? zoom : 1.0); }
    // The size the layouts are laid out for: the view's, divided by the zoom.
    [[nodiscard]] double layoutWidth() const { return width() / _zoom; }
    [[nodiscard]] double layoutHeight() const { return height() / _zoom; }
    // A region of the layout (unscaled) as the view's pixels it covers, and
    // the view's pixels as the layout's, each grown to whole pixels.
    [[nodiscard]] QRegion viewRegion(const QRegion& layoutRegion) const;
    [[nodiscard]] QRegion layoutRegion(const QRegion& viewRegion) const;
    // Whether the presentation is a chord held after its keys were
    // released: its symbol, lines, staff and chips are drawn in the
    // secondary text colour.
    [[nodiscard]] bool held() const { return _held; }
    void setHeld(bool held) { setLayoutValue(_held, held); }
    // The four strip values at once.
    void setStripValues(const StripCanvasValues& values)
    {
        setStripKeyboardX(values.keyboardX);
        setStripKeyboardScale(values.keyboardScale);
        setStripContentScale(values.contentScale);
        setStripRightWidth(values.rightWidth);
    }

    // What assistive technology reads for the sounding chord, in the view's
    // language and key: "<symbol>, <long name>, <inversion>" as the display
    // shows them ("Cmaj7, Major 7th, Root position"), or that nothing sounds.
    [[nodiscard]] QString accessibleChordText() const;
    // Puts that text in the view's accessible name and tells assistive
    // technology when it changed; called on every change of notes, key or
    // language.
    void announceChord();
    // Asks for a redraw of what a new chord, pedal, key or naming can
    // change: chordChangeArea against the last paint, the whole view (the
    // strip's chord area) before the first paint at this size and layout.
    // Within a frame interval of the last paint it asks once the interval
    // has passed: a flood of changes is drawn at most once a frame, each
    // paint drawing everything that changed since the one before.
    void updateChordArea();
    // The shortest time between two chord paints: a thousand frames a
    // second, more than any screen shows.
    static constexpr int kFrameIntervalMs = 1;
    // What of a width x height view a change from before to after redraws:
    // in the standard layout, the chord area (the chord panel, the texts
    // beside it, the pedal row and the quiet line) and the bands of the keys
    // whose state changed; in the strip, its chord
    // area (the keyboard and chord modules, never the left module under
    // the controls). The whole view where the keyboard shares its pixels
    // with other parts (a low view) or the background is not copied on
    // painter's kind of device (pixelRatio).
    [[nodiscard]] QRegion chordChangeArea(const ChordPresentation& before, const ChordPresentation& after,
        double width, double height, double pixelRatio) const;
    // A redraw of region: drawRect and the quiet line, once for the whole,
    // or under the clip of each of region's rectangles in turn.
    void drawRegion(QPainter& painter, const QRegion& region, double width, double height) const;

    // Whether MIDI input is running; without it the silent live view says
    // why it stays blank and how to play anyway.
    [[nodiscard]] bool midiAvailable() const { return _midiAvailable; }
    void setMidiAvailable(bool available) { _midiAvailable = available; }
    // That line, in the view's language, or empty while MIDI runs or a note
    // sounds.
    [[nodiscard]] QString quietLine() const;
    // Where it stands in a view laid out width x height: in the standard
    // layout across the empty chord area; in the strip in the symbol's box,
    // where the chord symbol stands in silence, clear of every other part.
    [[nodiscard]] QRectF quietLineRect(double width, double height) const;
    // The text drawn there: in the strip on one line, the short form ("No
    // MIDI input — Ctrl+K plays") when the whole does not fit, cut with an
    // ellipsis when neither does.
    [[nodiscard]] QString quietLineText(double width, double height) const;
    [[nodiscard]] QFont quietLineFont() const;

    // The whole picture for a view of width x height, as a redraw paints it.
    void drawRect(QPainter& painter, double width, double height) const;
    // The strip layout.
    void drawStrip(QPainter& painter, double width, double height) const;

    // The staff in rect; its notes stay within the band of bounds (view y).
    // Returns where its notes may draw.
    QRectF staff(QPainter& painter, const QRectF& rect, const StaffBounds& bounds = {},
        StaffPicture picture = StaffPicture::Draw) const;
    void piano(QPainter& painter, const QRectF& rect) const;
    void noteStrip(QPainter& painter, const QRectF& rect) const;
    // Where the chips of the sounding notes stand in a chip row.
    [[nodiscard]] NoteChipRow chipRow(const QRectF& rect) const;
    void intervalLine(QPainter& painter, const QRectF& rect) const;
    void alternateLine(QPainter& painter, const QRectF& rect) const;

signals:
    // Ctrl+K on the canvas: the keyboard panel should be shown or hidden.
    void toggleScreenKeyboardRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] bool compactText() const
    {
        // Unset strip values (0) mean full size, here as in the strip layout.
        return _stripMode && _stripContentScale > 0 && _stripContentScale < 0.99;
    }
    // colour, or the secondary text colour for a held chord.
    [[nodiscard]] QColor heldOr(const QColor& colour) const
    {
        return _held ? colors::secondaryText() : colour;
    }
    // The render hints every redraw draws with.
    static void setRenderHints(QPainter& painter);
    // drawRect and the quiet line under the clip of each part in turn.
    void drawParts(QPainter& painter, const std::vector<QRect>& parts, double width, double height) const;
    void drawQuietLine(QPainter& painter) const;
    // Makes the background layer of a width x height view current for
    // painter, drawing it with paint when key (what it shows) changed; false
    // when it cannot be copied onto painter (see CachedLayer::draw).
    bool prepareBackground(const QPainter& painter, double width, double height, const std::string& key,
        const std::function<void(QPainter&)>& paint) const;

    // A text as it is drawn: its string, box, font and colour.
    struct PlacedText {
        QString string;
        QRectF box;
        QFont font;
        QColor colour;
        TextAlign align = TextAlign::Left;
    };
    [[nodiscard]] PlacedText intervalText(
        QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const;
    [[nodiscard]] PlacedText alternateText(
        QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const;
    [[nodiscard]] NoteChipRow chipRowFor(const ChordPresentation& shown, const QRectF& rect) const;
    // The pixels shown's chips in a chip row rect may cover, the last chip
    // with its smoothed edges included.
    [[nodiscard]] QRectF chipsReach(const ChordPresentation& shown, const QRectF& rect) const;

    // The standard layout (standard_layout.cpp).
    void drawStandard(QPainter& painter, double width, double height) const;
    // Its parts above the keyboard: the chord panel with its chips and staff
    // (the panel and the empty staff already drawn when panelDrawn), the
    // texts beside it, the pedal row.
    void drawAboveKeyboard(QPainter& painter, const CanvasLayout& layout, bool panelDrawn) const;
    // Makes its background layer current, with the chord panel and the
    // empty staff in it when withPanel, the keyboard when withKeyboard;
    // false when it cannot be copied.
    bool prepareStandardBackground(const QPainter& painter, const CanvasLayout& layout, double width,
        double height, bool withPanel, bool withKeyboard) const;
    // What of the picture came from the background layer: the keyboard
    // with no key down, the chord panel with its empty staff.
    struct BackgroundCopy {
        bool keyboard = false;
        bool panel = false;
    };
    // The ground, and what of the background layer lies apart from it.
    BackgroundCopy drawStandardBackground(
        QPainter& painter, const CanvasLayout& layout, double width, double height) const;
    static constexpr std::size_t kSideTexts = 5;
    // The texts beside the chord panel for shown, in the order they are
    // drawn: symbol, long name, numeral, interval line, alternate line. None
    // while nothing sounds; an empty string where a line shows nothing.
    [[nodiscard]] std::array<PlacedText, kSideTexts> sideTexts(
        QPainter& painter, const CanvasLayout& layout, const ChordPresentation& shown) const;
    // The band the standard layout's staff keeps shown's notes in.
    [[nodiscard]] StaffBounds staffBoundsFor(
        const CanvasLayout& layout, const ChordPresentation& shown) const;
    // Where the standard layout's quiet line stands in a view this wide.
    [[nodiscard]] static QRectF standardQuietLineRect(double width);
    [[nodiscard]] QRegion standardChangeArea(const ChordPresentation& before, const ChordPresentation& after,
        double width, double height, double pixelRatio) const;

    // The strip (strip_layout.cpp): its layout for the view's strip values.
    [[nodiscard]] StripLayout stripLayout(double width, double height) const;
    // Everything a chord changes in a strip of width x height: the
    // keyboard and chord modules, not the left one with the controls.
    [[nodiscard]] QRect stripChordArea(double width, double height) const;
    // Where the strip's quiet line stands in a view of width x height, and
    // the text it shows there.
    struct QuietLinePlace {
        QRectF rect;
        QString text;
        bool inSymbolBox = true; // where the silent symbol then is not drawn
    };
    [[nodiscard]] QuietLinePlace stripQuietLinePlace(double width, double height) const;
    // The strip's symbol box at rest, with the silent symbol in it.
    [[nodiscard]] StripChordColumns stripColumnsAtRest(double width, double height) const;
    // The strip's symbol and long-name line for shown, the symbol's box and
    // the columns it leaves, as measured on painter's device.
    struct StripTexts {
        QString symbol;
        QString nameLine;
        StripSymbolBox box {};
        StripChordColumns columns;
    };
    [[nodiscard]] StripTexts stripTextsFor(
        QPainter& painter, const StripLayout& layout, const ChordPresentation& shown, double height) const;
    // What every part of a strip's redraw draws alike: its layout, its
    // texts as placed and measured on a painter's device, whether the
    // symbol and the long name stay within their boxes, where the chips
    // reach.
    struct StripFrame {
        StripLayout layout;
        StripTexts texts;
        bool textsInside = false;
        // Symbol, long name, interval line, alternate line.
        std::array<PlacedText, 4> lines;
        QRectF chips;
        // The columns at rest, where the symbol box has its plain width (as
        // in silence): the background layer holds the staff panel there.
        StripChordColumns atRest;
        // Where the staff stands in its panel: smaller where its notes would
        // leave the panel, and the bounds they keep within.
        QRectF staff;
        StaffBounds staffBounds;
    };
    [[nodiscard]] StripFrame stripFrameFor(QPainter& painter, double width, double height) const;
    void drawStrip(QPainter& painter, double width, double height, const StripFrame& frame) const;
    // The strip's ground, keyboard and pedal column; true when its background
    // layer was copied, with its staff panel at rest (where a symbol of the
    // plain box width puts it).
    bool drawStripKeyboard(QPainter& painter, const StripFrame& frame, double width, double height) const;
    // The strip's chord module: texts, staff panel, chips, lines.
    void drawStripChord(QPainter& painter, const StripFrame& frame, bool panelDrawn) const;

    template <typename T> void setLayoutValue(T& value, T changed)
    {
        if (value == changed)
            return;
        value = changed;
        _painted.reset();
    }

    bool _stripMode = false;
    const ChordPresentation* _presentation = nullptr;
    bool _midiAvailable = true;
    double _stripKeyboardX = 0;
    double _stripKeyboardScale = 0;
    double _stripContentScale = 0;
    double _stripRightWidth = 0;
    double _zoom = 1.0;
    bool _held = false;

    BackgroundCache _backgroundCache = BackgroundCache::Enabled;
    // What the last paint showed, that a chord change is compared with, and
    // at what size.
    std::optional<ChordPresentation> _painted;
    QSize _paintedSize;
    QElapsedTimer _sincePaint;
    QTimer _nextFrame; // single shot, asked for by a change within a frame interval
    mutable CachedLayer _background;
    mutable SoundingKeyImages _keyImages;
};

} // namespace orvane
