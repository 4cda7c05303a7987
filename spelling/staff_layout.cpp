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

int LedgerLinesAtStep(int step)
{
    if (step <= -2)
        return -step / 2;
    return step >= 10 ? (step - 10) / 2 + 1 : 0;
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

    // Sizes in gaps, measured from the note column and the note's line or space.
    constexpr double headWidth = StaffDesign::noteHeadAspect * StaffDesign::noteHeadHeight;
    constexpr double headHalfHeight = StaffDesign::noteHeadHeight / 2;
    constexpr double secondOffset = (StaffDesign::noteX - StaffDesign::secondX) / StaffDesign::gap;
    // Half the height an ottava's label takes, in gaps.
    constexpr double ottavaLabelHalfHeight = 0.75;
    // Gaps between a staff's bottom line and the top line of the staff below.
    constexpr double staffDistance
        = (StaffDesign::bassTop - StaffDesign::trebleTop - 4 * StaffDesign::gap) / StaffDesign::gap;

    // The notes of one staff: the lowest and highest step and the most
    // ledger lines any of them needs; `empty` when the staff has none.
    struct StepRange {
        bool empty = true;
        int low = 0;
        int high = 0;
        int ledgers = 0;
        int totalLedgers = 0;
    };

    StepRange stepRange(std::span<const int> indices, int bottomIndex)
    {
        StepRange range;
        for (const int index : indices) {
            const int step = index - bottomIndex;
            range.low = range.empty ? step : std::min(range.low, step);
            range.high = range.empty ? step : std::max(range.high, step);
            range.ledgers = std::max(range.ledgers, LedgerLinesAtStep(step));
            range.totalLedgers += LedgerLinesAtStep(step);
            range.empty = false;
        }
        return range;
    }

    // The upper staff's lowest head and the lower staff's highest keep at
    // least half a gap of paper between them, so neither staff's notes or
    // ledger lines run among the other's.
    bool stavesClear(const StepRange& upper, const StepRange& lower)
    {
        if (upper.empty || lower.empty)
            return true;
        const double upperReach = -upper.low * 0.5 + headHalfHeight;
        const double lowerReach = (lower.high - 8) * 0.5 + headHalfHeight;
        return upperReach + lowerReach + 0.5 <= staffDistance;
    }

    // Which notes go to which staff, from the bottom: the first `low` on
    // the ottava staff below the bass staff, up to `trebleFrom` on the bass
    // staff, up to `highFrom` on the treble staff, the rest on the ottava
    // staff above it; and how many octaves closer each of the grand staff's
    // two is written at the least.
    struct StaffChoice {
        std::size_t low = 0;
        std::size_t trebleFrom = 0;
        std::size_t highFrom = 0;
        int trebleOctaves = 0;
        int bassOctaves = 0;

        [[nodiscard]] int extras(std::size_t count) const
        {
            return (low > 0 ? 1 : 0) + (highFrom < count ? 1 : 0);
        }
    };

    // The bottom index of each staff's notes as written, from the bottom.
    std::array<int, 4> bottomIndices(const StaffChoice& choice)
    {
        return { bassBottomIndex - 14, bassBottomIndex - 7 * choice.bassOctaves,
            trebleBottomIndex + 7 * choice.trebleOctaves, trebleBottomIndex + 14 };
    }

    // The most and all ledger lines of the choice's staves, or nothing when
    // a note would need more than a staff allows, neighbouring staves would
    // run together, or an ottava mark would stand between two staves.
    std::optional<std::pair<int, int>> ledgersFor(std::span<const int> indices, const StaffChoice& choice)
    {
        const std::size_t count = indices.size();
        if ((choice.low > 0 && choice.bassOctaves > 0)
            || (choice.highFrom < count && choice.trebleOctaves > 0))
            return std::nullopt;
        const std::array<std::size_t, 5> edges { 0, choice.low, choice.trebleFrom, choice.highFrom, count };
        const std::array<int, 4> bottoms = bottomIndices(choice);
        std::array<StepRange, 4> staves;
        int most = 0;
        int all = 0;
        for (std::size_t i = 0; i < 4; ++i) {
            staves[i] = stepRange(indices.subspan(edges[i], edges[i + 1] - edges[i]), bottoms[i]);
            if (staves[i].ledgers > StaffDesign::maxLedgerLines
                || (i > 0 && !stavesClear(staves[i], staves[i - 1])))
                return std::nullopt;
            most = std::max(most, staves[i].ledgers);
            all += staves[i].totalLedgers;
        }
        return std::pair { most, all };
    }

    // Middle C and above go on the treble staff while both staves hold their
    // notes so. Otherwise the notes are split by register where the staves
    // need the fewest ottava staves, then the fewest ottavas, then the
    // fewest ledger lines, then move the fewest notes; where no split holds,
    // the notes are written as usual.
    StaffChoice chooseStaves(std::span<const int> indices, std::size_t usualTrebleFrom)
    {
        const std::size_t count = indices.size();
        const StaffChoice usual { 0, usualTrebleFrom, count, 0, 0 };
        if (ledgersFor(indices, usual))
            return usual;
        // Ottava staves are tried for chords a pair of hands can hold down.
        constexpr std::size_t mostWithExtras = 24;
        const std::size_t extraReach = count <= mostWithExtras ? count : 0;
        std::optional<StaffChoice> best;
        std::array<int, 5> bestCost {};
        const auto consider = [&](const StaffChoice& choice) {
            const auto ledgers = ledgersFor(indices, choice);
            if (!ledgers)
                return;
            const auto moved
                = static_cast<int>(choice.trebleFrom > usualTrebleFrom ? choice.trebleFrom - usualTrebleFrom
                                                                       : usualTrebleFrom - choice.trebleFrom);
            const std::array<int, 5> cost { choice.extras(count), choice.trebleOctaves + choice.bassOctaves,
                ledgers->first, moved, ledgers->second };
            if (!best || cost < bestCost) {
                best = choice;
                bestCost = cost;
            }
        };
        for (std::size_t low = 0; low <= extraReach; ++low) {
            for (std::size_t high = 0; low + high <= extraReach; ++high) {
                for (std::size_t from = low; from <= count - high; ++from) {
                    for (int up = 0; up <= StaffDesign::maxOttavaOctaves; ++up) {
                        for (int down = 0; down <= StaffDesign::maxOttavaOctaves; ++down)
                            consider({ low, from, count - high, up, down });
                    }
                }
            }
        }
        return best.value_or(usual);
    }

    // Staves from the top: the ottava staff above, treble, bass, the ottava staff below.
    int staffRank(const WrittenNote& note)
    {
        return note.extra == 0 ? (note.treble ? 1 : 2) : (note.extra > 0 ? 0 : 3);
    }

    void assignStaves(WrittenStaff& staff)
    {
        std::vector<int> indices;
        std::size_t usualTrebleFrom = 0;
        for (const WrittenNote& note : staff.notes) {
            indices.push_back(DiatonicIndexForSpelling(note.midi, note.spelling));
            usualTrebleFrom += note.midi < 60 ? 1 : 0;
        }
        const StaffChoice choice = chooseStaves(indices, usualTrebleFrom);
        staff.trebleOctaves = choice.trebleOctaves;
        staff.bassOctaves = choice.bassOctaves;
        for (std::size_t i = 0; i < staff.notes.size(); ++i) {
            WrittenNote& note = staff.notes[i];
            note.treble = i >= choice.trebleFrom;
            note.extra = i < choice.low ? -1 : (i >= choice.highFrom ? 1 : 0);
            const int bottom = note.treble ? trebleBottomIndex : bassBottomIndex;
            note.step = indices[i] - bottom - 14 * note.extra;
            note.ledgerLines = LedgerLinesAtStep(note.step);
        }
        std::stable_sort(
            staff.notes.begin(), staff.notes.end(), [](const WrittenNote& a, const WrittenNote& b) {
                if (staffRank(a) != staffRank(b))
                    return staffRank(a) < staffRank(b);
                return a.step < b.step;
            });
    }

    // Head columns, from the top of each staff down: the upper note of a
    // second stands in the note column, right of the lower; a run of
    // seconds alternates downwards. Where two heads share a line or space
    // the staff's heads instead take, from the top, the nearest column clear
    // of every head a step or less away, columns a head's width apart, or,
    // when `roomy`, wide enough for a sign between them.
    void placeHeads(std::vector<WrittenNote>& notes, bool roomy)
    {
        const double columnStep = std::max(secondOffset, 1.05 * headWidth);
        for (int rank = 0; rank < 4; ++rank) {
            std::vector<WrittenNote*> staffNotes;
            for (auto it = notes.rbegin(); it != notes.rend(); ++it) {
                if (staffRank(*it) == rank)
                    staffNotes.push_back(&*it);
            }
            bool unison = false;
            int run = 0;
            for (std::size_t i = 0; i < staffNotes.size(); ++i) {
                staffNotes[i]->headOffset.reset();
                const int apart = i == 0 ? 2 : staffNotes[i - 1]->step - staffNotes[i]->step;
                unison = unison || apart == 0;
                run = apart == 1 ? run + 1 : 0;
                staffNotes[i]->secondColumn = run % 2 == 1;
            }
            if (!unison)
                continue;
            std::vector<std::pair<int, int>> taken; // step, column
            std::vector<double> signWidths; // the widest sign of each column's notes
            for (WrittenNote* note : staffNotes) {
                int column = 0;
                while (std::any_of(taken.begin(), taken.end(), [&](const std::pair<int, int>& other) {
                    return other.second == column && std::abs(other.first - note->step) <= 1;
                }))
                    ++column;
                taken.emplace_back(note->step, column);
                const auto index = static_cast<std::size_t>(column);
                if (signWidths.size() <= index)
                    signWidths.resize(index + 1, 0);
                if (note->accidental)
                    signWidths[index]
                        = std::max(signWidths[index], 2 * accidentalGlyph(*note->accidental).halfWidth);
            }
            // Roomy columns stand far enough apart for each note's sign to
            // stand beside its own head, clear of the heads further left.
            std::vector<double> offsets { 0 };
            for (std::size_t column = 1; column < signWidths.size(); ++column) {
                const double besideSigns = roomy && signWidths[column - 1] > 0
                    ? headWidth + 2 * StaffDesign::signToHead + signWidths[column - 1]
                    : 0;
                offsets.push_back(offsets.back() + std::max(columnStep, besideSigns));
            }
            for (std::size_t i = 0; i < staffNotes.size(); ++i) {
                staffNotes[i]->secondColumn = false;
                staffNotes[i]->headOffset = offsets[static_cast<std::size_t>(taken[i].second)];
            }
        }
    }

    double headCentre(const WrittenNote& note)
    {
        if (note.headOffset)
            return -*note.headOffset;
        return note.secondColumn ? -secondOffset : 0;
    }

    // A box in gaps: x rightwards from the note column, y downwards from
    // the staff's bottom line.
    struct Box {
        double left;
        double right;
        double top;
        double bottom;

        [[nodiscard]] bool overlapsRows(const Box& other) const
        {
            return top < other.bottom && other.top < bottom;
        }
    };

    // Each staff's signs, outermost first, alternating top and bottom: each
    // stands a quarter gap left of its own head, and further left only as
    // far as it must to clear every head and every sign already placed.
    void placeSigns(std::vector<WrittenNote>& notes, int rank)
    {
        constexpr double headClearance = StaffDesign::signToHead;
        constexpr double headRowClearance = 0.1;
        std::vector<Box> heads;
        std::vector<WrittenNote*> withSigns;
        for (WrittenNote& note : notes) {
            if (staffRank(note) != rank)
                continue;
            const double x = headCentre(note);
            const double y = -note.step * 0.5;
            heads.push_back({ x - headWidth / 2, x + headWidth / 2, y - headHalfHeight - headRowClearance,
                y + headHalfHeight + headRowClearance });
            if (note.accidental)
                withSigns.push_back(&note);
        }
        std::vector<WrittenNote*> order;
        for (std::size_t top = withSigns.size(), bottom = 0; bottom < top;) {
            order.push_back(withSigns[--top]);
            if (bottom < top)
                order.push_back(withSigns[bottom++]);
        }
        std::vector<Box> placed;
        for (WrittenNote* note : order) {
            const AccidentalGlyph glyph = accidentalGlyph(*note->accidental);
            const double y = -note->step * 0.5;
            Box sign { 0, headCentre(*note) - headWidth / 2 - headClearance, y + glyph.inkTop,
                y + glyph.inkBottom };
            for (bool moved = true; moved;) {
                moved = false;
                sign.left = sign.right - 2 * glyph.halfWidth;
                const auto clear = [&](const std::vector<Box>& boxes, double clearance) {
                    for (const Box& box : boxes) {
                        if (box.overlapsRows(sign) && sign.right > box.left - clearance
                            && sign.left < box.right + clearance) {
                            sign.right = box.left - clearance;
                            moved = true;
                            return;
                        }
                    }
                };
                clear(heads, headClearance);
                if (!moved)
                    clear(placed, StaffDesign::columnClearance);
            }
            placed.push_back(sign);
            note->accidentalOffset = -(sign.right - glyph.halfWidth);
        }
        // Columns count the distinct places from the heads leftwards.
        std::vector<double> places;
        for (WrittenNote* note : withSigns)
            places.push_back(*note->accidentalOffset);
        std::sort(places.begin(), places.end());
        places.erase(std::unique(places.begin(), places.end(),
                         [](double a, double b) { return std::abs(a - b) < 0.05; }),
            places.end());
        for (WrittenNote* note : withSigns) {
            const auto at = std::lower_bound(places.begin(), places.end(), *note->accidentalOffset - 0.05);
            note->accidentalColumn = static_cast<int>(at - places.begin());
        }
    }

    // Notes that share a line or space each show their own alteration,
    // natural included, whatever the key signature says: C# beside C in D
    // major reads as sharp and natural.
    void chooseSigns(std::vector<WrittenNote>& notes, const OVKey* key)
    {
        for (WrittenNote& note : notes) {
            const bool shares = std::any_of(notes.begin(), notes.end(), [&](const WrittenNote& other) {
                return &other != &note && staffRank(other) == staffRank(note) && other.step == note.step
                    && other.spelling != note.spelling;
            });
            note.accidental = shares ? AccidentalTypeForCount(AccidentalCount(note.spelling))
                                     : accidentalTypeForSpelling(note.spelling, key);
        }
    }

    // Signs that would reach the key signature (or the clefs) move the
    // notes right, as far as the staff lines reach: the shift in gaps, and
    // whether it clears them. Worked in design units.
    std::pair<double, bool> shiftClearOfSignature(const WrittenStaff& staff)
    {
        constexpr double gap = StaffDesign::gap;
        double leftmostInk = std::numeric_limits<double>::infinity();
        double rightmostHead = -std::numeric_limits<double>::infinity();
        for (const WrittenNote& note : staff.notes) {
            rightmostHead
                = std::max(rightmostHead, StaffDesign::noteX + (headCentre(note) + headWidth / 2) * gap);
            if (note.accidental)
                leftmostInk = std::min(leftmostInk,
                    StaffDesign::noteX
                        - (*note.accidentalOffset + accidentalGlyph(*note.accidental).halfWidth) * gap);
        }
        double limit = StaffDesign::clefRight;
        for (std::size_t i = 0; i < staff.keySignature.size(); ++i) {
            const double x
                = StaffDesign::keySignatureX + static_cast<double>(i) * StaffDesign::keySignatureStep * gap;
            limit = std::max(limit, x + accidentalGlyph(staff.keySignature[i].type).halfWidth * gap);
        }
        limit += StaffDesign::signClearance * gap;
        if (leftmostInk >= limit)
            return { 0, true };
        const double room
            = std::max(StaffDesign::linesRight - StaffDesign::signClearance * gap - rightmostHead, 0.0);
        return { std::min(limit - leftmostInk, room) / gap, limit - leftmostInk <= room };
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
        staff.notes.push_back(std::move(note));
    }
    assignStaves(staff);
    chooseSigns(staff.notes, context.key);
    // Heads on one line or space stand roomy where the staff has the width.
    for (const bool roomy : { true, false }) {
        placeHeads(staff.notes, roomy);
        for (int rank = 0; rank < 4; ++rank)
            placeSigns(staff.notes, rank);
        const auto [shift, clear] = shiftClearOfSignature(staff);
        staff.shift = shift;
        if (clear)
            break;
    }
    return staff;
}

