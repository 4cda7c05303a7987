#include "spelling/staff_layout.h"

#include "engine/pitch.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <utility>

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

AccidentalGlyph accidentalGlyph(AccidentalType type)
{
    // Image heights and offsets in gaps, with the ink's extent inside each
    // image box as a fraction of its height, from the bundled artwork.
    struct Artwork {
        double height;
        double offset;
        double width; // image units
        double imageHeight;
        double inkTop;
        double inkBottom;
    };
    const auto glyph = [](const Artwork& art, double extraHalfWidth) {
        AccidentalGlyph result;
        result.height = art.height;
        result.offset = art.offset;
        result.aspect = art.width / art.imageHeight;
        const double top = art.offset - art.height / 2;
        result.inkTop = top + art.inkTop / art.imageHeight * art.height;
        result.inkBottom = top + art.inkBottom / art.imageHeight * art.height;
        result.halfWidth = result.aspect * art.height / 2 + extraHalfWidth;
        return result;
    };
    constexpr Artwork flat { 2.28, -0.08, 21.1, 92.16, 0.91, 67.91 };
    switch (type) {
    case AccidentalType::DoubleFlat:
        return glyph(flat, 0.26);
    case AccidentalType::Flat:
        return glyph(flat, 0);
    case AccidentalType::Natural:
        return glyph({ 1.71, 0, 18.8, 71.9, 0.6, 71.3 }, 0);
    case AccidentalType::DoubleSharp:
        return glyph({ 0.93, 0, 27.2, 27.4, 0.6, 26.8 }, 0);
    case AccidentalType::Sharp:
        break;
    }
    return glyph({ 1.9, 0, 23.7, 76.8, 0.6, 76.2 }, 0);
}

std::string OttavaLine::label() const
{
    if (treble)
        return octaves >= 2 ? "15ma" : "8va";
    return octaves >= 2 ? "15mb" : "8vb";
}

namespace {

    double staffBottom(const StaffLayout& metrics, bool treble)
    {
        return (treble ? metrics.trebleTop : metrics.bassTop) + 4 * metrics.gap;
    }

    double noteY(const StaffLayout& metrics, bool treble, int step)
    {
        return staffBottom(metrics, treble) - step * metrics.gap / 2;
    }

    // Steps beyond which a note needs more ledger lines than a staff allows:
    // the fourth line above the treble staff is step 16, below the bass -8.
    constexpr int highestTrebleStep = 10 + 2 * (StaffDesign::maxLedgerLines - 1) + 1;
    constexpr int lowestBassStep = -2 * StaffDesign::maxLedgerLines - 1;

    // Octaves a staff's notes are written closer: the fewest that bring the
    // outermost note within the ledger-line limit and the bounds.
    int ottavaOctaves(const StaffLayout& metrics, bool treble, int outermostStep, const StaffBounds& bounds)
    {
        const double headHalf = StaffDesign::noteHeadHeight * metrics.gap / 2;
        for (int octaves = 0; octaves < StaffDesign::maxOttavaOctaves; ++octaves) {
            const int step = outermostStep + (treble ? -7 : 7) * octaves;
            const double y = noteY(metrics, treble, step);
            // A staff under an ottava also needs room for its label.
            const double room = octaves > 0 ? 2 * StaffDesign::ottavaClearance * metrics.gap : 0;
            const bool fits = treble ? step <= highestTrebleStep && y - headHalf - room >= bounds.top
                                     : step >= lowestBassStep && y + headHalf + room <= bounds.bottom;
            if (fits)
                return octaves;
        }
        return StaffDesign::maxOttavaOctaves;
    }

    struct Ink {
        double top;
        double bottom;
    };

    Ink inkOf(const PlacedAccidental& accidental, double gap)
    {
        const AccidentalGlyph glyph = accidentalGlyph(accidental.type);
        return { accidental.centre.y + glyph.inkTop * gap, accidental.centre.y + glyph.inkBottom * gap };
    }

    bool touches(const Ink& a, const Ink& b) { return a.top < b.bottom && b.top < a.bottom; }

