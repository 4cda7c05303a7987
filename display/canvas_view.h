#pragma once

#include "display/cached_layer.h"
#include "display/canvas_geometry.h"
#include "display/strip_geometry.h"
#include "drawing/drawing_toolkit.h"
#include "presentation/chord_presentation.h"
#include "spelling/chord_lines.h"
#include "spelling/staff_layout.h"

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QWidget>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

class QKeyEvent;
class QPaintEvent;

namespace orvane {

// The main window's drawing view. Every redraw draws the chord presentation
// it is given in the standard layout or, in strip mode, the strip layout;
// it names and spells nothing itself. The controller sets a new
// presentation and its strip values and calls update() after every change.
//
// Coordinates are Qt's: origin top-left, y down, one unit per
// device-independent pixel. Drawing methods take the painter to draw with
// and draw in this order within a redraw.
// Whether the parts of the picture that stay the same between redraws (the
// keyboard with no key down, the chord panel with the empty staff and its key
// signature, the strip's ground) are drawn once and copied on later redraws
// (the default) or drawn in full every time.
enum class PianoCacheMode { Enabled, Disabled };

// Whether staff() draws the staff picture with its key signature or only
// the notes over a picture already drawn.
enum class StaffPicture { Draw, Drawn };

// Parts to draw each pixel once: those that overlap become the rectangle
// around both.
[[nodiscard]] std::vector<QRect> joinedParts(std::vector<QRect> parts);

class CanvasView : public QWidget {
    Q_OBJECT

public:
    void setPianoCacheMode(PianoCacheMode mode) { _pianoCacheMode = mode; }

    explicit CanvasView(QWidget* parent = nullptr);
    ~CanvasView() override;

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
    // The four strip values at once.
    void setStripValues(const StripCanvasValues& values)
    {
        setStripKeyboardX(values.keyboardX);
        setStripKeyboardScale(values.keyboardScale);
        setStripContentScale(values.contentScale);
        setStripRightWidth(values.rightWidth);
    }
    // The chord the last paint through Qt showed in a view of size, when it
    // was of that size and of the present layout; nullptr else.
    [[nodiscard]] const ChordPresentation* lastPaintOf(QSize size) const
    {
        return _painted && _paintedSize == size ? &*_painted : nullptr;
    }
    // Counts the changes of the layout (the strip, its values): a picture of
    // an earlier count is no ground for a chord change's parts.
    [[nodiscard]] std::uint64_t layoutGeneration() const { return _layoutGeneration; }

    // What assistive technology reads for the sounding chord, in the view's
    // language and key: "<symbol>, <long name>, <inversion>" as the display
    // shows them ("Cmaj7, Major 7th, Root position"), or that nothing sounds.
    [[nodiscard]] QString accessibleChordText() const;
    // Puts that text in the view's accessible name and tells assistive
    // technology when it changed; called on every change of notes, key or
    // language.
    void announceChord();
    // Asks for a redraw of what a new chord, pedal or key can change: what
    // chordChangeArea gives against the last paint. In the strip that never
    // reaches the controls laid over the left of the view, which then are
    // not painted again with every chord.
    void updateChordArea();
    // What of a width x height view can differ between a paint of before
    // and one of after. In the standard layout, each part above the keyboard
    // that shows something else (the chord panel, or its chips and where the
    // staff's notes were and are; the texts beside it; the pedal row; the
    // quiet line); in the strip, each column of the chord module that shows
    // something else (all of them when the symbol's box changes width), the
    // pedal dot and the quiet line; in both, the bands of the keys whose
    // state changed. The whole view where the keyboard shares its pixels
    // with other parts or is not copied on painter's kind of device
    // (pixelRatio).
    [[nodiscard]] QRegion chordChangeArea(const ChordPresentation& before, const ChordPresentation& after,
        double width, double height, double pixelRatio) const;
    // The same as rectangles, one per part, which may overlap.
    [[nodiscard]] std::vector<QRect> chordChangeParts(const ChordPresentation& before,
        const ChordPresentation& after, double width, double height, double pixelRatio) const;
    // A redraw of region: drawRect and the quiet line, once for the whole,
    // or as drawParts does for each of its rectangles.
    void drawRegion(QPainter& painter, const QRegion& region, double width, double height) const;
    // drawRect and the quiet line under the clip of each part in turn, each
    // drawing only what reaches its part.
    void drawParts(QPainter& painter, const std::vector<QRect>& parts, double width, double height) const;