namespace {

    std::vector<PlacedKeyMark> placeKeySignature(const StaffLayout& metrics, const WrittenStaff& staff)
    {
        std::vector<PlacedKeyMark> marks;
        marks.reserve(staff.keySignature.size());
        const double gap = metrics.gap;
        for (std::size_t i = 0; i < staff.keySignature.size(); ++i) {
            const KeySignatureMark& mark = staff.keySignature[i];
            const double x = metrics.x0 + StaffDesign::keySignatureX * metrics.unitScale
                + static_cast<double>(i) * StaffDesign::keySignatureStep * gap;
            marks.push_back({ mark.type,
                { x, staffYForMidiClean(mark.treble, true, metrics.trebleTop, gap, staff.flatSignature) },
                { x, staffYForMidiClean(mark.bass, false, metrics.bassTop, gap, staff.flatSignature) } });
        }
        return marks;
    }

    // Ranks of the staves from the top, as staffRank gives them.
    constexpr int highRank = 0;
    constexpr int trebleRank = 1;
    constexpr int bassRank = 2;
    constexpr int lowRank = 3;

    bool trebleClef(int rank) { return rank <= trebleRank; }

    int rankOf(bool treble, int extra)
    {
        return extra == 0 ? (treble ? trebleRank : bassRank) : (extra > 0 ? highRank : lowRank);
    }

