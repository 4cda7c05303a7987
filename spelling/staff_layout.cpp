#include "spelling/staff_layout.h"

#include "engine/pitch.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>

namespace orvane {

namespace {

    // Letter index of each pitch class when written with sharps or with flats.
    constexpr std::array<int, 12> sharpLetters { 0, 0, 1, 1, 2, 3, 3, 4, 4, 5, 5, 6 };
    constexpr std::array<int, 12> flatLetters { 0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6 };

    constexpr int trebleReference = 64; // E4, the treble staff's bottom line
    constexpr int bassReference = 43; // G2, the bass staff's bottom line
    constexpr int trebleBottomIndex = 30;
    constexpr int bassBottomIndex = 18;

    int letterOf(const std::array<int, 12>& table, long long midi)
    {
        return table[static_cast<std::size_t>(((midi % 12) + 12) % 12)];
    }

    // 7 x octave + plain letter, the octave taken downwards for negative notes.
    long long cleanIndex(int midi, const std::array<int, 12>& table)
    {
        const long long note = midi;
        const long long octave = note >= 0 ? note / 12 : -((-note + 11) / 12);
        return 7 * octave + letterOf(table, note);
    }

} // namespace

StaffLayout staffMetricsForRect(double x, double y, double w, double h)
{
    const double s = std::min(w / StaffDesign::canvasWidth, h / StaffDesign::canvasHeight);
    StaffLayout layout;
    layout.unitScale = s;
    layout.gap = StaffDesign::gap * s;
    layout.width = StaffDesign::canvasWidth * s;
    layout.height = StaffDesign::canvasHeight * s;
    layout.x0 = x + (w - layout.width) / 2;
    layout.y0 = y + (h - layout.height) / 2;
    layout.trebleTop = layout.y0 + StaffDesign::trebleTop * s;
    layout.bassTop = layout.y0 + StaffDesign::bassTop * s;
    layout.noteX = layout.x0 + StaffDesign::noteX * s;
    layout.secondX = layout.x0 + StaffDesign::secondX * s;
    return layout;
}

double staffYForMidiClean(int midi, bool treble, double top, double gap, bool flats)
{
    const auto& table = flats ? flatLetters : sharpLetters;
    const long long steps
        = cleanIndex(midi, table) - cleanIndex(treble ? trebleReference : bassReference, table);
    return top + 4 * gap - static_cast<double>(steps) * gap / 2;
}

int DiatonicIndexForSpelling(int midi, std::string_view spelling)
{
    // Wide arithmetic: the octave neighbours of extreme notes must not overflow.
    const long long note = midi;
    const long long octave = note / 12;
    if (spelling.empty())
        return static_cast<int>(7 * (octave - 1) + letterOf(sharpLetters, note));
    const long long letter = LetterIndexForName(spelling);
    const long long written = NaturalPitchForLetter(static_cast<int>(letter)) + AccidentalCount(spelling);
    // The written pitch may cross into the neighbouring octave (B#, Cb).
    for (long long shift = -1; shift <= 1; ++shift) {
        if (12 * (octave + shift) + written == note)
            return static_cast<int>(7 * (octave + shift - 1) + letter);
    }
    const auto& table = spelling.find('b') != std::string_view::npos ? flatLetters : sharpLetters;
    return static_cast<int>(7 * (octave - 1) + letterOf(table, note));
}

std::optional<int> LedgerLineCount(int diatonicIndex, bool treble)
{
    const long long index = diatonicIndex;
    const long long below = treble ? 28 : 16;
    const long long above = treble ? 40 : 28;
    long long distance = 0;
    if (index <= below)
        distance = below + 2 - index;
    else if (index >= above)
        distance = index - (above - 2);
    else
        return std::nullopt;
    return static_cast<int>(distance / 2);
}

StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord)
{
    StaffPlacement placement;
    const double gap = metrics.gap;
    const auto context = detail::KeyContext::named(keyName);
    const int signature = context.key ? context.key->signature() : 0;

    const std::vector<KeySignatureMark> marks = keySignatureMarksForKey(keyName);
    placement.keySignature.reserve(marks.size());
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const double x = metrics.x0 + StaffDesign::keySignatureX * metrics.unitScale
            + static_cast<double>(i) * StaffDesign::keySignatureStep * gap;
        placement.keySignature.push_back({ marks[i].type,
            { x, staffYForMidiClean(marks[i].treble, true, metrics.trebleTop, gap, signature < 0) },
            { x, staffYForMidiClean(marks[i].bass, false, metrics.bassTop, gap, signature < 0) } });
    }

    // Only sounding notes (0-127) are written; anything else has no place
    // on the staff.
    std::vector<int> sounding;
    sounding.reserve(notes.size());
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(sounding),
        [](int midi) { return midi >= 0 && midi <= 127; });
    std::sort(sounding.begin(), sounding.end());
    placement.notes.reserve(sounding.size());
    detail::ChordSpeller speller(chord, context);
    for (const int midi : sounding) {
        PlacedNote note;
        note.midi = midi;
        note.spelling = speller.sounding(midi);
        // Middle C and above go on the treble staff.
        note.treble = midi >= 60;
        const double bottom = (note.treble ? metrics.trebleTop : metrics.bassTop) + 4 * gap;
        note.step = DiatonicIndexForSpelling(midi, note.spelling)
            - (note.treble ? trebleBottomIndex : bassBottomIndex);
        note.y = bottom - note.step * gap / 2;
        placement.notes.push_back(std::move(note));
    }
    std::stable_sort(
        placement.notes.begin(), placement.notes.end(), [](const PlacedNote& a, const PlacedNote& b) {
            if (a.treble != b.treble)
                return a.treble;
            return a.step < b.step;
        });

    int run = 0;
    const PlacedNote* previous = nullptr;
    const double accidentalBaseX
        = std::min(metrics.noteX, metrics.secondX) - StaffDesign::accidentalOffset * gap;
    for (PlacedNote& note : placement.notes) {
        // Each step of a run of seconds swaps columns; a unison or a wider
        // interval starts again in the note column.
        const bool second
            = previous && previous->treble == note.treble && std::abs(note.step - previous->step) == 1;
        run = second ? run + 1 : 0;
        note.x = run % 2 == 1 ? metrics.secondX : metrics.noteX;

        if (const auto type = accidentalTypeForSpelling(note.spelling, context.key)) {
            int column = 0;
            for (const PlacedAccidental& placed : placement.accidentals) {
                if (placed.treble == note.treble
                    && std::abs(placed.centre.y - note.y) < StaffDesign::accidentalReach * gap)
                    column = std::max(column, placed.column + 1);
            }
            column = std::min(column, 2);
            placement.accidentals.push_back({ *type, column, note.treble,
                { accidentalBaseX - StaffDesign::accidentalColumn * gap * column, note.y } });
        }

        const double bottom = (note.treble ? metrics.trebleTop : metrics.bassTop) + 4 * gap;
        if (note.step <= -2) {
            for (int k = -2; k >= note.step; k -= 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        } else if (note.step >= 10) {
            for (int k = 10; k <= note.step; k += 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        }
        previous = &note;
    }
    return placement;
}

} // namespace orvane
