// Offscreen renders of the canvas, checked pixel by pixel where the layout
// fixes positions and colours.

#include "display/tests/test_support.h"

#include "display/canvas_geometry.h"
#include "display/piano_geometry.h"
#include "display/staff_painter.h"
#include "display/strip_geometry.h"
#include "drawing/drawing_toolkit.h"
#include "engine/pitch.h"
#include "spelling/staff_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace orvane {
namespace {

    using testing::darkPixels;
    using testing::near;
    using testing::paint;
    using testing::pixel;
    using testing::pixelsOtherThan;
    using testing::presentationOf;
    using testing::renderCanvas;

    const QColor kStripBackground = QColor::fromRgbF(0.055f, 0.065f, 0.085f);

    class Render : public ::testing::Test {
    protected:
        static void SetUpTestSuite() { testing::ensureApplication(); }

        CanvasView& canvasWith(std::set<int> notes, std::string_view key = {}, bool sustain = false)
        {
            presentation_ = presentationOf(std::move(notes), key, sustain);
            canvas_.setPresentation(&presentation_);
            return canvas_;
        }

        ChordPresentation presentation_;
        CanvasView canvas_;
    };

    // --- Piano -------------------------------------------------------------

    constexpr LayoutRect kStandardPiano { 0, 344, 920, 92 }; // a 920 x 438 canvas

    QPointF whiteKeySample(int midi)
    {
        const LayoutRect key = *pianoKeyRect(midi, kStandardPiano);
        return { key.x + key.width / 2, key.y + 70 }; // below the black keys, above the labels
    }

    QPointF blackKeySample(int midi)
    {
        const LayoutRect key = *pianoKeyRect(midi, kStandardPiano);
        return { key.x + key.width / 2, key.y + key.height / 2 };
    }

    TEST_F(Render, PianoMarksTheRootInAccentAndOtherSoundingKeysGrey)
    {
        struct Case {
            const char* what;
            std::set<int> notes;
            int midi;
            bool black;
            QColor expected;
        };
        const Case cases[] = {
            { "C of C major", { 60, 64, 67 }, 60, false, accentColor() },
            { "E of C major", { 60, 64, 67 }, 64, false, colors::grey(0.66) },
            { "G of C major", { 60, 64, 67 }, 67, false, colors::grey(0.66) },
            { "silent D", { 60, 64, 67 }, 62, false, Qt::white },
            { "silent C#", { 60, 64, 67 }, 61, true, colors::grey(0.24) },
            { "single C# as root", { 61 }, 61, true, accentColor() },
            { "C# in A major", { 57, 61, 64 }, 61, true, colors::grey(0.42) },
            { "root in every octave", { 48, 60, 64, 67 }, 48, false, accentColor() },
            { "low C", { 24, 28, 31 }, 24, false, accentColor() },
            { "highest key", { 96, 100, 103, 108 }, 108, false, accentColor() },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QImage image = renderCanvas(canvasWith(c.notes), 920, 438);
            const QPointF at = c.black ? blackKeySample(c.midi) : whiteKeySample(c.midi);
            EXPECT_TRUE(near(pixel(image, at.x(), at.y()), c.expected))
                << pixel(image, at.x(), at.y()).name().toStdString()
                << " != " << c.expected.name().toStdString();
        }
    }