    // View y of a staff's bottom line.
    double staffBottomAt(const StaffLayout& metrics, int rank)
    {
        const double extra = StaffDesign::extraStaffDistance * metrics.unitScale;
        switch (rank) {
        case highRank:
            return staffBottom(metrics, true) - extra;
        case lowRank:
            return staffBottom(metrics, false) + extra;
        default:
            return staffBottom(metrics, rank == trebleRank);
        }
    }

    bool hasStaff(const WrittenStaff& staff, int rank)
    {
        return std::any_of(staff.notes.begin(), staff.notes.end(),
            [&](const WrittenNote& note) { return staffRank(note) == rank; });
    }

    // The steps of one staff's notes written `octaves` closer.
    StepRange writtenRange(const WrittenStaff& staff, int rank, int octaves)
    {
        std::vector<int> steps;
        for (const WrittenNote& note : staff.notes) {
            if (staffRank(note) == rank)
                steps.push_back(note.step);
        }
        return stepRange(steps, (trebleClef(rank) ? 7 : -7) * octaves);
    }

    // How far up and down one staff's heads and signs reach, in view y,
    // written `octaves` closer; nothing for an empty staff.
    std::optional<std::pair<double, double>> inkRows(
        const StaffLayout& metrics, const WrittenStaff& staff, int rank, int octaves)
    {
        std::optional<std::pair<double, double>> rows;
        const double gap = metrics.gap;
        for (const WrittenNote& note : staff.notes) {
            if (staffRank(note) != rank)
                continue;
            const int step = note.step + (trebleClef(rank) ? -7 : 7) * octaves;
            const double y = staffBottomAt(metrics, rank) - step * gap / 2;
            double top = y - headHalfHeight * gap;
            double bottom = y + headHalfHeight * gap;
            if (note.accidental) {
                const AccidentalGlyph glyph = accidentalGlyph(*note.accidental);
                top = std::min(top, y + glyph.inkTop * gap);
                bottom = std::max(bottom, y + glyph.inkBottom * gap);
            }
            rows = rows ? std::pair { std::min(rows->first, top), std::max(rows->second, bottom) }
                        : std::pair { top, bottom };
        }
        return rows;
    }