    // True when two signs of one staff share a column with touching ink.
    bool signsTouch(
        const std::vector<PlacedAccidental>& accidentals, const std::vector<std::size_t>& members, double gap)
    {
        for (std::size_t i = 0; i < members.size(); ++i) {
            for (std::size_t j = i + 1; j < members.size(); ++j) {
                const PlacedAccidental& a = accidentals[members[i]];
                const PlacedAccidental& b = accidentals[members[j]];
                if (a.column == b.column && touches(inkOf(a, gap), inkOf(b, gap)))
                    return true;
            }
        }
        return false;
    }

    // Places one staff's signs as engravers do: the highest, then the
    // lowest, then the next highest and so on, each in the nearest column
    // where its ink touches no sign already placed.
    void engraveColumns(
        std::vector<PlacedAccidental>& accidentals, std::vector<std::size_t> members, double gap)
    {
        std::stable_sort(members.begin(), members.end(),
            [&](std::size_t a, std::size_t b) { return accidentals[a].centre.y < accidentals[b].centre.y; });
        std::vector<std::size_t> order;
        order.reserve(members.size());
        for (std::size_t top = 0, bottom = members.size(); top < bottom;) {
            order.push_back(members[top++]);
            if (top < bottom)
                order.push_back(members[--bottom]);
        }
        std::vector<std::size_t> placed;
        for (const std::size_t index : order) {
            PlacedAccidental& sign = accidentals[index];
            const Ink ink = inkOf(sign, gap);
            for (int column = 0;; ++column) {
                const bool free = std::none_of(placed.begin(), placed.end(), [&](std::size_t other) {
                    return accidentals[other].column == column
                        && touches(inkOf(accidentals[other], gap), ink);
                });
                if (free) {
                    sign.column = column;
                    break;
                }
            }
            placed.push_back(index);
        }
    }

} // namespace

StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord, const StaffBounds& bounds)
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
        note.step = DiatonicIndexForSpelling(midi, note.spelling)
            - (note.treble ? trebleBottomIndex : bassBottomIndex);
        placement.notes.push_back(std::move(note));
    }
    std::stable_sort(
        placement.notes.begin(), placement.notes.end(), [](const PlacedNote& a, const PlacedNote& b) {
            if (a.treble != b.treble)
                return a.treble;
            return a.step < b.step;
        });

    for (PlacedNote& note : placement.notes)
        note.y = noteY(metrics, note.treble, note.step);

    // Head columns: each step of a run of seconds swaps columns; a unison
    // or a wider interval starts again in the note column.
    int run = 0;
    const PlacedNote* previous = nullptr;
    bool unisonInTreble = false;
    bool unisonInBass = false;
    for (PlacedNote& note : placement.notes) {
        const bool sameStaff = previous && previous->treble == note.treble;
        const bool second = sameStaff && std::abs(note.step - previous->step) == 1;
        if (sameStaff && note.step == previous->step)
            (note.treble ? unisonInTreble : unisonInBass) = true;
        run = second ? run + 1 : 0;
        note.x = run % 2 == 1 ? metrics.secondX : metrics.noteX;
        previous = &note;
    }
    // Two heads on one line or space would be drawn as one: such a staff
    // gives each head the nearest column clear of a head a step or less
    // away, columns a head's width apart.
    const double headWidth = StaffDesign::noteHeadAspect * StaffDesign::noteHeadHeight * gap;
    const double columnStep = std::max(metrics.noteX - metrics.secondX, 1.05 * headWidth);
    for (const bool treble : { true, false }) {
        if (!(treble ? unisonInTreble : unisonInBass))
            continue;
        std::vector<std::pair<int, int>> taken; // step, column
        for (PlacedNote& note : placement.notes) {
            if (note.treble != treble)
                continue;
            int column = 0;
            while (std::any_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& head) {
                return head.second == column && std::abs(head.first - note.step) <= 1;
            }))
                ++column;
            taken.emplace_back(note.step, column);
            note.x = metrics.noteX - columnStep * column;
        }
    }

    // Notes that share a line or space each show their own alteration,
    // natural included, whatever the key signature says: C# beside C in D
    // major reads as sharp and natural.
    const auto sharesPosition = [&](const PlacedNote& note) {
        return std::any_of(placement.notes.begin(), placement.notes.end(), [&](const PlacedNote& other) {
            return &other != &note && other.treble == note.treble && other.step == note.step
                && other.spelling != note.spelling;
        });
    };
    const auto ownAccidental = [](std::string_view spelling) -> std::optional<AccidentalType> {
        switch (AccidentalCount(spelling)) {
        case -2:
            return AccidentalType::DoubleFlat;
        case -1:
            return AccidentalType::Flat;
        case 0:
            return AccidentalType::Natural;
        case 1:
            return AccidentalType::Sharp;
        case 2:
            return AccidentalType::DoubleSharp;
        default:
            return std::nullopt;
        }
    };

    // Accidentals, first come first placed: each sign one column left of
    // every sign already within reach on its staff.
    std::vector<std::size_t> members[2]; // treble, bass
    for (const PlacedNote& note : placement.notes) {
        if (const auto type = sharesPosition(note) ? ownAccidental(note.spelling)
                                                   : accidentalTypeForSpelling(note.spelling, context.key)) {
            int column = 0;
            for (const PlacedAccidental& placed : placement.accidentals) {
                if (placed.treble == note.treble
                    && std::abs(placed.centre.y - note.y) < StaffDesign::accidentalReach * gap)
                    column = std::max(column, placed.column + 1);
            }
            column = std::min(column, 2);
            members[note.treble ? 0 : 1].push_back(placement.accidentals.size());
            placement.accidentals.push_back({ *type, column, note.treble, { 0, note.y } });
        }
    }
    for (const bool treble : { true, false }) {
        const auto& staffMembers = members[treble ? 0 : 1];
        const bool engraved = signsTouch(placement.accidentals, staffMembers, gap);
        if (engraved)
            engraveColumns(placement.accidentals, staffMembers, gap);

        double leftmostHead = metrics.secondX;
        for (const PlacedNote& note : placement.notes) {
            if (note.treble == treble)
                leftmostHead = std::min(leftmostHead, note.x);
        }
        const double baseX = std::min(metrics.noteX, leftmostHead) - StaffDesign::accidentalOffset * gap;
        // Engraved columns stand as close as their widest signs allow; the
        // usual columns keep their fixed spacing.
        std::vector<double> columnX { baseX };
        if (engraved) {
            std::vector<double> halfWidths;
            for (const std::size_t index : staffMembers) {
                const PlacedAccidental& sign = placement.accidentals[index];
                if (halfWidths.size() <= static_cast<std::size_t>(sign.column))
                    halfWidths.resize(static_cast<std::size_t>(sign.column) + 1, 0);
                double& widest = halfWidths[static_cast<std::size_t>(sign.column)];
                widest = std::max(widest, accidentalGlyph(sign.type).halfWidth);
            }
            for (std::size_t column = 1; column < halfWidths.size(); ++column) {
                const double spacing = std::min(StaffDesign::accidentalColumn,
                    halfWidths[column - 1] + halfWidths[column] + StaffDesign::columnClearance);
                columnX.push_back(columnX.back() - spacing * gap);
            }
        }
        for (const std::size_t index : staffMembers) {
            PlacedAccidental& sign = placement.accidentals[index];
            const auto column = static_cast<std::size_t>(sign.column);
            sign.centre.x
                = engraved ? columnX[column] : baseX - StaffDesign::accidentalColumn * gap * sign.column;
        }
    }

    // Signs that would reach the key signature (or the clefs) move the notes
    // right, as far as the staff lines reach.
    double leftmostInk = std::numeric_limits<double>::infinity();
    for (const PlacedAccidental& accidental : placement.accidentals)
        leftmostInk
            = std::min(leftmostInk, accidental.centre.x - accidentalGlyph(accidental.type).halfWidth * gap);
    double limit = metrics.x0 + StaffDesign::clefRight * metrics.unitScale;
    for (const PlacedKeyMark& mark : placement.keySignature)
        limit = std::max(limit, mark.treble.x + accidentalGlyph(mark.type).halfWidth * gap);
    limit += StaffDesign::signClearance * gap;
    if (leftmostInk < limit && !placement.notes.empty()) {
        double rightmostHead = -std::numeric_limits<double>::infinity();
        for (const PlacedNote& note : placement.notes)
            rightmostHead = std::max(rightmostHead, note.x + headWidth / 2);
        const double room = metrics.x0 + StaffDesign::linesRight * metrics.unitScale
            - StaffDesign::signClearance * gap - rightmostHead;
        const double shift = std::clamp(limit - leftmostInk, 0.0, std::max(room, 0.0));
        // Where the lines end first, the signs close up on the heads.
        const double closer = std::clamp(limit - leftmostInk - shift, 0.0, StaffDesign::signsCloser * gap);
        for (PlacedNote& note : placement.notes)
            note.x += shift;
        for (PlacedAccidental& accidental : placement.accidentals)
            accidental.centre.x += shift + closer;
    }

    // The whole staff moves under an ottava, so octave doublings keep their
    // own positions. The top of the band holds only where the staff's ink
    // reaches left of its end (the chips above end where they end).
    const double headWidthHalf = headWidth / 2;
    const auto reachesLeftOf = [&](bool treble, double x) {
        for (const PlacedNote& note : placement.notes) {
            if (note.treble == treble && note.x - headWidthHalf - StaffDesign::ledgerHalfWidth * gap < x)
                return true;
        }
        for (const PlacedAccidental& accidental : placement.accidentals) {
            if (accidental.treble == treble
                && accidental.centre.x - accidentalGlyph(accidental.type).halfWidth * gap < x)
                return true;
        }
        return false;
    };
    const auto trebleEnd = std::find_if(
        placement.notes.begin(), placement.notes.end(), [](const PlacedNote& note) { return !note.treble; });
    int trebleOctaves = 0;
    int bassOctaves = 0;
    if (trebleEnd != placement.notes.begin()) {
        StaffBounds band = bounds;
        if (!reachesLeftOf(true, bounds.topRight))
            band.top = StaffBounds {}.top;
        trebleOctaves = ottavaOctaves(metrics, true, std::prev(trebleEnd)->step, band);
    }
    if (trebleEnd != placement.notes.end())
        bassOctaves = ottavaOctaves(metrics, false, trebleEnd->step, bounds);
    for (PlacedNote& note : placement.notes) {
        const int steps = note.treble ? -7 * trebleOctaves : 7 * bassOctaves;
        note.step += steps;
        note.y = noteY(metrics, note.treble, note.step);
    }
    for (PlacedAccidental& accidental : placement.accidentals)
        accidental.centre.y += (accidental.treble ? 7 * trebleOctaves : -7 * bassOctaves) * gap / 2;

    for (const PlacedNote& note : placement.notes) {
        const double bottom = staffBottom(metrics, note.treble);
        if (note.step <= -2) {
            for (int k = -2; k >= note.step; k -= 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        } else if (note.step >= 10) {
            for (int k = 10; k <= note.step; k += 2)
                placement.ledgerLines.push_back({ bottom - k * gap / 2, note.x });
        }
    }

    // The ottava line spans the staff's notes and signs, clear of the
    // outermost head and the staff's own lines.
    for (const bool treble : { true, false }) {
        const int octaves = treble ? trebleOctaves : bassOctaves;
        if (octaves == 0)
            continue;
        OttavaLine line;
        line.treble = treble;
        line.octaves = octaves;
        line.left = std::numeric_limits<double>::infinity();
        line.right = -std::numeric_limits<double>::infinity();
        double outer = treble ? metrics.trebleTop : staffBottom(metrics, false);
        for (const PlacedNote& note : placement.notes) {
            if (note.treble != treble)
                continue;
            line.left = std::min(line.left, note.x - headWidth / 2);
            line.right = std::max(line.right, note.x + headWidth / 2);
            const double half = StaffDesign::noteHeadHeight * gap / 2;
            outer = treble ? std::min(outer, note.y - half) : std::max(outer, note.y + half);
        }
        for (const PlacedAccidental& accidental : placement.accidentals) {
            if (accidental.treble == treble)
                line.left = std::min(
                    line.left, accidental.centre.x - accidentalGlyph(accidental.type).halfWidth * gap);
        }
        line.y = treble ? std::max(outer - StaffDesign::ottavaClearance * gap,
                     bounds.top + StaffDesign::ottavaClearance * gap)
                        : std::min(outer + StaffDesign::ottavaClearance * gap,
                            bounds.bottom - StaffDesign::ottavaClearance * gap);
        placement.ottavas.push_back(line);
    }
    return placement;
}

} // namespace orvane
