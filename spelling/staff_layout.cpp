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

WrittenStaff writeStaff(std::span<const int> notes, std::string_view keyName, const ChordResult* chord)
{
    WrittenStaff staff;
    const auto context = detail::KeyContext::named(keyName);
    staff.keySignature = keySignatureMarksForKey(keyName);
    staff.flatSignature = context.key && context.key->signature() < 0;

    // Only sounding notes (0-127) are written; anything else has no place
    // on the staff.
    std::vector<int> sounding;
    sounding.reserve(notes.size());
    std::copy_if(notes.begin(), notes.end(), std::back_inserter(sounding),
        [](int midi) { return midi >= 0 && midi <= 127; });
    std::sort(sounding.begin(), sounding.end());
    staff.notes.reserve(sounding.size());
    for (const int midi : sounding) {
        WrittenNote note;
        note.midi = midi;
        note.spelling = detail::spellSounding(PitchClassOf(midi), context, chord);
        // Middle C and above go on the treble staff.
        note.treble = midi >= 60;
        note.step = DiatonicIndexForSpelling(midi, note.spelling)
            - (note.treble ? trebleBottomIndex : bassBottomIndex);
        staff.notes.push_back(std::move(note));
    }
    std::stable_sort(staff.notes.begin(), staff.notes.end(), [](const WrittenNote& a, const WrittenNote& b) {
        if (a.treble != b.treble)
            return a.treble;
        return a.step < b.step;
    });

    int run = 0;
    const WrittenNote* previous = nullptr;
    for (std::size_t i = 0; i < staff.notes.size(); ++i) {
        WrittenNote& note = staff.notes[i];
        // Each step of a run of seconds swaps columns; a unison or a wider
        // interval starts again in the note column.
        const bool second
            = previous && previous->treble == note.treble && std::abs(note.step - previous->step) == 1;
        run = second ? run + 1 : 0;
        note.secondColumn = run % 2 == 1;

        note.accidental = accidentalTypeForSpelling(note.spelling, context.key);
        if (note.accidental) {
            // Signs of notes within the reach on the same staff stack
            // leftwards, half a gap per step apart.
            int column = 0;
            for (std::size_t j = 0; j < i; ++j) {
                const WrittenNote& placed = staff.notes[j];
                if (placed.accidental && placed.treble == note.treble
                    && std::abs(placed.step - note.step) * 0.5 < StaffDesign::accidentalReach)
                    column = std::max(column, placed.accidentalColumn + 1);
            }
            note.accidentalColumn = std::min(column, 2);
        }

        if (note.step <= -2)
            note.ledgerLines = -note.step / 2;
        else if (note.step >= 10)
            note.ledgerLines = (note.step - 10) / 2 + 1;
        previous = &note;
    }
    return staff;
}

StaffPlacement placeStaff(const StaffLayout& metrics, const WrittenStaff& staff)
{
    StaffPlacement placement;
    const double gap = metrics.gap;
    placement.keySignature.reserve(staff.keySignature.size());
    for (std::size_t i = 0; i < staff.keySignature.size(); ++i) {
        const KeySignatureMark& mark = staff.keySignature[i];
        const double x = metrics.x0 + StaffDesign::keySignatureX * metrics.unitScale
            + static_cast<double>(i) * StaffDesign::keySignatureStep * gap;
        placement.keySignature.push_back({ mark.type,
            { x, staffYForMidiClean(mark.treble, true, metrics.trebleTop, gap, staff.flatSignature) },
            { x, staffYForMidiClean(mark.bass, false, metrics.bassTop, gap, staff.flatSignature) } });
    }

    const double accidentalBaseX
        = std::min(metrics.noteX, metrics.secondX) - StaffDesign::accidentalOffset * gap;
    placement.notes.reserve(staff.notes.size());
    for (const WrittenNote& written : staff.notes) {
        const double bottom = (written.treble ? metrics.trebleTop : metrics.bassTop) + 4 * gap;
        PlacedNote note;
        note.midi = written.midi;
        note.treble = written.treble;
        note.step = written.step;
        note.spelling = written.spelling;
        note.y = bottom - note.step * gap / 2;
        note.x = written.secondColumn ? metrics.secondX : metrics.noteX;
        if (written.accidental) {
            placement.accidentals.push_back({ *written.accidental, written.accidentalColumn, note.treble,
                { accidentalBaseX - StaffDesign::accidentalColumn * gap * written.accidentalColumn,
                    note.y } });
        }
        if (note.step <= -2) {
            for (int k = -2; k >= note.step; k -= 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        } else if (note.step >= 10) {
            for (int k = 10; k <= note.step; k += 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        }
        placement.notes.push_back(std::move(note));
    }
    return placement;
}

StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord)
{
    return placeStaff(metrics, writeStaff(notes, keyName, chord));
}

} // namespace orvane