    TEST_F(Render, MelodyAboveTheSplitIsMarkedOnThePiano)
    {
        const QColor melody(232, 142, 36);
        struct Case {
            const char* what;
            int midi;
            bool black;
            QColor expected;
        };
        const Case cases[] = {
            { "named root below the split", 48, false, accentColor() },
            { "named tone below the split", 52, false, colors::grey(0.66) },
            { "melody at the split", 60, false, melody },
            { "melody above the split", 72, false, melody },
            { "black melody key", 73, true, melody.darker(130) },
        };
        PresentationInput input;
        input.notes = { 48, 52, 55, 60, 72, 73 };
        input.naming.splitNote = 60;
        presentation_ = makeChordPresentation(input);
        canvas_.setPresentation(&presentation_);
        const QImage image = renderCanvas(canvas_, 920, 438);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const QPointF at = c.black ? blackKeySample(c.midi) : whiteKeySample(c.midi);
            EXPECT_TRUE(near(pixel(image, at.x(), at.y()), c.expected))
                << pixel(image, at.x(), at.y()).name().toStdString()
                << " != " << c.expected.name().toStdString();
        }
        // The split: a mark on the left edge of its key, from the top of the keyboard down.
        const LayoutRect split = *pianoKeyRect(60, kStandardPiano);
        EXPECT_TRUE(near(pixel(image, split.x - 0.5, split.y + 20), melody));
        // Without a split the same notes are all named, and nothing is in the melody colour.
        const QImage plain = renderCanvas(canvasWith({ 48, 52, 55, 60, 72, 73 }), 920, 438);
        EXPECT_FALSE(near(pixel(plain, whiteKeySample(72).x(), whiteKeySample(72).y()), melody));
    }

    // The keyboard drawn once and copied, with the sounding keys drawn again
    // over it, is the same picture as the keyboard drawn in full, to the pixel:
    // neighbouring and doubled keys, both ends, a dense cluster, every ratio.
    TEST_F(Render, CopiedKeyboardEqualsTheFullDrawing)
    {
        const std::set<int> chords[] = {
            {},
            { 60, 64, 67 },
            { 21, 22, 23, 108 },
            { 59, 60, 61, 62, 63, 64, 65, 66 },
            { 36, 48, 55, 64, 70, 75, 84, 96 },
        };
        for (const qreal ratio : { 1.0, 2.0 }) {
            for (const auto& notes : chords) {
                std::string described;
                for (const int note : notes)
                    described += std::to_string(note) + " ";
                SCOPED_TRACE(described + "at ratio " + std::to_string(ratio));
                const auto render = [&](BackgroundCache mode, int repeats) {
                    const ChordPresentation shown = presentationOf(notes);
                    CanvasView canvas;
                    canvas.setPresentation(&shown);
                    canvas.setBackgroundCache(mode);
                    QImage image;
                    for (int i = 0; i < repeats; ++i) {
                        image
                            = QImage(int(920 * ratio), int(438 * ratio), QImage::Format_ARGB32_Premultiplied);
                        image.setDevicePixelRatio(ratio);
                        image.fill(Qt::white);
                        QPainter painter(&image);
                        canvas.drawRect(painter, 920, 438);
                    }
                    return image;
                };
                const QImage full = render(BackgroundCache::Disabled, 1);
                EXPECT_TRUE(render(BackgroundCache::Enabled, 1) == full) << "first drawing";
                EXPECT_TRUE(render(BackgroundCache::Enabled, 3) == full) << "drawn from the copy";
            }
        }
    }

    // One step of a sequence of chords shown by one view.
    struct Shown {
        std::set<int> notes;
        std::string_view key;
        bool sustain;
    };

    // One view drawing chord after chord, keys and pedal changing, copies
    // the parts that stay the same and still gives, every time, the picture
    // a full drawing gives: the standard layout and strips of several sizes,
    // at every ratio.
    TEST_F(Render, CopiedLayersEqualTheFullDrawingChordAfterChord)
    {
        const Shown sequence[] = {
            { { 60, 64, 67 }, "C", false },
            { { 42, 58, 61, 64, 68, 73 }, "Bb", true },
            { {}, "Bb", true },
            { { 30, 54, 70, 73, 78, 85 }, "F#", false },
            { { 30, 54, 70, 73, 78, 85 }, "Gb", false },
            { { 21, 22, 23, 108 }, "A", false },
            { { 59, 60, 61, 62, 63, 64, 65, 66 }, "Db", true },
            { { 60, 64, 67 }, "C", false },
            { {}, "", false },
            { { 47, 59, 62, 66, 69, 71, 74 }, "Cb", false },
            // High notes whose signs reach up to the chips.
            { { 28, 47, 55, 64, 69, 84, 88 }, "Bbm", true },
            { { 26, 33, 34, 43, 51, 65, 77, 87 }, "F#m", true },
            // A symbol long enough to widen the strip's symbol box, or to
            // end in an ellipsis in a reduced strip.
            { { 48, 52, 58, 61, 63, 66, 68 }, "C", true },
            // Chips shrunk so close that one's smoothed edge meets the next.
            { { 33, 42, 68, 70, 73, 78, 80, 82, 96 }, "Ab", true },
        };
        struct Layout {
            const char* what;
            bool strip;
            int width;
            int height;
        };
        const Layout layouts[] = {
            { "standard", false, 920, 438 },
            { "standard, small", false, 640, 360 },
            { "strip", true, 1440, 100 },
            { "strip, reduced", true, 900, 80 },
            { "strip, tall", true, 1200, 140 },
            { "strip, wide", true, 2560, 100 },
        };
        for (const qreal ratio : { 1.0, 1.5, 2.0 }) {
            for (const Layout& layout : layouts) {
                SCOPED_TRACE(std::string(layout.what) + " at ratio " + std::to_string(ratio));
                const auto prepare = [&](CanvasView& canvas, BackgroundCache mode) {
                    canvas.setBackgroundCache(mode);
                    if (!layout.strip)
                        return;
                    const StripCanvasValues values
                        = stripCanvasValuesFor(stripModulesForSize(layout.width, layout.height, 360, 760));
                    canvas.setStripMode(true);
                    canvas.setStripValues(values);
                };
                const auto render = [&](CanvasView& canvas) {
                    QImage image(int(layout.width * ratio), int(layout.height * ratio),
                        QImage::Format_ARGB32_Premultiplied);
                    image.setDevicePixelRatio(ratio);
                    image.fill(Qt::white);
                    QPainter painter(&image);
                    canvas.drawRect(painter, layout.width, layout.height);
                    return image;
                };
                CanvasView copying;
                prepare(copying, BackgroundCache::Enabled);
                for (const Shown& shown : sequence) {
                    std::string described = std::string(shown.key) + ":";
                    for (const int note : shown.notes)
                        described += " " + std::to_string(note);
                    SCOPED_TRACE(described);
                    const ChordPresentation presentation
                        = presentationOf(shown.notes, shown.key, shown.sustain);
                    CanvasView full;
                    prepare(full, BackgroundCache::Disabled);
                    full.setPresentation(&presentation);
                    copying.setPresentation(&presentation);
                    // The first text drawn at a new ratio can come out a level
                    // apart from later ones, whatever draws it: the reference
                    // is a second drawing.
                    render(full);
                    const QImage expected = render(full);
                    EXPECT_TRUE(render(copying) == expected) << "first drawing";
                    EXPECT_TRUE(render(copying) == expected) << "drawn again";
                }
            }
        }
    }

    // What a chord change redraws (in the standard layout the chord area
    // and the bands of keys that changed, each under a clip of its
    // own; in the strip its chord area) leaves the picture a
    // full drawing of the new chord gives, chord after chord, naming
    // choices, pedal and language changing, symbols long enough to widen
    // the strip's symbol box; at a ratio where the keyboard is not copied,
    // and in a low view where the parts meet the keyboard, the whole view
    // (the strip's chord area) is redrawn.
    TEST_F(Render, ChordChangesRedrawTheirPartsToTheFullDrawing)
    {
        struct Step {
            std::set<int> notes;
            std::string_view key;
            bool sustain;
            NamingPreferences naming;
            Language language;
            bool longSymbol = false; // wide enough to widen the strip's symbol box
        };
        NamingPreferences german;
        german.noteNames = NoteNames::German;
        NamingPreferences split;
        split.splitNote = 60;
        NamingPreferences c4;
        c4.middleC = MiddleC::C4;
        const Step steps[] = {
            { {}, "", false, {}, Language::English },
            { { 60, 64, 67 }, "C", false, {}, Language::English },
            { { 60, 64, 67, 70 }, "C", true, {}, Language::English },
            { { 21, 22, 23, 108 }, "A", false, {}, Language::English },
            { { 42, 58, 61, 64, 68, 73 }, "Bb", false, {}, Language::English },
            { { 42, 58, 61, 64, 68, 73 }, "Gb", false, {}, Language::English },
            { { 30, 54, 70, 73, 78, 85 }, "F#", true, german, Language::English },
            { { 48, 52, 58, 61, 63, 66, 68 }, "C", true, {}, Language::English, true },
            { { 48, 52, 58, 61, 63, 66, 69 }, "C", true, {}, Language::English, true },
            { { 48, 52, 55, 60, 72, 76 }, "C", false, split, Language::English },
            { { 48, 52, 55, 62, 72, 76 }, "C", false, split, Language::English },
            { { 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70 }, "Cb", false, {}, Language::Chinese },
            { { 36, 84, 96, 103 }, "", false, c4, Language::Chinese },
            { { 55, 59, 62 }, "Cb", false, {}, Language::English },
            { { 52, 55, 59, 62 }, "Cb", false, {}, Language::English },
            { { 47, 59, 62, 66, 69, 71, 74 }, "Cb", true, {}, Language::English },
            { { 47, 59, 62, 66, 69, 71, 74 }, "Cb", false, {}, Language::English },
            { {}, "Cb", false, {}, Language::English },
        };
        struct View {
            int width;
            int height;
            qreal ratio;
            // Whether a chord change redraws less than the whole view (the
            // strip's chord area) there.
            bool partial;
            bool midi = true; // without it a silent view says so
            bool strip = false;
            // In the standard layout at ratio 2, a symbol this long, drawn
            // after other pictures at that ratio, can come out a level apart
            // between a redraw of its part and a whole drawing (so before
            // these parts too): not what this view is here for.
            bool longSymbols = true;
        };
        const View views[] = {
            { 920, 438, 1.0, true },
            { 920, 438, 1.0, true, false },
            { 920, 438, 2.0, true, true, false, false },
            { 1400, 900, 1.0, true },
            { 920, 438, 1.5, false },
            { 640, 250, 1.0, false },
            { 1440, 100, 1.0, false, true, true },
            { 1440, 100, 1.0, false, false, true },
            { 1440, 100, 2.0, false, true, true },
            { 900, 80, 1.0, false, true, true },
            { 1200, 140, 1.0, false, true, true },
            { 2560, 100, 1.0, false, true, true },
            { 1440, 100, 1.5, false, true, true },
        };
        for (const View& view : views) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height) + " at ratio "
                + std::to_string(view.ratio) + (view.midi ? "" : " without MIDI")
                + (view.strip ? " in the strip" : ""));
            const auto image = [&] {
                QImage made(int(view.width * view.ratio), int(view.height * view.ratio),
                    QImage::Format_ARGB32_Premultiplied);
                made.setDevicePixelRatio(view.ratio);
                made.fill(Qt::white);
                return made;
            };
            const StripCanvasValues stripValues
                = stripCanvasValuesFor(stripModulesForSize(view.width, view.height, 360, 760));
            const auto setUp = [&](CanvasView& canvas) {
                canvas.setMidiAvailable(view.midi);
                if (!view.strip)
                    return;
                canvas.setStripMode(true);
                canvas.setStripValues(stripValues);
            };
            // A strip's redraws never reach the controls left of its chord
            // area.
            const int left
                = view.strip ? stripChordAreaLeft(stripLayoutFor(view.width, view.height, stripValues)) : 0;
            CanvasView live;
            setUp(live);
            ChordPresentation before;
            QImage shown;
            for (const Step& step : steps) {
                if (step.longSymbol && !view.longSymbols)
                    continue;
                std::string described = std::string(step.key) + ":";
                for (const int note : step.notes)
                    described += " " + std::to_string(note);
                SCOPED_TRACE(described);
                const ChordPresentation after = makeChordPresentation({ step.notes, step.sustain,
                    step.key.empty() ? std::nullopt : std::optional<std::string>(std::string(step.key)),
                    step.language, step.naming });
                // A whole redraw of the live view, clipped to the view as the
                // window system clips every redraw.
                const QRegion whole(0, 0, view.width, view.height);
                const auto redraw = [&](QImage& target, const CanvasView& canvas, const QRegion& area) {
                    QPainter painter(&target);
                    painter.setClipRegion(area);
                    canvas.drawRegion(painter, area, view.width, view.height);
                };
                CanvasView full;
                setUp(full);
                full.setPresentation(&after);
                QImage expected = image();
                for (int twice = 0; twice < 2; ++twice) {
                    // The first text drawn at a new ratio can come out a level
                    // apart from later ones: the reference is a second drawing.
                    expected = image();
                    redraw(expected, full, whole);
                }
                if (shown.isNull()) {
                    live.setPresentation(&after);
                    shown = image();
                    redraw(shown, live, whole);
                } else {
                    const QRegion area
                        = live.chordChangeArea(before, after, view.width, view.height, view.ratio);
                    const double covered = [&] {
                        double sum = 0;
                        for (const QRect& part : area)
                            sum += double(part.width()) * part.height();
                        return sum / (double(view.width) * view.height);
                    }();
                    if (view.partial)
                        EXPECT_LT(covered, 1.0);
                    else
                        EXPECT_EQ(area, QRegion(left, 0, view.width - left, view.height));
                    EXPECT_GE(area.boundingRect().left(), left);
                    live.setPresentation(&after);
                    redraw(shown, live, area);
                }
                EXPECT_TRUE(shown == expected);
                before = after;
                live.setPresentation(&before);
            }
        }
    }

    // A view that drew one chord draws the next, whose chips stand
    // elsewhere, as a fresh view draws it, to the pixel, also at ratio 2.
    TEST_F(Render, ChipsInNewPlacesMatchAFreshDrawing)
    {
        const ChordPresentation first = presentationOf({ 60, 64, 67, 71 }, "C", false);
        const ChordPresentation moved = presentationOf({ 57, 60, 64, 67 }, "C", false);
        for (const qreal ratio : { 1.0, 2.0 }) {
            SCOPED_TRACE(ratio);
            const auto drawn = [&](const CanvasView& canvas) {
                QImage image(int(920 * ratio), int(438 * ratio), QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(ratio);
                image.fill(Qt::white);
                QPainter painter(&image);
                canvas.drawRect(painter, 920, 438);
                return image;
            };
            CanvasView used;
            used.setPresentation(&first);
            (void)drawn(used);
            used.setPresentation(&moved);
            CanvasView fresh;
            fresh.setPresentation(&moved);
            EXPECT_TRUE(drawn(used) == drawn(fresh));
        }
    }

    // A new chord redraws the chord area (the panel, the texts beside it,
    // the pedal row) and the bands of the keys that changed, not the keys
    // that stayed; the pedal alone redraws no key.
    TEST_F(Render, AChordChangeRedrawsTheChordAreaAndTheKeysThatChanged)
    {
        CanvasView canvas;
        const ChordPresentation before = presentationOf({ 60, 64, 67 }, "C", false);
        const ChordPresentation after = presentationOf({ 62, 65, 69 }, "C", false);
        const QRegion area = canvas.chordChangeArea(before, after, 920, 438, 1.0);
        const CanvasLayout layout = canvasLayoutFor(920, 438);
        const auto centre = [](const LayoutRect& part) {
            return QPointF(part.x + part.width / 2, part.y + part.height / 2).toPoint();
        };
        const auto key = [&](int midi) { return centre(*pianoKeyRect(midi, layout.piano)); };
        const auto whole = [](const LayoutRect& part) {
            return QRectF(part.x, part.y, part.width, part.height).toAlignedRect();
        };
        for (const LayoutRect& part :
            { layout.chordPanel, layout.symbol, layout.alternateLine, layout.pedalDot, layout.sustainLabel })
            EXPECT_TRUE(area.contains(whole(part)));
        for (const int midi : { 60, 62, 64, 65, 67, 69 })
            EXPECT_TRUE(area.contains(key(midi))) << midi;
        for (const int midi : { 21, 48, 84, 108 })
            EXPECT_FALSE(area.contains(key(midi))) << midi;

        const ChordPresentation pedal = presentationOf({ 62, 65, 69 }, "C", true);
        const QRegion pedalArea = canvas.chordChangeArea(after, pedal, 920, 438, 1.0);
        EXPECT_TRUE(pedalArea.contains(centre(layout.pedalDot)));
        EXPECT_LE(pedalArea.boundingRect().bottom(), layout.piano.y);
    }

    // A new chord, pedal or key changes no pixel of the strip left of its
    // chord area, which is all the live view redraws for it: the controls
    // over the left module are not painted again.
    TEST_F(Render, StripChordChangesStayRightOfTheChordAreasEdge)
    {
        const Shown sequence[] = {
            { {}, "", false },
            { { 21 }, "", true },
            { { 21, 22, 23, 108 }, "A", false },
            { { 42, 58, 61, 64, 68, 73 }, "Bb", true },
            { { 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70 }, "Cb", false },
            { { 60, 64, 67 }, "C", false },
            { {}, "C", true },
        };
        for (const auto& [width, height] :
            { std::pair { 1440, 100 }, { 900, 80 }, { 1200, 140 }, { 600, 60 } }) {
            SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
            const StripCanvasValues values
                = stripCanvasValuesFor(stripModulesForSize(width, height, 360, 760));
            CanvasView canvas;
            canvas.setStripMode(true);
            canvas.setStripValues(values);
            const int left = stripChordAreaLeft(stripLayoutFor(width, height, values));
            ASSERT_GT(left, 0) << "the left module has room for controls";
            QImage before;
            for (const Shown& shown : sequence) {
                const ChordPresentation presentation = presentationOf(shown.notes, shown.key, shown.sustain);
                canvas.setPresentation(&presentation);
                QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
                image.fill(Qt::white);
                QPainter painter(&image);
                canvas.drawRect(painter, width, height);
                painter.end();
                if (!before.isNull()) {
                    int leftmost = width;
                    for (int y = 0; y < height; ++y)
                        for (int x = 0; x < leftmost; ++x)
                            if (image.pixel(x, y) != before.pixel(x, y))
                                leftmost = x;
                    EXPECT_GE(leftmost, left) << shown.notes.size() << " notes in " << shown.key;
                }
                before = image;
            }
        }
    }

    TEST_F(Render, PianoWithoutChordMarksNoRoot)
    {
        canvasWith({ 60, 61, 64 });
        presentation_.chord.reset();
        for (const int midi : presentation_.notes)
            presentation_.keys[static_cast<std::size_t>(midi)] = PianoKeyState::Down;
        const QImage image
            = paint(920, 438, [&](QPainter& painter) { canvas_.piano(painter, QRectF(0, 344, 920, 92)); });
        const QPointF c = whiteKeySample(60);
        const QPointF cSharp = blackKeySample(61);
        EXPECT_TRUE(near(pixel(image, c.x(), c.y()), colors::grey(0.66)));
        EXPECT_TRUE(near(pixel(image, cSharp.x(), cSharp.y()), colors::grey(0.42)));
    }

    TEST_F(Render, PianoLabelsEveryCAndNothingElse)
    {
        const QImage image = renderCanvas(canvasWith({}), 920, 438);
        for (int midi = kPianoLowestNote; midi <= kPianoHighestNote; ++midi) {
            if (IsBlackKeyPitchClass(midi))
                continue;
            SCOPED_TRACE(midi);
            const LayoutRect key = *pianoKeyRect(midi, kStandardPiano);
            const int ink = darkPixels(image, key.x + 2, 344 + 92 - 17, key.width - 4, 12, 200);
            if (midi % 12 == 0)
                EXPECT_GT(ink, 3);
            else
                EXPECT_EQ(ink, 0);
        }
    }

    // --- Standard layout ---------------------------------------------------

    TEST_F(Render, SilenceShowsOnlyBackgroundPedalAndPiano)
    {
        const QImage image = renderCanvas(canvasWith({}), 920, 438);
        const QColor background = colors::background();
        // Where the panel, staff and chord texts would be.
        EXPECT_EQ(pixelsOtherThan(image, QRect(60, 20, 880 - 60, 300 - 20), background), 0);
        EXPECT_TRUE(near(pixel(image, 68.5, 323.5), colors::secondaryText()));
        EXPECT_GT(darkPixels(image, 78, 314, 88, 18, 160), 5); // "Sustain"
        const QPointF white = whiteKeySample(62);
        EXPECT_TRUE(near(pixel(image, white.x(), white.y()), Qt::white));
    }

    TEST_F(Render, PedalDotIsGreenWhileSustained)
    {
        for (bool sustain : { false, true }) {
            SCOPED_TRACE(sustain);
            for (const std::set<int>& notes : { std::set<int> {}, std::set<int> { 60, 64, 67 } }) {
                const QImage image = renderCanvas(canvasWith(notes, {}, sustain), 920, 438);
                EXPECT_TRUE(near(
                    pixel(image, 68.5, 323.5), sustain ? colors::systemGreen() : colors::secondaryText()));
            }
        }
    }

    TEST_F(Render, ChordAreaDrawsPanelAndTexts)
    {
        const QImage image = renderCanvas(canvasWith({ 60, 64, 67 }), 920, 438);
        EXPECT_TRUE(near(pixel(image, 75, 150), colors::panelFill()));
        EXPECT_TRUE(near(pixel(image, 68, 150), colors::panelBorder(), 30));
        EXPECT_GT(darkPixels(image, 466, 34, 120, 58, 100), 50); // chord symbol in ink
        EXPECT_GT(darkPixels(image, 466, 96, 200, 22, 200), 20); // name line
        EXPECT_GT(darkPixels(image, 466, 132, 200, 28, 200), 20); // interval line
        // The right column ends 56 points before the edge.
        EXPECT_EQ(pixelsOtherThan(image, QRect(865, 20, 55, 280), colors::background()), 0);
    }

    // --- Staff -------------------------------------------------------------

    // The staff drawn alone at scale 2.5 (gap 28.75) with its picture at (0, 50).
    constexpr double kScale = 2.5;
    constexpr double kGap = 11.5 * kScale;
    constexpr double kTop = 50;
    constexpr double kNoteX = 184 * kScale;
    constexpr double kSecondX = 169.54 * kScale;
    constexpr double kTrebleBottom = kTop + 25.5 * kScale + 4 * kGap;
    constexpr double kBassBottom = kTop + 143.5 * kScale + 4 * kGap;

    double trebleY(int step) { return kTrebleBottom - step * kGap / 2; }
    double bassY(int step) { return kBassBottom - step * kGap / 2; }

    QImage renderStaff(CanvasView& canvas)
    {
        return paint(620, 620, [&](QPainter& painter) { canvas.staff(painter, QRectF(0, kTop, 620, 500)); });
    }

    // Ink on the thick left side of a whole note centred at (x, y).
    bool headAt(const QImage& image, double x, double y)
    {
        return darkPixels(image, x - 0.6 * kGap, y - 2, 0.2 * kGap, 4) > 8;
    }

    // Ink along a ledger line beyond the head at x, on either side.
    bool ledgerAt(const QImage& image, double x, double y)
    {
        // The line is 1.1 points wide, so it may fall half on two pixel rows.
        return darkPixels(image, x - 1.0 * kGap, y - 1.5, 0.2 * kGap, 3, 200) >= 3
            && darkPixels(image, x + 0.8 * kGap, y - 1.5, 0.2 * kGap, 3, 200) >= 3;
    }

    TEST_F(Render, StaffPictureHasItsLinesAtTheDesignPositions)
    {
        const QImage image = renderStaff(canvasWith({}));
        for (int line = 0; line < 5; ++line) {
            for (double top : { 25.5, 143.5 }) {
                const double y = kTop + (top + line * 11.5) * kScale;
                SCOPED_TRACE(y);
                // Sampled right of the clefs and left of the end bar.
                EXPECT_GT(darkPixels(image, 300, y - 1.5, 100, 3), 150);
                EXPECT_EQ(darkPixels(image, 300, y + 4, 100, 3), 0);
            }
        }
    }

    TEST_F(Render, NoteHeadsSitOnTheirStepsAndSecondsMoveAside)
    {
        {
            const QImage image = renderStaff(canvasWith({ 60, 62, 64 }, "C"));
            EXPECT_TRUE(headAt(image, kNoteX, trebleY(-2))); // C4
            EXPECT_TRUE(headAt(image, kSecondX, trebleY(-1))); // D4, a second above
            EXPECT_TRUE(headAt(image, kNoteX, trebleY(0))); // E4
        }
        {
            const QImage image = renderStaff(canvasWith({ 62 }, "C"));
            EXPECT_TRUE(headAt(image, kNoteX, trebleY(-1)));
            EXPECT_FALSE(headAt(image, kSecondX, trebleY(-1)));
        }
        {
            // G2 on the bass staff's bottom line, B3 just above its top line.
            const QImage image = renderStaff(canvasWith({ 43, 59 }, "C"));
            EXPECT_TRUE(headAt(image, kNoteX, bassY(0)));
            EXPECT_TRUE(headAt(image, kNoteX, bassY(9)));
        }
    }

    TEST_F(Render, LedgerLinesAboveAndBelowEachStaff)
    {
        struct Case {
            int midi;
            bool treble;
            std::vector<int> ledgerSteps;
            std::vector<int> clearSteps;
        };
        const Case cases[] = {
            { 60, true, { -2 }, { -4, 10 } }, // C4
            { 81, true, { 10 }, { 12, -2 } }, // A5
            { 84, true, { 10, 12 }, { 14 } }, // C6
            { 40, false, { -2 }, { -4 } }, // E2
            { 36, false, { -2, -4 }, { -6 } }, // C2
            { 59, false, {}, { 10, -2 } }, // B3
            { 64, true, {}, { -2, 10 } }, // E4
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.midi);
            const QImage image = renderStaff(canvasWith({ c.midi }, "C"));
            for (int step : c.ledgerSteps)
                EXPECT_TRUE(ledgerAt(image, kNoteX, c.treble ? trebleY(step) : bassY(step)))
                    << "step " << step;
            for (int step : c.clearSteps)
                EXPECT_FALSE(ledgerAt(image, kNoteX, c.treble ? trebleY(step) : bassY(step)))
                    << "step " << step;
        }
    }

    // Ink in a box around an accidental's centre.
    int inkAround(const QImage& image, double x, double y)
    {
        return darkPixels(image, x - 0.35 * kGap, y - 0.5 * kGap, 0.7 * kGap, kGap);
    }

    TEST_F(Render, KeySignatureMarksAtTheirPositions)
    {
        // Key D: F# on the top line and C# in the third space of the treble
        // staff; F3 on the fourth line and C3 in the second space of the bass.
        const double first = 48 * kScale;
        const double second = first + 0.78 * kGap;
        const QPointF marks[] = {
            { first, trebleY(8) },
            { second, trebleY(5) },
            { first, bassY(6) },
            { second, bassY(3) },
        };
        const QImage inD = renderStaff(canvasWith({}, "D"));
        const QImage inAuto = renderStaff(canvasWith({}));
        for (const QPointF& mark : marks) {
            SCOPED_TRACE(mark.y());
            // More than the staff lines that cross the box.
            EXPECT_GT(inkAround(inD, mark.x(), mark.y()), inkAround(inAuto, mark.x(), mark.y()) + 40);
        }
        // No third mark.
        const double third = first + 2 * 0.78 * kGap;
        EXPECT_EQ(inkAround(inD, third, trebleY(9)), inkAround(inAuto, third, trebleY(9)));
    }

    TEST_F(Render, AccidentalsFollowTheKeySignature)
    {
        // A sign stands a quarter gap left of its head.
        const double column0 = kNoteX - (1.42 * 1.14 / 2 + 0.25 + 0.3) * kGap;
        struct Case {
            const char* key;
            int midi;
            int step;
            bool drawn;
        };
        const Case cases[] = {
            { "D", 73, 5, false }, // C#5 is in the signature
            { "D", 72, 5, true }, // C5 needs a natural
            { "", 73, 5, true }, // Auto: C#5 gets its sharp
            { "", 72, 5, false }, // and C5 nothing
        };
        const int staffLines = inkAround(renderStaff(canvasWith({})), column0, trebleY(5));
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.midi));
            const QImage image = renderStaff(canvasWith({ c.midi }, c.key));
            const int ink = inkAround(image, column0, trebleY(c.step));
            if (c.drawn)
                EXPECT_GT(ink, staffLines + 40);
            else
                EXPECT_EQ(ink, staffLines);
        }
    }

    // Hard chords in the standard layout: nothing of the staff is drawn
    // past the card, below it down to the pedal row or above it, at either
    // size; the heads the placement gives are drawn where it puts them.
    TEST_F(Render, HardChordsStayInsideTheCard)
    {
        struct Row {
            std::set<int> notes;
            const char* key;
        };
        const Row rows[] = {
            { { 21, 60, 64, 67, 108 }, "C" },
            { { 22, 34, 46, 58, 62, 65 }, "F" },
            { { 21, 22, 23, 24, 25, 26, 27, 28 }, "" },
            { { 28, 96 }, "" },
            { { 96, 113 }, "" },
            { { 24, 36, 48 }, "" },
            { { 36, 40, 43, 48, 52, 55, 60, 64, 67, 72 }, "C" },
            { { 21, 33, 45, 57, 60, 72, 84, 96, 108 }, "" },
            { { 21, 22, 23, 24, 104, 105, 106, 107, 108 }, "Cb" },
            { { 100, 103, 105, 108 }, "C#" },
        };
        for (const Row& row : rows) {
            for (const auto& [width, height] : { std::pair { 920, 438 }, std::pair { 1200, 600 } }) {
                SCOPED_TRACE(::testing::PrintToString(row.notes) + " " + std::to_string(width));
                const QImage image = renderCanvas(canvasWith(row.notes, row.key), width, height);
                const CanvasLayout layout = canvasLayoutFor(width, height);
                const LayoutRect card = layout.chordPanel;
                const double pedal = layout.sustainLabel.y - 2;
                EXPECT_EQ(darkPixels(image, card.x - 4, card.bottom() + 1, card.width + 8,
                              pedal - card.bottom() - 1),
                    0);
                EXPECT_EQ(darkPixels(image, card.x - 4, 0, card.width + 8, card.y - 1), 0);
            }
        }
    }

    // Hard chords drawn by the staff painter into a band: the picture made
    // smaller where it must be, every head the placement gives drawn where
    // it puts it, and nothing drawn past the band.
    TEST_F(Render, HardChordsAreDrawnWhereTheyArePlaced)
    {
        const std::vector<std::set<int>> chords = {
            { 21, 60, 64, 67, 108 },
            { 21, 33, 45, 57, 60, 72, 84, 96, 108 },
            { 21, 22, 23, 24, 25, 26, 27, 28 },
            { 28, 96 },
            { 96, 113 },
            { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 },
        };
        const QRectF rect(0, kTop, 620, 500);
        const StaffBounds band { 40, 580 };
        for (const std::set<int>& notes : chords) {
            SCOPED_TRACE(::testing::PrintToString(notes));
            CanvasView& canvas = canvasWith(notes);
            const WrittenStaff& written = presentation_.staff;
            const QRectF fitted = fittedStaffRect(rect, written, band);
            const QImage image
                = paint(620, 640, [&](QPainter& painter) { canvas.staff(painter, fitted, band); });
            const StaffLayout metrics
                = staffMetricsForRect(fitted.x(), fitted.y(), fitted.width(), fitted.height());
            const StaffPlacement placed = placeStaff(metrics, written, band);
            ASSERT_EQ(placed.notes.size(), notes.size());
            const double gap = metrics.gap;
            for (const PlacedNote& note : placed.notes) {
                // Ink on the thick left side of the head.
                EXPECT_GT(darkPixels(image, note.x - 0.6 * gap, note.y - 1, 0.2 * gap, 2), 1) << note.midi;
            }
            EXPECT_EQ(darkPixels(image, 0, 0, 620, band.top), 0);
            EXPECT_EQ(darkPixels(image, 0, band.bottom, 620, 640 - band.bottom), 0);
        }
    }

    // Sounding white neighbours are parted by a line of at least 3:1
    // contrast against the lit key, and against the root's accent.
    TEST_F(Render, LitNeighbouringWhiteKeysStayApart)
    {
        const auto luminance = [](QColor c) {
            const auto channel
                = [](double v) { return v <= 0.04045 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
            return 0.2126 * channel(c.redF()) + 0.7152 * channel(c.greenF()) + 0.0722 * channel(c.blueF());
        };
        const auto contrast = [&](QColor a, QColor b) {
            const double la = luminance(a);
            const double lb = luminance(b);
            return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
        };
        for (const qreal ratio : { 1.0, 2.0 }) {
            SCOPED_TRACE(ratio);
            CanvasView& canvas = canvasWith({ 60, 62, 64, 65 }, "C");
            QImage image(int(920 * ratio), int(438 * ratio), QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::white);
            {
                QPainter painter(&image);
                canvas.drawRect(painter, 920, 438);
            }
            // Below the black keys, along each boundary between C D E F.
            for (const int midi : { 60, 62, 64 }) {
                const LayoutRect key = *pianoKeyRect(midi, kStandardPiano);
                const int y = int((key.y + 66) * ratio);
                const int centre = int(std::lround(key.right() * ratio));
                double darkest = 1e9;
                QColor line;
                for (int x = centre - 2; x <= centre + 2; ++x) {
                    const QColor c = image.pixelColor(x, y);
                    if (luminance(c) < darkest) {
                        darkest = luminance(c);
                        line = c;
                    }
                }
                const QColor lit = image.pixelColor(int((key.x + key.width / 2) * ratio), y);
                EXPECT_GE(contrast(line, lit), 3.0) << midi;
                EXPECT_GE(contrast(line, accentColor()), 3.0) << midi;
            }
        }
    }

    TEST_F(Render, CrowdedAccidentalsStandInColumnsOfTheirOwn)
    {
        // Four sharps within reach of each other in Auto: no two in one
        // column, each column further left, every sign drawn.
        const std::set<int> notes { 61, 63, 66, 68 };
        CanvasView& canvas = canvasWith(notes);
        const auto chord = AnalyzeChord(notes);
        const StaffLayout metrics = staffMetricsForRect(0, kTop, 620, 500);
        const std::vector<int> list(notes.begin(), notes.end());
        const StaffPlacement placement = layoutStaff(metrics, list, "", chord ? &*chord : nullptr);
        ASSERT_EQ(placement.accidentals.size(), 4u);
        const QImage image = renderStaff(canvas);
        const QImage empty = renderStaff(canvasWith({}));
        std::set<int> columns;
        for (const PlacedAccidental& a : placement.accidentals) {
            SCOPED_TRACE(a.column);
            columns.insert(a.column);
            // Left of every head, about a quarter gap from the nearest.
            const double right = a.centre.x + accidentalGlyph(a.type).halfWidth * metrics.gap;
            double nearest = 1e9;
            for (const PlacedNote& note : placement.notes)
                nearest = std::min(nearest, note.x - 1.42 * 1.14 / 2 * metrics.gap - right);
            EXPECT_GE(nearest, 0.2 * metrics.gap);
            for (const PlacedAccidental& b : placement.accidentals) {
                if (&a != &b && a.column == b.column) {
                    EXPECT_GE(std::abs(a.centre.y - b.centre.y), 1.9 * kGap);
                }
                if (a.column < b.column) {
                    EXPECT_GT(a.centre.x, b.centre.x);
                }
            }
            EXPECT_GT(
                inkAround(image, a.centre.x, a.centre.y), inkAround(empty, a.centre.x, a.centre.y) + 30);
        }
        EXPECT_EQ(columns, (std::set<int> { 0, 1, 2 }));
    }

    // --- Information lines ----------------------------------------------------

    TEST_F(Render, NoteChipsHaveTheirWidthsAndTheRootChipIsAccent)
    {
        struct Case {
            const char* what;
            bool compact;
            double firstWidth; // the F## chip
            double otherWidth; // A# and C#
            double spacing;
        };
        const Case cases[] = {
            { "normal", false, 46, 40, 7 },
            { "compact", true, 26, 20, 3 },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CanvasView& canvas = canvasWith({ 67, 70, 73 }, "G#m"); // F##dim
            canvas.setStripMode(c.compact);
            canvas.setStripContentScale(c.compact ? 0.7 : 0);
            ASSERT_TRUE(presentation_.sounding);
            const QImage image = paint(
                400, 50, [&](QPainter& painter) { canvas.noteStrip(painter, QRectF(10, 10, 380, 30)); });
            // Chip colour is sampled above the text, the space between chips at mid-height.
            const double second = 10 + c.firstWidth + c.spacing;
            const double third = second + c.otherWidth + c.spacing;
            EXPECT_TRUE(near(pixel(image, 10 + c.firstWidth / 2, 13), accentColor()));
            EXPECT_TRUE(near(pixel(image, 10 + c.firstWidth - 1.5, 25), accentColor()));
            EXPECT_TRUE(near(pixel(image, 10 + c.firstWidth + 0.5, 25), Qt::white));
            EXPECT_TRUE(near(pixel(image, second - 0.5, 25), Qt::white));
            EXPECT_TRUE(near(pixel(image, second + c.otherWidth / 2, 13), colors::grey(0.93)));
            EXPECT_TRUE(near(pixel(image, second + c.otherWidth + 0.5, 25), Qt::white));
            EXPECT_TRUE(near(pixel(image, third + c.otherWidth / 2, 13), colors::grey(0.93)));
            EXPECT_TRUE(near(pixel(image, third + c.otherWidth + 0.5, 25), Qt::white));
            // White text on the root chip.
            EXPECT_GT(pixelsOtherThan(
                          image, QRect(12, 17, static_cast<int>(c.firstWidth) - 4, 16), accentColor(), 40),
                10);
            canvas.setStripMode(false);
        }
    }

    TEST_F(Render, NoteChipsShrinkToShowEveryNote)
    {
        // Five 32-point chips in a row 150 wide: the fifth would start at 156,
        // past 150 - 28, so the row shrinks them until all five fit in it.
        CanvasView& canvas = canvasWith({ 60, 62, 64, 65, 67 }, "C");
        const QImage image
            = paint(300, 50, [&](QPainter& painter) { canvas.noteStrip(painter, QRectF(10, 10, 150, 30)); });
        const NoteChipRow row = canvas.chipRow(QRectF(10, 10, 150, 30));
        ASSERT_EQ(row.chips.size(), 5U);
        EXPECT_EQ(row.hidden, 0);
        EXPECT_LE(row.right(), 160 + 1e-9);
        EXPECT_FALSE(
            near(pixel(image, static_cast<int>(row.chips[4].x + row.chips[4].width / 2), 13), Qt::white));
        EXPECT_TRUE(near(pixel(image, 10 + 156 + 16, 13), Qt::white));

        // Twelve notes in the same row: chips at their narrowest, then "+N".
        CanvasView& crowded = canvasWith({ 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, "C");
        const NoteChipRow many = crowded.chipRow(QRectF(10, 10, 150, 30));
        EXPECT_GT(many.hidden, 0);
        EXPECT_EQ(many.chips.size() + static_cast<std::size_t>(many.hidden), 12U);
        for (const NoteChipRow::Chip& chip : many.chips)
            EXPECT_DOUBLE_EQ(chip.width, minimumChipWidth(LineSize::Normal));
        EXPECT_LE(many.right(), 160 + 1e-9);
    }

    // Dense, chromatic and extreme chords in the standard layout: the staff
    // keeps out of the pedal row, below the card, and out of the chips; every
    // note keeps a chip or is counted on the last one.
    TEST_F(Render, DenseAndExtremeChordsKeepTheirPlaces)
    {
        struct Case {
            const char* what;
            std::set<int> notes;
            const char* key;
        };
        const Case cases[] = {
            { "C7(#9,b9,b13)", { 48, 52, 55, 58, 61, 63, 68 }, "C" },
            { "Db D D#", { 61, 62, 63 }, "" },
            { "A0 and C8", { 21, 108 }, "" },
            { "C8 under eight chips", { 60, 62, 64, 65, 67, 69, 71, 108 }, "C" },
            { "low cluster", { 21, 22, 23, 24, 25 }, "F#" },
            { "twelve", { 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70, 71 }, "Gb" },
        };
        const CanvasLayout layout = canvasLayoutFor(920, 438);
        CanvasView& silent = canvasWith({});
        const QImage empty = renderCanvas(silent, 920, 438);
        // The pedal row between the card and the keyboard, as silence draws it.
        const QRect pedalRow(0, static_cast<int>(layout.sustainLabel.y) - 2, 440,
            static_cast<int>(layout.piano.y - layout.sustainLabel.y) + 1);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            CanvasView& canvas = canvasWith(c.notes, c.key);
            const QImage image = renderCanvas(canvas, 920, 438);
            int changed = 0;
            for (int y = pedalRow.top(); y <= pedalRow.bottom(); ++y) {
                for (int x = pedalRow.left(); x <= pedalRow.right(); ++x)
                    changed += near(image.pixelColor(x, y), empty.pixelColor(x, y), 2) ? 0 : 1;
            }
            EXPECT_EQ(changed, 0);

            const NoteChipRow chips = canvas.chipRow(QRectF(
                layout.noteStrip.x, layout.noteStrip.y, layout.noteStrip.width, layout.noteStrip.height));
            EXPECT_EQ(chips.chips.size() + static_cast<std::size_t>(chips.hidden), c.notes.size());
            const StaffLayout metrics = staffMetricsForRect(
                layout.staff.x, layout.staff.y, layout.staff.width, layout.staff.height);
            const StaffPlacement placed = placeStaff(metrics, presentation_.staff,
                { layout.noteStrip.bottom() + 2, layout.sustainLabel.y - 2, chips.right() + 2 });
            EXPECT_EQ(placed.notes.size(), c.notes.size());
            const double half = 1.14 * metrics.gap / 2;
            for (const PlacedNote& note : placed.notes) {
                EXPECT_LT(note.y + half, layout.sustainLabel.y - 2) << note.midi;
                if (note.x - 1.42 * half - 1.05 * metrics.gap < chips.right()) {
                    EXPECT_GT(note.y - half, layout.noteStrip.bottom()) << note.midi;
                }
            }
        }
    }

    TEST_F(Render, NoChipsWithoutNotes)
    {
        CanvasView& canvas = canvasWith({});
        const QImage image
            = paint(300, 50, [&](QPainter& painter) { canvas.noteStrip(painter, QRectF(10, 10, 280, 30)); });
        EXPECT_EQ(pixelsOtherThan(image, image.rect(), Qt::white), 0);
    }

    // --- Strip -------------------------------------------------------------

    TEST_F(Render, StripModulesAtTheirGeometry)
    {
        struct Case {
            const char* what;
            int width;
            int height;
            bool fromModules; // values as the window sets them; otherwise none set
        };
        const Case cases[] = {
            { "1440 compact screen", 1440, 100, true },
            { "2560 wide screen", 2560, 100, true },
            { "1280 compact screen, tall", 1280, 160, true },
            { "values not set", 1440, 100, false },
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.what);
            const StripCanvasValues values = c.fromModules
                ? stripCanvasValuesFor(stripModulesForSize(c.width, c.height, 360, 760))
                : StripCanvasValues {};
            CanvasView& canvas = canvasWith({ 60, 64, 67 });
            canvas.setStripMode(true);
            canvas.setStripValues(values);
            const QImage image = renderCanvas(canvas, c.width, c.height);
            canvas.setStripMode(false);

            const StripLayout layout = stripLayoutFor(c.width, c.height, values);
            // Background, the divider above the piano, the piano's first key.
            EXPECT_TRUE(near(pixel(image, 2, 1), kStripBackground));
            const QColor divider = pixel(image, layout.keyboardRight - 0.5, 1);
            EXPECT_GT(divider.red(), kStripBackground.red() + 6);
            const LayoutRect firstKey = *pianoKeyRect(21, layout.piano);
            EXPECT_TRUE(
                near(pixel(image, firstKey.x + firstKey.width / 2, firstKey.y + firstKey.height * 0.85),
                    Qt::white));
            const LayoutRect middleC = *pianoKeyRect(60, layout.piano);
            EXPECT_TRUE(near(pixel(image, middleC.x + middleC.width / 2, middleC.y + middleC.height * 0.72),
                accentColor()));
            // The pedal column left of the keys stays dark below the letters.
            EXPECT_TRUE(
                near(pixel(image, layout.keyboardX + 2, layout.piano.bottom() - 2), kStripBackground));
            // Pedal up: muted dot.
            EXPECT_TRUE(near(pixel(image, layout.pedalDot.x + layout.pedalDot.width / 2,
                                 layout.pedalDot.y + layout.pedalDot.height / 2),
                QColor::fromRgbF(0.56f, 0.61f, 0.70f), 12));

            // The staff panel beside the symbol box, its fill just inside its left edge.
            const double symbolWidth = [&] {
                QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
                QPainter painter(&scratch);
                return textWidth(painter, QStringLiteral("C"), InterfaceFont(layout.sizes.symbolFontSize));
            }();
            const StripSymbolBox box = stripSymbolBoxFor(layout, symbolWidth);
            const StripChordColumns columns = stripChordColumnsFor(layout, box.width, c.height);
            EXPECT_TRUE(near(pixel(image, columns.staffPanel.x + 3, c.height / 2.0), colors::grey(0.985)));
            EXPECT_TRUE(near(pixel(image, columns.staffPanel.x - 2, c.height / 2.0), kStripBackground));
            // Unset values leave the chord module only what is right of a
            // centred keyboard; the view's edge cuts the rest.
            if (columns.noteStrip.x + 40 < c.width) {
                EXPECT_TRUE(
                    near(pixel(image, columns.staffPanel.right() + 2, c.height / 2.0), kStripBackground));
                // The root's chip opens the note row.
                EXPECT_TRUE(
                    near(pixel(image, columns.noteStrip.x + 10, columns.noteStrip.y + 3), accentColor()));
            }
        }
    }

    TEST_F(Render, StripInSilenceKeepsPanelAndPianoButNoLines)
    {
        CanvasView& canvas = canvasWith({}, {}, true);
        const StripCanvasValues values = stripCanvasValuesFor(stripModulesForSize(1440, 100, 360, 760));
        canvas.setStripMode(true);
        canvas.setStripValues(values);
        const QImage image = renderCanvas(canvas, 1440, 100);
        canvas.setStripMode(false);

        const StripLayout layout = stripLayoutFor(1440, 100, values);
        EXPECT_TRUE(near(pixel(image, layout.pedalDot.x + layout.pedalDot.width / 2,
                             layout.pedalDot.y + layout.pedalDot.height / 2),
            colors::systemGreen(), 12));
        // Everything right of the staff panel is background.
        QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
        QPainter measure(&scratch);
        const double dash
            = textWidth(measure, QStringLiteral("\u2014"), InterfaceFont(layout.sizes.symbolFontSize));
        measure.end();
        const StripChordColumns columns
            = stripChordColumnsFor(layout, stripSymbolBoxFor(layout, dash).width, 100);
        const int linesX = static_cast<int>(std::ceil(columns.noteStrip.x));
        EXPECT_EQ(pixelsOtherThan(image, QRect(linesX, 0, 1440 - linesX, 100), kStripBackground), 0);
        EXPECT_TRUE(near(pixel(image, columns.staffPanel.x + 3, 50), colors::grey(0.985)));
        // The dash is drawn in the symbol box.
        EXPECT_GT(
            pixelsOtherThan(image,
                QRect(static_cast<int>(columns.symbol.x), 6, static_cast<int>(columns.symbol.width), 35),
                kStripBackground, 40),
            10);
    }

    // Without MIDI input the silent live view says so. In the strip the line
    // stands in the symbol's box on one line, shortened where the whole does
    // not fit; in both layouts, at every width from 800, it changes no pixel
    // outside its own box (and the silent symbol's), so it covers nothing.
    TEST_F(Render, QuietLineStaysInItsBoxClearOfEveryPart)
    {
        struct View {
            int width;
            int height;
            bool strip;
        };
        const View views[] = {
            { 800, 96, true },
            { 1024, 100, true },
            { 1280, 100, true },
            { 1920, 100, true },
            { 2470, 100, true },
            { 2880, 180, true },
            { 800, 438, false },
            { 920, 438, false },
            { 1920, 600, false },
        };
        for (const View& view : views) {
            SCOPED_TRACE(std::to_string(view.width) + " x " + std::to_string(view.height)
                + (view.strip ? " strip" : " standard"));
            CanvasView& canvas = canvasWith({});
            canvas.resize(view.width, view.height);
            const StripCanvasValues values
                = stripCanvasValuesFor(stripModulesForSize(view.width, view.height, 360, 760));
            canvas.setStripMode(view.strip);
            canvas.setStripValues(values);
            const auto draw = [&](bool midi) {
                canvas.setMidiAvailable(midi);
                return paint(view.width, view.height, [&](QPainter& painter) {
                    canvas.drawRegion(
                        painter, QRegion(0, 0, view.width, view.height), view.width, view.height);
                });
            };
            const QImage quiet = draw(false);
            const QImage plain = draw(true);
            canvas.setMidiAvailable(false);
            const QRectF box = canvas.quietLineRect(view.width, view.height);
            QRectF allowed = box.adjusted(-1, -1, 1, 1);
            if (view.strip) {
                // The silent symbol makes way for a line in its box.
                const StripLayout layout = stripLayoutFor(view.width, view.height, values);
                QImage scratch(1, 1, QImage::Format_ARGB32_Premultiplied);
                QPainter measure(&scratch);
                const double dash = textWidth(
                    measure, QStringLiteral("\u2014"), InterfaceFont(layout.sizes.symbolFontSize));
                const QString shown = canvas.quietLineText(view.width, view.height);
                EXPECT_LE(textWidth(measure, shown, InterfaceFont(10)), box.width() + 0.5);
                measure.end();
                // One line: the whole, or its short form where the strip
                // has room for it (from 1280 wide); narrower strips show
                // barely a sliver of their chord module.
                EXPECT_TRUE(shown.startsWith(QStringLiteral("No "))) << shown.toStdString();
                if (view.width >= 1280) {
                    EXPECT_TRUE(shown == canvas.quietLine()
                        || shown == QStringLiteral("No MIDI input \u2014 Ctrl+K plays"))
                        << shown.toStdString();
                }
                // In the symbol's box, or right of the staff panel.
                const StripChordColumns columns
                    = stripChordColumnsFor(layout, stripSymbolBoxFor(layout, dash).width, view.height);
                const QRectF symbolBox(
                    columns.symbol.x, columns.symbol.y, columns.symbol.width, columns.symbol.height);
                EXPECT_GE(box.left(), layout.keyboardRight);
                EXPECT_TRUE(
                    symbolBox.contains(box) || box.left() >= columns.staffPanel.x + columns.staffPanel.width)
                    << box.left() << " " << box.right();
                if (symbolBox.contains(box))
                    allowed |= symbolBox.adjusted(-1, -1, 1, 1);
            }
            int outside = 0;
            int inside = 0;
            for (int y = 0; y < view.height; ++y) {
                for (int x = 0; x < view.width; ++x) {
                    if (quiet.pixel(x, y) == plain.pixel(x, y))
                        continue;
                    if (allowed.contains(QPointF(x + 0.5, y + 0.5)))
                        ++inside;
                    else
                        ++outside;
                }
            }
            EXPECT_EQ(outside, 0);
            EXPECT_GT(inside, 20);
        }
    }

} // namespace
} // namespace orvane
