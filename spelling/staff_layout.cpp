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

WrittenStaff writeStaff(std::span<const int> notes, std::string_view keyName, const ChordResult* chord,
    const std::array<std::string, 12>* spellings)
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
        const std::string* given
            = spellings ? &(*spellings)[static_cast<std::size_t>(PitchClassOf(midi))] : nullptr;
        note.spelling
            = given && !given->empty() ? *given : detail::spellSounding(PitchClassOf(midi), context, chord);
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

    // Head columns: each step of a run of seconds swaps columns; a unison
    // or a wider interval starts again in the note column.
    int run = 0;
    const WrittenNote* previous = nullptr;
    bool unison[2] = { false, false }; // treble, bass
    for (WrittenNote& note : staff.notes) {
        const bool sameStaff = previous && previous->treble == note.treble;
        const bool second = sameStaff && std::abs(note.step - previous->step) == 1;
        if (sameStaff && note.step == previous->step)
            unison[note.treble ? 0 : 1] = true;
        run = second ? run + 1 : 0;
        note.secondColumn = run % 2 == 1;
        previous = &note;
    }
    // Two heads on one line or space would be drawn as one: such a staff
    // gives each head the nearest column clear of a head a step or less
    // away, columns a head's width apart.
    constexpr double headWidth = StaffDesign::noteHeadAspect * StaffDesign::noteHeadHeight; // gaps
    constexpr double secondOffset = (StaffDesign::noteX - StaffDesign::secondX) / StaffDesign::gap;
    const double columnStep = std::max(secondOffset, 1.05 * headWidth);
    double widestHeadOffset[2] = { secondOffset, secondOffset };
    for (const bool treble : { true, false }) {
        if (!unison[treble ? 0 : 1])
            continue;
        std::vector<std::pair<int, int>> taken; // step, column
        for (WrittenNote& note : staff.notes) {
            if (note.treble != treble)
                continue;
            int column = 0;
            while (std::any_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& other) {
                return other.second == column && std::abs(other.first - note.step) <= 1;
            }))
                ++column;
            taken.emplace_back(note.step, column);
            note.headOffset = columnStep * column;
            widestHeadOffset[treble ? 0 : 1] = std::max(widestHeadOffset[treble ? 0 : 1], *note.headOffset);
        }
    }

    // Notes that share a line or space each show their own alteration,
    // natural included, whatever the key signature says: C# beside C in D
    // major reads as sharp and natural.
    const auto sharesPosition = [&](const WrittenNote& note) {
        return std::any_of(staff.notes.begin(), staff.notes.end(), [&](const WrittenNote& other) {
            return &other != &note && other.treble == note.treble && other.step == note.step
                && other.spelling != note.spelling;
        });
    };
    // Accidentals, first come first placed: each sign one column left of
    // every sign already within reach on its staff.
    for (std::size_t i = 0; i < staff.notes.size(); ++i) {
        WrittenNote& note = staff.notes[i];
        note.accidental = sharesPosition(note) ? AccidentalTypeForCount(AccidentalCount(note.spelling))
                                               : accidentalTypeForSpelling(note.spelling, context.key);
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
    }

    // Where those signs would touch, the staff is placed again outermost
    // first; its columns stand as close as their widest signs allow. The
    // signs also keep clear of heads pushed further left.
    for (const bool treble : { true, false }) {
        // Sign centres in gaps below the staff's bottom line, one per sign.
        std::vector<PlacedAccidental> signs;
        std::vector<WrittenNote*> owners;
        for (WrittenNote& note : staff.notes) {
            if (note.treble == treble && note.accidental) {
                signs.push_back({ *note.accidental, note.accidentalColumn, treble, { 0, -note.step * 0.5 } });
                owners.push_back(&note);
            }
        }
        std::vector<std::size_t> members(signs.size());
        for (std::size_t i = 0; i < members.size(); ++i)
            members[i] = i;
        const bool engraved = signsTouch(signs, members, 1.0);
        if (engraved)
            engraveColumns(signs, members, 1.0);
        const double baseExtra = widestHeadOffset[treble ? 0 : 1] - secondOffset;
        if (!engraved && baseExtra <= 0)
            continue;
        std::vector<double> columnOffset { 0 };
        if (engraved) {
            std::vector<double> halfWidths;
            for (const PlacedAccidental& sign : signs) {
                const auto column = static_cast<std::size_t>(sign.column);
                if (halfWidths.size() <= column)
                    halfWidths.resize(column + 1, 0);
                halfWidths[column] = std::max(halfWidths[column], accidentalGlyph(sign.type).halfWidth);
            }
            for (std::size_t column = 1; column < halfWidths.size(); ++column) {
                const double spacing = std::min(StaffDesign::accidentalColumn,
                    halfWidths[column - 1] + halfWidths[column] + StaffDesign::columnClearance);
                columnOffset.push_back(columnOffset.back() + spacing);
            }
        }
        for (std::size_t i = 0; i < signs.size(); ++i) {
            WrittenNote& owner = *owners[i];
            owner.accidentalColumn = signs[i].column;
            const auto column = static_cast<std::size_t>(signs[i].column);
            owner.accidentalOffset = baseExtra
                + (engraved ? columnOffset[column] : StaffDesign::accidentalColumn * signs[i].column);
        }
    }

    // Signs that would reach the key signature (or the clefs) move the notes
    // right, as far as the staff lines reach; where the lines end first, the
    // signs close up on the heads. Worked in design units.
    constexpr double gap = StaffDesign::gap;
    constexpr double firstSignX = StaffDesign::secondX - StaffDesign::accidentalOffset * gap;
    double leftmostInk = std::numeric_limits<double>::infinity();
    double rightmostHead = -std::numeric_limits<double>::infinity();
    for (const WrittenNote& note : staff.notes) {
        const double headX = note.headOffset
            ? StaffDesign::noteX - *note.headOffset * gap
            : (note.secondColumn ? StaffDesign::secondX : StaffDesign::noteX);
        rightmostHead = std::max(rightmostHead, headX + headWidth * gap / 2);
        if (!note.accidental)
            continue;
        const double offset = note.accidentalOffset ? *note.accidentalOffset
                                                    : StaffDesign::accidentalColumn * note.accidentalColumn;
        leftmostInk = std::min(
            leftmostInk, firstSignX - offset * gap - accidentalGlyph(*note.accidental).halfWidth * gap);
    }
    double limit = StaffDesign::clefRight;
    for (std::size_t i = 0; i < staff.keySignature.size(); ++i) {
        const double x
            = StaffDesign::keySignatureX + static_cast<double>(i) * StaffDesign::keySignatureStep * gap;
        limit = std::max(limit, x + accidentalGlyph(staff.keySignature[i].type).halfWidth * gap);
    }
    limit += StaffDesign::signClearance * gap;
    if (leftmostInk < limit) {
        const double room = StaffDesign::linesRight - StaffDesign::signClearance * gap - rightmostHead;
        const double shift = std::clamp(limit - leftmostInk, 0.0, std::max(room, 0.0));
        const double closer = std::clamp(limit - leftmostInk - shift, 0.0, StaffDesign::signsCloser * gap);
        staff.shift = shift / gap;
        if (closer > 0) {
            for (WrittenNote& note : staff.notes) {
                if (note.accidental)
                    note.accidentalOffset
                        = (note.accidentalOffset ? *note.accidentalOffset
                                                 : StaffDesign::accidentalColumn * note.accidentalColumn)
                        - closer / gap;
            }
        }
    }
    return staff;
}