    // Octaves the treble staff is written closer: the fewest, from those the
    // written staff needs, that keep every note on it within four ledger
    // lines, clear of the bass staff's notes, and with its ottava mark below
    // the band's top; where none stays inside, the one that passes it least.
    // Beside an ottava staff it stays as written. (Below the bass staff the
    // picture is made smaller instead: a low note keeps the ottava its
    // ledger lines ask for.)
    int trebleOttavaWithin(const StaffLayout& metrics, const WrittenStaff& staff, double top)
    {
        if (hasStaff(staff, highRank))
            return staff.trebleOctaves;
        const double mark = (StaffDesign::ottavaClearance + ottavaLabelHalfHeight) * metrics.gap;
        const StepRange bass = writtenRange(staff, bassRank, staff.bassOctaves);
        int chosen = staff.trebleOctaves;
        double least = std::numeric_limits<double>::infinity();
        for (int octaves = staff.trebleOctaves; octaves <= StaffDesign::maxOttavaOctaves; ++octaves) {
            const StepRange treble = writtenRange(staff, trebleRank, octaves);
            const auto rows = inkRows(metrics, staff, trebleRank, octaves);
            if (treble.ledgers > StaffDesign::maxLedgerLines || !stavesClear(treble, bass) || !rows)
                continue;
            const double inkTop = octaves > 0 ? std::min(rows->first, metrics.trebleTop) - mark : rows->first;
            const double past = std::max(0.0, top - inkTop);
            if (past < least - 0.5) {
                chosen = octaves;
                least = past;
            }
        }
        return chosen;
    }

