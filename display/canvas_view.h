#pragma once

#include "display/drawing_toolkit.h"
#include "engine/chord_analysis.h"
#include "spelling/chord_lines.h"
#include "spelling/staff_layout.h"

#include <QImage>
#include <QPainter>
#include <QWidget>

#include <set>
#include <string>
#include <string_view>

class QKeyEvent;
class QPaintEvent;

namespace orvane {

class NoteSource;

// The main window's drawing view. Every redraw reads the sounding notes and
// the pedal from its note source, names the chord and draws the standard
// layout or, in strip mode, the strip layout. It keeps no drawing state: the
// controller sets its properties and calls update() after every change.
//
// Coordinates are Qt's: origin top-left, y down, one unit per
// device-independent pixel. Drawing methods take the painter to draw with
// and draw in this order within a redraw.
// Whether the keyboard with no key down is drawn once and copied on later
// redraws (the default) or drawn in full every time.
enum class PianoCacheMode { Enabled, Disabled };

class CanvasView : public QWidget {
    Q_OBJECT

public:
    void setPianoCacheMode(PianoCacheMode mode) { _pianoCacheMode = mode; }

    explicit CanvasView(QWidget* parent = nullptr);
    ~CanvasView() override;

    // The note source is not owned; it must outlive the view or be reset to
    // nullptr first. Without one nothing sounds and the pedal is up.
    [[nodiscard]] const NoteSource* midi() const { return _midi; }
    void setMidi(const NoteSource* source) { _midi = source; }
    // Empty means automatic spelling without key signature.
    [[nodiscard]] const std::string& keyName() const { return _keyName; }
    void setKeyName(std::string_view name) { _keyName = name; }
    // "zh" for Chinese; anything else is English.
    [[nodiscard]] const std::string& language() const { return _language; }
    void setLanguage(std::string_view language) { _language = language; }
    [[nodiscard]] bool stripMode() const { return _stripMode; }
    void setStripMode(bool on) { _stripMode = on; }
    [[nodiscard]] double stripKeyboardX() const { return _stripKeyboardX; }
    void setStripKeyboardX(double x) { _stripKeyboardX = x; }
    [[nodiscard]] double stripKeyboardScale() const { return _stripKeyboardScale; }
    void setStripKeyboardScale(double scale) { _stripKeyboardScale = scale; }
    [[nodiscard]] double stripContentScale() const { return _stripContentScale; }
    void setStripContentScale(double scale) { _stripContentScale = scale; }
    [[nodiscard]] double stripRightWidth() const { return _stripRightWidth; }
    void setStripRightWidth(double width) { _stripRightWidth = width; }

    // The canvas's translation of an interface text for its language.
    // (Named apart from QObject::tr, which looks up Qt's own translators.)
    [[nodiscard]] QString translate(std::string_view text) const;
    // The key name the spelling uses; empty in Auto.
    [[nodiscard]] std::string_view currentKeyName() const { return _keyName; }

    // What assistive technology reads for the sounding chord, in the view's
    // language and key: "<symbol>, <long name>, <inversion>" as the display
    // shows them ("Cmaj7, Major 7th, Root position"), or that nothing sounds.
    [[nodiscard]] QString accessibleChordText() const;
    // Puts that text in the view's accessible name and tells assistive
    // technology when it changed; called on every change of notes, key or
    // language.
    void announceChord();

    // Whether MIDI input is running; without it the silent live view says
    // why it stays blank and how to play anyway.
    [[nodiscard]] bool midiAvailable() const { return _midiAvailable; }
    void setMidiAvailable(bool available) { _midiAvailable = available; }
    // That line, in the view's language, or empty while MIDI runs or a note
    // sounds.
    [[nodiscard]] QString quietLine() const;

    // The whole picture for a view of width x height, as a redraw paints it.
    void drawRect(QPainter& painter, double width, double height) const;
    // The strip layout, with the chord of the sounding notes (nullptr when none).
    void drawStripWithChord(QPainter& painter, const ChordResult* chord, double width, double height) const;

    // The staff in rect; its notes stay within the band of bounds (view y).
    void staff(QPainter& painter, const QRectF& rect, const ChordResult* chord,
        const StaffBounds& bounds = {}) const;
    void wholeNoteAt(QPainter& painter, QPointF centre, const StaffLayout& metrics) const;
    void accidental(QPainter& painter, std::string_view type, QPointF centre, double gap) const;
    void ledgerAtY(QPainter& painter, double y, double x, double gap) const;
    void piano(QPainter& painter, const QRectF& rect, const ChordResult* chord) const;
    void noteStrip(QPainter& painter, const QRectF& rect, const ChordResult* chord) const;
    void intervalLine(QPainter& painter, const QRectF& rect, const ChordResult* chord) const;
    void alternateLine(QPainter& painter, const QRectF& rect, const ChordResult* chord) const;

signals:
    // Ctrl+K on the canvas: the keyboard panel should be shown or hidden.
    void toggleScreenKeyboardRequested();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    [[nodiscard]] std::set<int> activeNotes() const;
    // Where the chips of the sounding notes stand in a chip row.
    [[nodiscard]] NoteChipRow chipRow(const QRectF& rect, const ChordResult* chord) const;
    [[nodiscard]] bool sustain() const;
    [[nodiscard]] bool compactText() const
    {
        // Unset strip values (0) mean full size, here as in the strip layout.
        return _stripMode && _stripContentScale > 0 && _stripContentScale < 0.99;
    }

    void drawQuietLine(QPainter& painter) const;

    bool _stripMode = false;
    bool _midiAvailable = true;
    const NoteSource* _midi = nullptr;
    std::string _keyName;
    std::string _language = "en";
    double _stripKeyboardX = 0;
    double _stripKeyboardScale = 0;
    double _stripContentScale = 0;
    double _stripRightWidth = 0;

    // The keyboard with no key down, as last drawn, and what it was drawn for.
    struct PianoImage {
        QImage image;
        QRectF area;
        qreal ratio = 0;
        int dpi = 0;
        QPainter::RenderHints hints;
    };
    PianoCacheMode _pianoCacheMode = PianoCacheMode::Enabled;
    mutable PianoImage _pianoImage;
};

} // namespace orvane
