// Painting the whole canvas for a six-note chord with accidentals, as one
// redraw does, into an ARGB32 image: the standard layout and the strip; and
// the same views redrawn for a different chord, key and pedal every time, as
// under a flood of notes, whole or part by part as the live view's paints
// draw them.

#include "display/canvas_view.h"
#include "display/strip_geometry.h"
#include "presentation/chord_presentation.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QRegion>

#include <benchmark/benchmark.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace {

// F#7(b9) over F#, spelled in Bb, with the pedal down.
const orvane::ChordPresentation sixNoteChord = orvane::makeChordPresentation(
    { { 42, 58, 61, 64, 68, 73 }, true, "Bb", orvane::Language::English, {} });

void makeStrip(orvane::CanvasView& canvas, int width, int height)
{
    const auto values = orvane::stripCanvasValuesFor(orvane::stripModulesForSize(width, height, 360, 760));
    canvas.setStripMode(true);
    canvas.setStripValues(values);
}

// Chords of three to six notes across the keyboard, in keys with up to six
// sharps or flats, the pedal now up, now down.
std::vector<orvane::ChordPresentation> changingChords()
{
    const char* keys[] = { "C", "Bb", "F#", "Eb", "A", "Db", "E", "Gb" };
    std::vector<orvane::ChordPresentation> chords;
    for (int i = 0; i < 64; ++i) {
        std::set<int> notes;
        const int bass = 28 + (i * 7) % 30;
        const int size = 3 + i % 4;
        for (int k = 0; k < size; ++k)
            notes.insert(bass + 12 * (k % 2) + ((i + k) * 5) % 24 + 7 * k);
        chords.push_back(orvane::makeChordPresentation(
            { notes, i % 3 == 0, std::string(keys[i % 8]), orvane::Language::English, {} }));
    }
    return chords;
}

void paintChanging(benchmark::State& state, bool strip)
{
    const int width = strip ? 1440 : 920;
    const int height = strip ? 100 : 438;
    const std::vector<orvane::ChordPresentation> chords = changingChords();
    orvane::CanvasView canvas;
    if (strip)
        makeStrip(canvas, width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::size_t next = 0;
    for (auto _ : state) {
        canvas.setPresentation(&chords[next++ % chords.size()]);
        QPainter painter(&image);
        canvas.drawRect(painter, width, height);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// A view redrawn, for each new chord of chords, only where it may differ
// from the one before, part by part: what the live view's paints draw.
void paintChangedParts(
    benchmark::State& state, const std::vector<orvane::ChordPresentation>& chords, bool strip)
{
    const int width = strip ? 1440 : 920;
    const int height = strip ? 100 : 438;
    orvane::CanvasView canvas;
    if (strip)
        makeStrip(canvas, width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    std::size_t next = 0;
    for (auto _ : state) {
        const orvane::ChordPresentation& before = chords[next % chords.size()];
        const orvane::ChordPresentation& after = chords[++next % chords.size()];
        const QRegion area = canvas.chordChangeArea(before, after, width, height, 1.0);
        canvas.setPresentation(&after);
        QPainter painter(&image);
        painter.setClipRegion(area);
        canvas.drawRegion(painter, area, width, height);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The chords of a dense passage in one key, one for every ten note events
// (on and off in turn, each off releasing the note started four events
// before), as the latency bench's flood plays them.
std::vector<orvane::ChordPresentation> passageChords()
{
    std::vector<orvane::ChordPresentation> chords;
    std::set<int> sounding;
    const auto pitch = [](long k) { return 36 + int((k * 7) % 48); };
    for (long event = 0; chords.size() < 96; ++event) {
        const long step = event / 2;
        if (event % 2 == 0)
            sounding.insert(pitch(step));
        else
            sounding.erase(pitch(step - 3));
        if (event % 10 == 9)
            chords.push_back(orvane::makeChordPresentation(
                { sounding, false, std::nullopt, orvane::Language::English, {} }));
    }
    return chords;
}

void BM_PaintStandardLayoutChangedParts(benchmark::State& state)
{
    paintChangedParts(state, changingChords(), false);
}
void BM_PaintStandardLayoutPassageParts(benchmark::State& state)
{
    paintChangedParts(state, passageChords(), false);
}
void BM_PaintStripChangedParts(benchmark::State& state) { paintChangedParts(state, changingChords(), true); }
void BM_PaintStripPassageParts(benchmark::State& state) { paintChangedParts(state, passageChords(), true); }

void paintCanvas(benchmark::State& state, bool strip)
{
    const int width = strip ? 1440 : 920;
    const int height = strip ? 100 : 438;
    orvane::CanvasView canvas;
    canvas.setPresentation(&sixNoteChord);
    if (strip)
        makeStrip(canvas, width, height);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        canvas.drawRect(painter, width, height);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

// The parts of the standard layout on their own, to see where a redraw's time goes.
template <typename Draw> void paintPart(benchmark::State& state, Draw draw)
{
    orvane::CanvasView canvas;
    canvas.setPresentation(&sixNoteChord);
    QImage image(920, 438, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        QPainter painter(&image);
        painter.setRenderHints(
            QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        draw(painter, canvas);
        painter.end();
        benchmark::DoNotOptimize(image.constBits());
    }
}

void BM_PaintStaff(benchmark::State& state)
{
    paintPart(state, [](QPainter& painter, const orvane::CanvasView& canvas) {
        canvas.staff(painter, QRectF(120, 98, 268, 166));
    });
}

void BM_PaintPiano(benchmark::State& state)
{
    paintPart(state, [](QPainter& painter, const orvane::CanvasView& canvas) {
        canvas.piano(painter, QRectF(0, 344, 920, 92));
    });
}

void BM_PaintInformationLines(benchmark::State& state)
{
    paintPart(state, [](QPainter& painter, const orvane::CanvasView& canvas) {
        canvas.noteStrip(painter, QRectF(92, 52, 294, 30));
        canvas.intervalLine(painter, QRectF(466, 132, 398, 28));
        canvas.alternateLine(painter, QRectF(466, 184, 398, 46));
    });
}

BENCHMARK(BM_PaintStaff)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintPiano)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintInformationLines)->Unit(benchmark::kMillisecond);

void BM_PaintStandardLayout(benchmark::State& state) { paintCanvas(state, false); }
void BM_PaintStrip(benchmark::State& state) { paintCanvas(state, true); }

BENCHMARK(BM_PaintStandardLayout)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStrip)->Unit(benchmark::kMillisecond);

void BM_PaintStandardLayoutChanging(benchmark::State& state) { paintChanging(state, false); }
void BM_PaintStripChanging(benchmark::State& state) { paintChanging(state, true); }

BENCHMARK(BM_PaintStandardLayoutChanging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStripChanging)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStandardLayoutChangedParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStandardLayoutPassageParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStripChangedParts)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PaintStripPassageParts)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