    // Heads and signs across the staff, before they have their heights.
    void placeColumns(const StaffLayout& metrics, const WrittenStaff& staff, StaffPlacement& placement)
    {
        const double gap = metrics.gap;
        const double shift = staff.shift * gap;
        placement.notes.reserve(staff.notes.size());
        for (const WrittenNote& written : staff.notes) {
            PlacedNote note;
            note.midi = written.midi;
            note.treble = written.treble;
            note.extra = written.extra;
            note.step = written.step;
            note.spelling = written.spelling;
            note.x = written.headOffset ? metrics.noteX - *written.headOffset * gap
                                        : (written.secondColumn ? metrics.secondX : metrics.noteX);
            if (staff.shift != 0)
                note.x += shift;
            if (written.accidental) {
                const double x = metrics.noteX - written.accidentalOffset.value_or(0) * gap + shift;
                placement.accidentals.push_back(
                    { *written.accidental, written.accidentalColumn, note.treble, note.extra, { x, 0 } });
            }
            placement.notes.push_back(std::move(note));
        }
    }

    // Whether any of a staff's ink reaches left of x.
    bool reachesLeftOf(const StaffPlacement& placement, int rank, double x, double gap)
    {
        const double headHalf = headWidth * gap / 2;
        for (const PlacedNote& note : placement.notes) {
            if (rankOf(note.treble, note.extra) == rank
                && note.x - headHalf - StaffDesign::ledgerHalfWidth * gap < x)
                return true;
        }
        for (const PlacedAccidental& accidental : placement.accidentals) {
            if (rankOf(accidental.treble, accidental.extra) == rank
                && accidental.centre.x - accidentalGlyph(accidental.type).halfWidth * gap < x)
                return true;
        }
        return false;
    }