StaffPlacement placeStaff(const StaffLayout& metrics, const WrittenStaff& staff, const StaffBounds& bounds)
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
    const double shift = staff.shift * gap;
    placement.notes.reserve(staff.notes.size());
    for (const WrittenNote& written : staff.notes) {
        PlacedNote note;
        note.midi = written.midi;
        note.treble = written.treble;
        note.step = written.step;
        note.spelling = written.spelling;
        note.x = written.headOffset ? metrics.noteX - *written.headOffset * gap
                                    : (written.secondColumn ? metrics.secondX : metrics.noteX);
        if (staff.shift != 0)
            note.x += shift;
        if (written.accidental) {
            double x = written.accidentalOffset
                ? accidentalBaseX - *written.accidentalOffset * gap
                : accidentalBaseX - StaffDesign::accidentalColumn * gap * written.accidentalColumn;
            if (staff.shift != 0)
                x += shift;
            placement.accidentals.push_back(
                { *written.accidental, written.accidentalColumn, note.treble, { x, 0 } });
        }
        placement.notes.push_back(std::move(note));
    }

    // The whole staff moves under an ottava, so octave doublings keep their
    // own positions. The top of the band holds only where the staff's ink
    // reaches left of its end (the chips above end where they end).
    const double headWidth = StaffDesign::noteHeadAspect * StaffDesign::noteHeadHeight * gap;
    const auto reachesLeftOf = [&](bool treble, double x) {
        for (const PlacedNote& note : placement.notes) {
            if (note.treble == treble && note.x - headWidth / 2 - StaffDesign::ledgerHalfWidth * gap < x)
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

    auto nextAccidental = placement.accidentals.begin();
    for (std::size_t i = 0; i < placement.notes.size(); ++i) {
        PlacedNote& note = placement.notes[i];
        note.step += note.treble ? -7 * trebleOctaves : 7 * bassOctaves;
        const double bottom = staffBottom(metrics, note.treble);
        note.y = bottom - note.step * gap / 2;
        if (staff.notes[i].accidental)
            (nextAccidental++)->centre.y = note.y;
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
        const double clearance = StaffDesign::ottavaClearance * gap;
        line.y = treble ? std::max(outer - clearance, bounds.top + clearance)
                        : std::min(outer + clearance, bounds.bottom - clearance);
        placement.ottavas.push_back(line);
    }
    return placement;
}

StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord, const StaffBounds& bounds)
{
    return placeStaff(metrics, writeStaff(notes, keyName, chord), bounds);
}

} // namespace orvane