    // Whether MIDI input is running; without it the silent live view says
    // why it stays blank and how to play anyway.
    [[nodiscard]] bool midiAvailable() const { return _midiAvailable; }
    void setMidiAvailable(bool available) { _midiAvailable = available; }
    // That line, in the view's language, or empty while MIDI runs or a note
    // sounds.
    [[nodiscard]] QString quietLine() const;

    // The whole picture for a view of width x height, as a redraw paints it.
    void drawRect(QPainter& painter, double width, double height) const;
    // The strip layout.
    void drawStrip(QPainter& painter, double width, double height) const;

    // The staff in rect; its notes stay within the band of bounds (view y).
    // Returns where its notes may draw.
    QRectF staff(QPainter& painter, const QRectF& rect, const StaffBounds& bounds = {},
        StaffPicture picture = StaffPicture::Draw) const;
    void accidental(QPainter& painter, std::string_view type, QPointF centre, double gap) const;
    void ledgerAtY(QPainter& painter, double y, double x, double gap) const;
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

    // The chord panel as copied from its layer: the layer, what it was
    // drawn from, the pixels it covers and where something was drawn over
    // it since (the chips).
    struct PanelGround {
        CachedLayer* layer = nullptr;
        std::string key;
        QRectF area;
        QRectF drawnOver;
    };
    // The staff, its heads and signs copied over ground where they meet
    // nothing else.
    QRectF staff(QPainter& painter, const QRectF& rect, const StaffBounds& bounds, StaffPicture picture,
        const PanelGround* ground) const;