    // The ottava line spans the staff's notes and signs, clear of the
    // outermost head or sign and the staff's own lines, and drawn in
    // towards them from the band's edge where it would pass it, as long as
    // its label stays clear of them.
    OttavaLine ottavaLine(const StaffLayout& metrics, const StaffPlacement& placement, int rank, int octaves,
        std::pair<double, double> rows, const StaffBounds& bounds)
    {
        const double gap = metrics.gap;
        OttavaLine line;
        line.treble = trebleClef(rank);
        line.octaves = octaves;
        line.extra = rank == highRank ? 1 : (rank == lowRank ? -1 : 0);
        line.left = std::numeric_limits<double>::infinity();
        line.right = -std::numeric_limits<double>::infinity();
        for (const PlacedNote& note : placement.notes) {
            if (rankOf(note.treble, note.extra) != rank)
                continue;
            line.left = std::min(line.left, note.x - headWidth * gap / 2);
            line.right = std::max(line.right, note.x + headWidth * gap / 2);
        }
        for (const PlacedAccidental& accidental : placement.accidentals) {
            if (rankOf(accidental.treble, accidental.extra) == rank)
                line.left = std::min(
                    line.left, accidental.centre.x - accidentalGlyph(accidental.type).halfWidth * gap);
        }
        const double clearance = StaffDesign::ottavaClearance * gap;
        const double labelInk = 0.45 * gap; // half the ink of the label's letters
        const double bottom = staffBottomAt(metrics, rank);
        if (line.treble) {
            const double outer = std::min(bottom - 4 * gap, rows.first);
            const double within = std::max(outer - clearance, bounds.top + clearance);
            line.y = within + labelInk <= outer ? within : outer - clearance;
        } else {
            const double outer = std::max(bottom, rows.second);
            const double within = std::min(outer + clearance, bounds.bottom - clearance);
            line.y = within - labelInk >= outer ? within : outer + clearance;
        }
        return line;
    }

