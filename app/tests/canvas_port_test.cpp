#include "app/canvas_port.h"
#include "app/tests/app_test_support.h"

#include "display/canvas_view.h"
#include "display/strip_geometry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <iterator>
#include <set>

namespace orvane {
namespace {

    struct Chord {
        const char* what;
        std::set<int> notes;
        bool sustain;
    };

    TEST(CanvasPort, PresentsOncePerChangeNeverPerPaint)
    {
        testing::application();
        FixedNoteSource notes;
        QWidget owner; // the canvas's parent, which deletes it
        const std::unique_ptr<CanvasPort> port = makeCanvas(&notes, &owner, [] {});
        port->widget()->resize(920, 438);
        const auto picture = [&] { return port->widget()->grab().toImage(); };

        struct Step {
            const char* what;
            std::function<void()> change;
            std::size_t computed;
        };
        const Step steps[] = {
            { "nothing changed", [&] { port->refresh(); }, 0 },
            { "a chord sounds",
                [&] {
                    notes = FixedNoteSource({ 60, 64, 67 });
                    port->refresh();
                },
                1 },
            { "the same chord", [&] { port->refresh(); }, 0 },
            { "the pedal goes down",
                [&] {
                    notes = FixedNoteSource({ 60, 64, 67 }, true);
                    port->refresh();
                },
                1 },
            { "a key", [&] { port->setKeyName("Eb"); }, 1 },
            { "the same key", [&] { port->setKeyName("Eb"); }, 0 },
            { "the strip", [&] { port->setStripMode(true); }, 0 },
            { "the standard layout", [&] { port->setStripMode(false); }, 0 },
            { "Chinese", [&] { port->setLanguage(Language::Chinese); }, 1 },
            { "Chinese again", [&] { port->setLanguage(Language::Chinese); }, 0 },
            { "silence",
                [&] {
                    notes = FixedNoteSource();
                    port->refresh();
                },
                1 },
        };
        QImage shown = picture();
        for (const Step& step : steps) {
            SCOPED_TRACE(step.what);
            const std::size_t before = port->presentationComputations();
            step.change();
            EXPECT_EQ(port->presentationComputations() - before, step.computed);
            const std::size_t presented = port->presentationComputations();
            QImage painted;
            for (int i = 0; i < 5; ++i)
                painted = picture();
            EXPECT_EQ(port->presentationComputations(), presented) << "painting presents nothing";
            // A new presentation is what the canvas then draws.
            if (step.computed > 0) {
                EXPECT_NE(painted, shown);
            }
            shown = painted;
        }
        EXPECT_EQ(port->keyName(), std::optional<std::string>("Eb"));
    }

    // Counts the paint events a widget receives and keeps the last one's
    // region.
    class PaintWatch : public QObject {
    public:
        int paints = 0;
        QRegion last;