    static constexpr std::size_t kSideTexts = 5;
    // A text as it is drawn: its string, box, font and colour.
    struct PlacedText {
        QString string;
        QRectF box;
        QFont font;
        QColor colour;
        TextAlign align = TextAlign::Left;
    };
    // The standard layout's texts beside the chord panel for shown, in the
    // order they are drawn: symbol, long name, numeral, interval line,
    // alternate line. None while nothing sounds; an empty string where a
    // line shows nothing.
    [[nodiscard]] std::array<PlacedText, kSideTexts> sideTexts(
        QPainter& painter, const CanvasLayout& layout, const ChordPresentation& shown) const;
    [[nodiscard]] PlacedText intervalText(
        QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const;
    [[nodiscard]] PlacedText alternateText(
        QPainter& painter, const ChordPresentation& shown, const QRectF& rect) const;

    // The string of shown's side text number line, in sideTexts' order.
    [[nodiscard]] static const std::string& sideString(const ChordPresentation& shown, std::size_t line);
    // Makes the measuring image one of the view's present dpi; true when it
    // was made anew.
    bool keepMeasuringImage() const;
    // Makes the kept inks those of the view's present dpi and layout.
    void keepSideInksFor(const CanvasLayout& layout) const;
    // The pixels that text covers as the view's paints draw it (after
    // keepSideInksFor(layout)); empty when it is not drawn.
    [[nodiscard]] QRectF sideTextInk(
        const CanvasLayout& layout, const ChordPresentation& shown, std::size_t line) const;

    // The chips of the sounding notes in rect, over ground when it is the
    // plain colour there (which lets each chip be copied from an image).
    void noteStrip(QPainter& painter, const QRectF& rect, const QColor* ground) const;
    // A text beside the panel, the index-th in sideTexts' order (or one of
    // the strip's, from kStripTextIndex); plainInk is where it covers the
    // plain ground alone, or empty.
    void drawSideText(QPainter& painter, std::size_t index, const PlacedText& line, const QRectF& plainInk,
        const QColor& ground) const;
    static constexpr std::size_t kStripTextIndex = 16;
    // Whether a copied picture stays where it was first drawn or may be
    // copied to any region of its size.
    enum class CopyPlace { Fixed, Movable };
    // What draw paints within region (whole device pixels), copied from a
    // layer kept in layers under key and drawn over ground the first time;
    // drawn directly where a copy would not equal it.
    void drawCopied(QPainter& painter, KeptLayers& layers, std::string key, const QRectF& region,
        CopyPlace place, const std::function<void(QPainter&)>& ground,
        const std::function<void(QPainter&)>& draw) const;
    // One chip in its box, as draw paints it; look names what it shows.
    void drawChip(QPainter& painter, const QRectF& chip, const QColor* ground, const QString& look,
        const std::function<void(QPainter&)>& draw) const;

    void drawQuietLine(QPainter& painter) const;
    // Where the strip's quiet line stands in a view of width x height.
    [[nodiscard]] QRectF stripQuietLineRect(double width, double height) const;

    // Everything a chord changes in a strip of width x height: the
    // keyboard and chord modules, not the left one with the controls.
    [[nodiscard]] QRect stripChordArea(double width, double height) const;
    // The strip's chord module: right of the divider.
    [[nodiscard]] static QRectF stripChordModule(const StripLayout& layout, double width, double height)
    {
        return { layout.keyboardRight, 0, width - layout.keyboardRight, height };
    }
    // The strip's layout for the view's strip values.
    [[nodiscard]] StripLayout stripLayout(double width, double height) const;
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
    // The band the strip's staff keeps its notes in: its panel's.
    [[nodiscard]] static StaffBounds stripStaffBounds(const StripChordColumns& columns)
    {
        return { columns.staffPanel.y, columns.staffPanel.bottom(), 1e300, columns.staffPanel.y };
    }
    // What every part of a strip's redraw draws alike: its layout, its
    // texts as placed and measured on a painter's device, whether the
    // symbol and the long name stay within their boxes, where the chips
    // reach.
    struct StripFrame {
        StripLayout layout;
        StripTexts texts;
        bool textsInside = false;
        // Symbol, long name, interval line, alternate line, and their inks.
        std::array<PlacedText, 4> lines;
        std::array<QRectF, 4> inks;
        QRectF chips;
    };
    [[nodiscard]] StripFrame stripFrameFor(QPainter& painter, double width, double height) const;
    void drawStrip(QPainter& painter, double width, double height, const StripFrame& frame) const;
    // The render hints every redraw draws with.
    static void setRenderHints(QPainter& painter);
    // chordChangeParts for the strip: the chord module's columns that show
    // something else, or the whole module when the symbol's box changes
    // width, the pedal dot, the quiet line and the bands of changed keys.
    [[nodiscard]] std::vector<QRect> stripChangeParts(const ChordPresentation& before,
        const ChordPresentation& after, double width, double height, double pixelRatio) const;
    // Where the standard layout's quiet line stands in a view this wide.
    [[nodiscard]] static QRectF quietLineRect(double width) { return { 68, 140, width - 136, 40 }; }
    // What lies under the keyboard when it is drawn: the plain background,
    // or other parts of the picture reaching into it (a low view).
    enum class PianoGround { Background, Mixed };
    // The standard layout's parts above the keyboard: all but the keyboard.
    void drawAboveKeyboard(QPainter& painter, const CanvasLayout& layout, bool panelWithStaff) const;
    [[nodiscard]] NoteChipRow chipRowFor(const ChordPresentation& shown, const QRectF& rect) const;
    // The pixels shown's chips in a chip row rect may cover, the last chip
    // with its smoothed edges included.
    [[nodiscard]] QRectF chipsReach(const ChordPresentation& shown, const QRectF& rect) const;
    // What a chord change redraws of a chip row rect: where the chips of
    // before and of after reach, with a margin.
    [[nodiscard]] QRectF chipsChange(
        const ChordPresentation& before, const ChordPresentation& after, const QRectF& rect) const;
    // The band the standard layout's staff keeps shown's notes in.
    // The staff's rectangle, made smaller where its notes would leave the bounds.
    [[nodiscard]] QRectF fittedStaffRect(
        const QRectF& rect, const StaffBounds& bounds, const ChordPresentation& shown) const;
    [[nodiscard]] StaffBounds staffBoundsFor(
        const CanvasLayout& layout, const ChordPresentation& shown) const;
    // The pixels shown's notes cover on the staff in staffRect, kept within
    // bounds; empty when none sound.
    [[nodiscard]] QRectF staffNotesReach(
        const QRectF& staffRect, const StaffBounds& bounds, const ChordPresentation& shown) const;
    [[nodiscard]] static PianoGround pianoGroundFor(
        const CanvasLayout& layout, const ChordPresentation& shown);
    // The keyboard's pixels in the standard layout: its rectangle grown by one.
    [[nodiscard]] static QRectF keyboardAreaOf(const CanvasLayout& layout);
    void piano(QPainter& painter, const QRectF& rect, PianoGround ground) const;
    // Whether the keyboard in area (its rectangle grown by a pixel) is copied.
    [[nodiscard]] bool pianoCopies(const QPainter& painter, const QRectF& area, PianoGround ground) const;
    // The staff picture in rect with the key signature, without notes.
    void staffPicture(QPainter& painter, const QRectF& rect) const;
    // The placement's ottava labels with their lines.
    void ottavaMarks(QPainter& painter, const StaffPlacement& placement, double gap) const;
    // An ottava staff beside the grand staff: its lines, clef, key
    // signature and the barlines joining it to the grand staff.
    void extraStaff(QPainter& painter, const StaffLayout& metrics, const StaffPlacement& placement,
        const ExtraStaff& extra) const;
    // A copy of the chord panel with the empty staff in staffRect; false when
    // the panel must be drawn directly.
    bool chordPanelLayer(QPainter& painter, const QRectF& panelRect, double radius, const QColor& fill,
        const QColor& border, const QRectF& staffRect, PanelGround* copied = nullptr) const;
    // The pixels the chord panel's copy will cover on painter (the panel
    // grown by a pixel, to whole device pixels), or an empty rectangle when
    // it will not be copied.
    [[nodiscard]] QRectF chordPanelCopyArea(const QPainter& painter, const QRectF& panelRect) const;

    template <typename T> void setLayoutValue(T& value, T changed)
    {
        if (value == changed)
            return;
        value = changed;
        ++_layoutGeneration;
        _painted.reset();
    }

    bool _stripMode = false;
    std::uint64_t _layoutGeneration = 0;
    const ChordPresentation* _presentation = nullptr;
    bool _midiAvailable = true;
    double _stripKeyboardX = 0;
    double _stripKeyboardScale = 0;
    double _stripContentScale = 0;
    double _stripRightWidth = 0;

    PianoCacheMode _pianoCacheMode = PianoCacheMode::Enabled;
    // What the last paint showed, that a chord change is compared with.
    std::optional<ChordPresentation> _painted;
    QSize _paintedSize;
    // The keyboard with no key down; the chord panel with the empty staff;
    // the strip's ground with its keyboard, as last drawn.
    mutable CachedLayer _pianoLayer;
    // By panel, staff and key signature: the strip's panel moves with the
    // width of the symbol.
    mutable std::unordered_map<std::string, CachedLayer> _chordPanelLayers;
    mutable CachedLayer _stripLayer;
    // Texts beside the panel over the plain background and the strip's
    // texts over its ground, by line and text: those of a few dozen chords,
    // some tens of kilobytes each.
    mutable KeptLayers _textLayers { 4 << 20 };
    // Heads and signs over the panel's copy, by where they stand.
    mutable KeptLayers _noteLayers { 2 << 20 };
    // Chips over the panel's fill or the strip's ground, by what each shows
    // and its size: a few dozen spellings in three colours, a few kilobytes
    // each.
    mutable KeptLayers _chipLayers { 1 << 20 };
    // The side texts' inks, by line and string, measured on an image of
    // the view's dpi for boxes of a width.
    mutable QImage _measuring;
    mutable double _sideInksWidth = 0;
    mutable std::unordered_map<std::string, QRectF> _sideInks;
    // The sounding keys drawn over the keyboard, by what each shows.
    mutable std::unordered_map<std::string, CachedLayer> _keyLayers;
};

} // namespace orvane