    // Each note's height and ledger lines, its staff written `octaves[rank]` closer.
    void placeRows(const StaffLayout& metrics, const WrittenStaff& staff, const std::array<int, 4>& octaves,
        StaffPlacement& placement)
    {
        const double gap = metrics.gap;
        auto nextAccidental = placement.accidentals.begin();
        for (std::size_t i = 0; i < placement.notes.size(); ++i) {
            PlacedNote& note = placement.notes[i];
            const int rank = rankOf(note.treble, note.extra);
            // The ottava staves' notes are written two octaves closer already.
            if (rank == trebleRank || rank == bassRank)
                note.step += (note.treble ? -7 : 7) * octaves[static_cast<std::size_t>(rank)];
            const double bottom = staffBottomAt(metrics, rank);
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
    }

} // namespace

StaffPlacement placeStaff(const StaffLayout& metrics, const WrittenStaff& staff, const StaffBounds& bounds)
{
    StaffPlacement placement;
    const double gap = metrics.gap;
    placement.keySignature = placeKeySignature(metrics, staff);
    placeColumns(metrics, staff, placement);

    // The whole staff moves under an ottava, so octave doublings keep their
    // own positions. The top of the band holds only where the staff's ink
    // reaches left of its end (the chips above end where they end).
    const double top
        = reachesLeftOf(placement, trebleRank, bounds.topRight, gap) ? bounds.top : bounds.outerTop;
    const std::array<int, 4> octaves { StaffDesign::maxOttavaOctaves, trebleOttavaWithin(metrics, staff, top),
        staff.bassOctaves, StaffDesign::maxOttavaOctaves };
    placeRows(metrics, staff, octaves, placement);
    for (int rank = highRank; rank <= lowRank; ++rank) {
        const int closer = octaves[static_cast<std::size_t>(rank)];
        const auto rows = inkRows(metrics, staff, rank, rank == trebleRank || rank == bassRank ? closer : 0);
        if (closer > 0 && rows)
            placement.ottavas.push_back(ottavaLine(metrics, placement, rank, closer, *rows, bounds));
        if ((rank == highRank || rank == lowRank) && rows) {
            const double offset = staffBottomAt(metrics, rank)
                - staffBottomAt(metrics, rank == highRank ? trebleRank : bassRank);
            placement.extraStaves.push_back(
                { rank == highRank, offset, staffBottomAt(metrics, rank) - 4 * gap });
        }
    }
    return placement;
}

namespace {