    protected:
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Paint) {
                ++paints;
                last = static_cast<QPaintEvent*>(event)->region();
            }
            return false;
        }
    };

    // Runs the event loop as the application does, sleeping when idle, until
    // the watched widget was painted again (two seconds at most), then a
    // little longer.
    void runFor(int milliseconds)
    {
        QEventLoop loop;
        QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
        loop.exec();
    }
    void settleAfterPaint(const PaintWatch& watched)
    {
        const int before = watched.paints;
        QElapsedTimer waited;
        waited.start();
        while (watched.paints == before && waited.elapsed() < 2000)
            runFor(10);
        runFor(50);
    }

    // Whether window shows at its top left, to the pixel, what a whole
    // redraw of reference in a view of size shows.
    bool showsWholeDrawing(const QWidget& window, const CanvasView& reference, QSize size)
    {
        const QRegion whole(QRect(QPoint(), size));
        QImage expected(size, QImage::Format_RGB32);
        for (int twice = 0; twice < 2; ++twice) {
            QPainter painter(&expected);
            painter.setClipRegion(whole);
            reference.drawRegion(painter, whole, size.width(), size.height());
        }
        const QImage shown
            = window.screen()->grabWindow(window.winId(), 0, 0, size.width(), size.height()).toImage();
        return shown.convertToFormat(QImage::Format_RGB32) == expected;
    }

    // A canvas filling a window of 920 x 438 that is shown, its paints
    // watched. The test application must exist first.
    struct LiveCanvas {
        FixedNoteSource notes;
        QWidget window;
        std::unique_ptr<CanvasPort> port;
        PaintWatch painted;

        LiveCanvas()
        {
            window.resize(920, 438);
            port = makeCanvas(&notes, &window, [] {});
            port->widget()->setGeometry(0, 0, 920, 438);
            port->widget()->installEventFilter(&painted);
            window.show();
            settle();
        }
        void settle() { settleAfterPaint(painted); }
        void play(std::set<int> chord, bool sustain = false)
        {
            notes = FixedNoteSource(std::move(chord), sustain);
            port->refresh();
            settle();
        }
        // Whether the window shows, to the pixel, what a whole redraw of the
        // canvas's chord shows.
        bool showsTheWholePicture()
        {
            CanvasView reference;
            reference.setPresentation(&port->presentation());
            return showsWholeDrawing(window, reference, port->widget()->size());
        }
    };

    // In the strip a new chord redraws the keyboard and chord modules, and the window
    // shows the whole strip's picture; a control laid over the left module
    // (as the header's are) is not painted again with it. In the standard
    // layout one over the chord panel is.
    TEST(CanvasPort, AChordInTheStripLeavesTheControlsOverItsLeftModuleAlone)
    {
        testing::application();
        FixedNoteSource notes;
        QWidget window;
        window.resize(1440, 100);
        const std::unique_ptr<CanvasPort> port = makeCanvas(&notes, &window, [] {});
        port->widget()->setGeometry(0, 0, 1440, 100);
        const StripCanvasValues values = stripCanvasValuesFor(stripModulesForSize(1440, 100, 360, 760));
        port->setStripMode(true);
        port->setStripGeometry(
            values.keyboardX, values.keyboardScale, values.contentScale, values.rightWidth);
        QWidget control(&window); // not opaque: what lies under it shows through
        control.setGeometry(20, 20, 120, 60);
        control.raise();
        PaintWatch canvasPaints;
        PaintWatch controlPaints;
        port->widget()->installEventFilter(&canvasPaints);
        control.installEventFilter(&controlPaints);
        // The window shows, to the pixel, a whole drawing of the strip's
        // chord (the control draws nothing of its own).
        const auto showsTheWholeStrip = [&] {
            CanvasView reference;
            reference.setStripMode(true);
            reference.setStripValues(values);
            reference.setPresentation(&port->presentation());
            return showsWholeDrawing(window, reference, QSize(1440, 100));
        };
        window.show();
        const auto settle = [&] { settleAfterPaint(canvasPaints); };
        settle();
        ASSERT_GT(canvasPaints.paints, 0);

        const Chord steps[] = {
            { "a chord", { 60, 64, 67 }, false },
            { "the pedal", { 60, 64, 67 }, true },
            { "a cluster", { 21, 22, 23, 108 }, false },
            { "a long symbol", { 48, 52, 58, 61, 63, 66, 68 }, true },
            { "a wide voicing", { 30, 54, 70, 73, 78, 85 }, false },
            { "silence", {}, false },
        };
        for (const Chord& step : steps) {
            SCOPED_TRACE(step.what);
            const int canvasBefore = canvasPaints.paints;
            const int controlBefore = controlPaints.paints;
            notes = FixedNoteSource(step.notes, step.sustain);
            port->refresh();
            settle();
            EXPECT_GT(canvasPaints.paints, canvasBefore);
            EXPECT_EQ(controlPaints.paints, controlBefore);
            EXPECT_TRUE(showsTheWholeStrip());
        }

        port->setStripMode(false);
        port->widget()->update();
        settle();
        const int controlBefore = controlPaints.paints;
        notes = FixedNoteSource({ 62, 65, 69 });
        port->refresh();
        settle();
        EXPECT_GT(controlPaints.paints, controlBefore) << "the standard layout redraws the chord panel";
    }

    // In the standard layout a chord asks the window to redraw only what it
    // changed, and the window then shows, to the pixel, what a whole redraw
    // of the same chord shows, also after another window covered it and
    // went away.
    TEST(CanvasPort, AChordInTheStandardLayoutRedrawsItsPartsToTheWholePicture)
    {
        testing::application();
        LiveCanvas live;
        const QRegion whole(0, 0, 920, 438);
        ASSERT_EQ(live.painted.last, whole);

        live.play({ 48, 55 });
        EXPECT_TRUE(live.showsTheWholePicture());

        const Chord steps[] = {
            { "a chord", { 60, 64, 67 }, false },
            { "the pedal", { 60, 64, 67 }, true },
            { "a seventh", { 60, 64, 67, 70 }, true },
            { "both ends of the keyboard", { 21, 22, 23, 108 }, false },
            { "a wide voicing", { 30, 54, 70, 73, 78, 85 }, false },
            { "a cluster", { 59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 69, 70 }, true },
            { "silence", {}, false },
        };
        for (const Chord& step : steps) {
            SCOPED_TRACE(step.what);
            live.play(step.notes, step.sustain);
            EXPECT_FALSE(live.painted.last.isEmpty());
            EXPECT_NE(live.painted.last, whole) << "less than the whole canvas is redrawn";
            EXPECT_TRUE(live.showsTheWholePicture());
        }

        // Another window over this one and gone again: Qt shows its surface
        // where it was, and the last chord is back on top of it.
        live.play({ 62, 65, 69, 72 }, true);
        QWidget cover(nullptr, Qt::ToolTip);
        cover.setGeometry(QRect(live.window.mapToGlobal(QPoint(100, 40)), QSize(600, 300)));
        cover.show();
        runFor(200);
        cover.hide();
        runFor(200);
        EXPECT_TRUE(live.showsTheWholePicture()) << "after a window covered it";
    }

    // The canvas follows the window through what a player does with it
    // between chords: a new size, a control shown over the canvas and hidden
    // again (an opaque one, one that draws nothing), the strip and back.
    // After each the window shows, to the pixel, what a whole redraw of the
    // chord shows.
    // A flood of chords is painted at most once a frame interval, the last
    // paint showing the last chord whole; a lone chord is painted at once.
    TEST(CanvasPort, AFloodOfChordsIsPaintedOnceAFrameAndEndsOnTheLastChord)
    {
        testing::application();
        LiveCanvas live;
        runFor(20);
        const int before = live.painted.paints;
        QElapsedTimer flood;
        flood.start();
        int chords = 0;
        while (flood.elapsed() < 50) {
            const int root = 48 + chords % 24;
            live.notes = FixedNoteSource({ root, root + 4, root + 7 }, chords % 3 == 0);
            live.port->refresh();
            QCoreApplication::processEvents();
            ++chords;
        }
        live.settle();
        const int paints = live.painted.paints - before;
        EXPECT_LE(paints, static_cast<int>(flood.elapsed()) / CanvasView::kFrameIntervalMs + 2)
            << chords << " chords";
        EXPECT_TRUE(live.showsTheWholePicture()) << "the last chord of the flood";

        runFor(20);
        const int quiet = live.painted.paints;
        live.notes = FixedNoteSource({ 62, 65, 69 });
        live.port->refresh();
        QCoreApplication::processEvents();
        EXPECT_EQ(live.painted.paints, quiet + 1) << "a lone chord waits for nothing";
        EXPECT_TRUE(live.showsTheWholePicture()) << "the lone chord";
    }

    TEST(CanvasPort, TheWindowShowsEveryChordAfterResizingCoveringAndTheStrip)
    {
        testing::application();
        LiveCanvas live;
        live.play({ 60, 64, 67 });
        EXPECT_TRUE(live.showsTheWholePicture()) << "at the start";

        live.window.resize(1100, 520);
        live.port->widget()->setGeometry(0, 0, 1100, 520);
        runFor(200);
        EXPECT_TRUE(live.showsTheWholePicture()) << "at the new size, before a chord";
        live.play({ 57, 60, 64, 67 });
        EXPECT_TRUE(live.showsTheWholePicture()) << "in a larger window";
        live.play({ 21, 108 }, true);
        EXPECT_TRUE(live.showsTheWholePicture()) << "the next chord in it";

        QWidget control(&live.window);
        control.setAutoFillBackground(true);
        // Over the chord panel, the chips and the texts beside it.
        const QRect over(100, 20, 900, 280);
        control.setGeometry(over);
        control.show();
        runFor(100);
        live.play({ 62, 65, 69 });
        const QImage grabbed
            = live.window.screen()->grabWindow(live.window.winId(), 0, 0, 1100, 520).toImage();
        EXPECT_TRUE(grabbed.copy(over).convertToFormat(QImage::Format_RGB32) == [&] {
            QImage plain(over.size(), QImage::Format_RGB32);
            plain.fill(control.palette().color(QPalette::Window));
            return plain;
        }()) << "the control stays over the canvas";
        control.hide();
        runFor(100);
        live.play({ 55, 59, 62, 65 });
        EXPECT_TRUE(live.showsTheWholePicture()) << "once the control is gone";
        // One that draws nothing of its own: the chords show through it.
        QWidget clear(&live.window);
        clear.setGeometry(over);
        clear.show();
        runFor(100);
        live.play({ 57, 60, 64, 67, 71 });
        EXPECT_TRUE(live.showsTheWholePicture()) << "under a control that draws nothing";
        live.play({ 30, 54, 70, 73, 78, 85 }, true);
        EXPECT_TRUE(live.showsTheWholePicture()) << "the next chord under it";
        clear.hide();

        live.port->setStripMode(true);
        live.play({ 48, 52, 55 });
        live.port->setStripMode(false);
        live.port->widget()->update();
        live.settle();
        live.play({ 50, 53, 57, 60 }, true);
        EXPECT_TRUE(live.showsTheWholePicture()) << "back from the strip";
        live.play({});
        EXPECT_TRUE(live.showsTheWholePicture()) << "silence";
    }

} // namespace
} // namespace orvane