    // How a placement's picture and ink meet the band: the top that passes
    // its limit furthest (the band's top left of topRight, its outer top
    // elsewhere) with that limit, and the lowest bottom, in view y.
    struct PlacedRows {
        double top = 0;
        double topLimit = 0;
        double bottom = 0;
    };

    PlacedRows placedRows(
        const StaffLayout& metrics, const StaffPlacement& placement, const StaffBounds& bounds)
    {
        const double gap = metrics.gap;
        PlacedRows rows { metrics.y0, bounds.top, metrics.y0 + metrics.height };
        const auto take = [&](double left, double top, double bottom) {
            const double limit = left < bounds.topRight ? bounds.top : bounds.outerTop;
            if (limit - top > rows.topLimit - rows.top) {
                rows.top = top;
                rows.topLimit = limit;
            }
            rows.bottom = std::max(rows.bottom, bottom);
        };
        for (const ExtraStaff& extra : placement.extraStaves)
            take(metrics.x0, metrics.y0 + extra.offset, metrics.y0 + metrics.height + extra.offset);
        for (const PlacedNote& note : placement.notes) {
            const double left = note.x - (headWidth / 2 + StaffDesign::ledgerHalfWidth) * gap;
            take(left, note.y - headHalfHeight * gap, note.y + headHalfHeight * gap);
        }
        for (const PlacedAccidental& sign : placement.accidentals) {
            const AccidentalGlyph glyph = accidentalGlyph(sign.type);
            take(sign.centre.x - glyph.halfWidth * gap, sign.centre.y + glyph.inkTop * gap,
                sign.centre.y + glyph.inkBottom * gap);
        }
        for (const OttavaLine& line : placement.ottavas)
            take(line.left, line.y - ottavaLabelHalfHeight * gap, line.y + ottavaLabelHalfHeight * gap);
        return rows;
    }

} // namespace

StaffLayout fitStaff(
    double x, double y, double w, double h, const WrittenStaff& staff, const StaffBounds& bounds)
{
    StaffLayout metrics = staffMetricsForRect(x, y, w, h);
    // A few rounds: a smaller picture may need another ottava.
    for (int round = 0; round < 6; ++round) {
        const StaffPlacement placement = placeStaff(metrics, staff, bounds);
        const auto [top, topLimit, bottom] = placedRows(metrics, placement, bounds);
        constexpr double slack = 0.01;
        constexpr double unbounded = 1e299;
        if (top >= topLimit - slack && bottom <= bounds.bottom + slack)
            break;
        const double scale = metrics.unitScale;
        const double need = (bottom - top) / scale; // design units
        double fitted = scale;
        double y0 = metrics.y0;
        if (topLimit < -unbounded || bounds.bottom > unbounded) {
            // One edge only: the picture moves clear of it.
            y0 += top < topLimit ? topLimit - top : bounds.bottom - bottom;
        } else {
            const double room = bounds.bottom - topLimit;
            if (need <= 0 || room <= 0)
                break;
            fitted = std::min(scale, 0.995 * room / need);
            y0 = topLimit + (room - need * fitted) / 2 - (top - metrics.y0) / scale * fitted;
        }
        const double width = StaffDesign::canvasWidth * fitted;
        metrics = staffMetricsForRect(
            metrics.x0 + (metrics.width - width) / 2, y0, width, StaffDesign::canvasHeight * fitted);
    }
    return metrics;
}

StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord, const StaffBounds& bounds)
{
    return placeStaff(metrics, writeStaff(notes, keyName, chord), bounds);
}

} // namespace orvane
