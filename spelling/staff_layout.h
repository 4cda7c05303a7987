#pragma once

#include "engine/chord_analysis.h"
#include "spelling/chord_display.h"

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Geometry of the grand staff. The picture is designed on a 248 x 200 unit
// canvas and drawn at one scale into the view, whose y grows downwards.

namespace orvane {

// The staff picture fitted into a rectangle: scale, line gap, the two top
// lines, the two note columns (view coordinates), and the picture's own box.
struct StaffLayout {
    double unitScale = 0;
    double gap = 0;
    double trebleTop = 0;
    double bassTop = 0;
    double noteX = 0;
    double secondX = 0;
    double x0 = 0;
    double y0 = 0;
    double width = 0;
    double height = 0;
};

// Design sizes of the staff picture and its note-head and accidental boxes.
struct StaffDesign {
    static constexpr double canvasWidth = 248;
    static constexpr double canvasHeight = 200;
    static constexpr double gap = 11.5;
    static constexpr double trebleTop = 25.5;
    static constexpr double bassTop = 143.5;
    static constexpr double noteX = 184;
    static constexpr double secondX = 169.54;
    static constexpr double keySignatureX = 48;
    static constexpr double keySignatureStep = 0.78; // gaps between marks
    static constexpr double noteHeadHeight = 1.14; // gaps
    static constexpr double noteHeadAspect = 1.42; // width / height
    static constexpr double ledgerHalfWidth = 1.05; // gaps
    static constexpr double ledgerLineWidth = 1.1; // view points, not scaled
    static constexpr double staffLineWeight = 1.13; // design units: the staff picture's line height
    static constexpr double clefRight = 44; // design units: the clefs end left of this
    static constexpr double linesRight = 243; // design units: where the staff lines end
    static constexpr double linesLeft = 8.5; // design units: where the staff lines and the barline begin
    static constexpr double signClearance = 0.4; // gaps kept between signs and what they near
    static constexpr double columnClearance = 0.22; // gaps between signs side by side
    static constexpr double signToHead = 0.25; // gaps between a sign and the head right of it
    static constexpr double ottavaClearance = 0.9; // gaps between an ottava line and the notes
    static constexpr int maxLedgerLines = 4; // beyond this a note goes to another staff or an ottava
    static constexpr int maxOttavaOctaves = 2;
    static constexpr double extraStaffDistance
        = 118; // design units between an ottava staff's top line and its neighbour's
};

// How an accidental sign is drawn, in gaps: its image box's height and its
// centre's offset from the note, and where the ink lies inside the box
// (measured on the bundled artwork; a flat's lower quarter is empty below
// its bowl). A double flat is two flats 0.26 gaps either side of the centre.
struct AccidentalGlyph {
    double height = 0;
    double offset = 0;
    double aspect = 0; // image width / height
    double inkTop = 0; // gaps from the note's centre, negative upwards
    double inkBottom = 0;
    double halfWidth = 0; // half the ink's width, both flats of a double flat
};

[[nodiscard]] AccidentalGlyph accidentalGlyph(AccidentalType type);

// The band of view y the staff's notes must stay within (the chips above,
// as far right as they reach, the card's edges elsewhere); unbounded by
// default.
struct StaffBounds {
    double top = -1e300;
    double bottom = 1e300;
    double topRight = 1e300; // the top holds only for ink left of this x
    double outerTop = -1e300; // the top for ink all right of topRight
};

// The 248 x 200 picture scaled to fit (x, y, w, h) and centred in it.
[[nodiscard]] StaffLayout staffMetricsForRect(double x, double y, double w, double h);

// View y of a note placed by its plain letter (flat letters when `flats`),
// as key-signature marks are; treble counts from E4 (64) on the bottom line,
// bass from G2 (43).
[[nodiscard]] double staffYForMidiClean(int midi, bool treble, double top, double gap, bool flats);

// 7 x octave + letter (C = 0 ... B = 6) of the line or space a spelled note
// is written on; the letter decides the position and the sounding pitch the
// octave: (60, "C") -> 28, (60, "B#") -> 27, (71, "Cb") -> 35. An empty
// spelling or one that does not sound as midi falls back to the plain letter.
[[nodiscard]] int DiatonicIndexForSpelling(int midi, std::string_view spelling);

// Ledger lines a note at diatonic index needs on the treble (index 28 and
// below, 40 and above) or bass staff (16 and below, 28 and above); nothing
// for a note on the staff or in its adjacent spaces. (84 "C", treble) -> 2.
[[nodiscard]] std::optional<int> LedgerLineCount(int diatonicIndex, bool treble);

// Ledger lines a note needs at step above its staff's bottom line, on any
// staff: one for every line from the one below or above the staff to it.
[[nodiscard]] int LedgerLinesAtStep(int step);

struct StaffPoint {
    double x = 0;
    double y = 0;

    bool operator==(const StaffPoint&) const = default;
};

// One key-signature sign, drawn at both points.
struct PlacedKeyMark {
    AccidentalType type = AccidentalType::Sharp;
    StaffPoint treble;
    StaffPoint bass;
};

// One sounding note as written: its staff, its step above the staff's bottom
// line (0 = bottom line, 8 = top line, negative below) and its head's centre.
// `extra` is 1 for the ottava staff above the treble staff (treble clef,
// written two octaves lower), -1 for the one below the bass staff (bass
// clef, two octaves higher), 0 for the grand staff's own two.
struct PlacedNote {
    int midi = 0;
    bool treble = false;
    int extra = 0;
    int step = 0;
    double x = 0;
    double y = 0;
    std::string spelling;
};

// An accidental sign left of the notes; columns stack leftwards from 0.
struct PlacedAccidental {
    AccidentalType type = AccidentalType::Natural;
    int column = 0;
    bool treble = false;
    int extra = 0;
    StaffPoint centre;
};

struct LedgerLine {
    double y = 0;
    double x = 0; // centre
};

// A staff written an octave (or two) closer than it sounds: "8va"/"15ma"
// above the treble staff, "8vb"/"15mb" below the bass staff, with a line
// from `left` to `right` at height y (view coordinates).
struct OttavaLine {
    bool treble = true;
    int octaves = 1;
    int extra = 0; // the staff it stands over, as PlacedNote::extra
    double left = 0;
    double right = 0;
    double y = 0;

    [[nodiscard]] std::string label() const;
};

// An ottava staff beside the grand staff: its clef's half of the picture
// moved by `offset` (view points, negative upwards), so its top line lies at
// `top`.
struct ExtraStaff {
    bool treble = true;
    double offset = 0;
    double top = 0;
};

// Everything the staff draws apart from the picture itself.
struct StaffPlacement {
    std::vector<ExtraStaff> extraStaves;
    std::vector<PlacedKeyMark> keySignature;
    std::vector<PlacedNote> notes; // staff by staff from the top, each by ascending step
    std::vector<PlacedAccidental> accidentals; // in the order of `notes`
    std::vector<LedgerLine> ledgerLines;
    std::vector<OttavaLine> ottavas; // at most one per staff
};

// One sounding note as written, before it has a place in a view: its staff,
// its step above the staff's bottom line, whether a run of seconds moves it
// to the second column (left of the note column), the sign it needs, where
// that sign's centre stands (gaps left of the note column) and the column it
// stands in (counted leftwards from 0), and its ledger lines. Chords that
// would otherwise draw two heads on each other carry a head's offset left of
// the note column, in gaps.
struct WrittenNote {
    int midi = 0;
    bool treble = false;
    int extra = 0; // as PlacedNote::extra
    int step = 0;
    bool secondColumn = false;
    std::optional<double> headOffset; // gaps left of the note column, instead of the two columns
    std::string spelling;
    std::optional<AccidentalType> accidental;
    int accidentalColumn = 0;
    std::optional<double> accidentalOffset; // gaps left of the note column
    int ledgerLines = 0;

    bool operator==(const WrittenNote&) const = default;
};

// The staff's content for one set of notes, key and chord, independent of
// where it is drawn: the signature marks (with flat letters when
// `flatSignature`), the notes in drawing order, how far right (in gaps)
// the notes move to keep their signs clear of the key signature, and the
// octaves each staff is written closer at the least.
struct WrittenStaff {
    std::vector<KeySignatureMark> keySignature;
    bool flatSignature = false;
    std::vector<WrittenNote> notes; // staff by staff from the top, each by ascending step
    double shift = 0;
    int trebleOctaves = 0;
    int bassOctaves = 0;

    bool operator==(const WrittenStaff&) const = default;
};

// Spells and writes the notes (any order; numbers outside 0-127 are no
// sounding notes and are left out). Middle C and above go on the treble
// staff unless a staff would then need more than four ledger lines; then
// the notes are split by register where the staves need the fewest ottava
// staves, ottavas and ledger lines, each staff's notes staying clear of its
// neighbours'. Where two staves cannot hold the notes so, an ottava staff
// above the treble (15ma) or below the bass (15mb) takes the outer ones.
// The upper note of a second stands right of the lower one; a run of
// seconds alternates down from its top note, which stands in the note
// column. Where two heads would share a line or space (C# with Cb, Db with
// D#), that staff's heads take as many columns as they need, wide enough
// for each sign between them where the staff has the room, and each of
// them shows its own sign, natural included. Signs are placed outermost
// first, alternating top and bottom, each a quarter gap left of its own
// head and further left only as far as it must to clear the heads and the
// signs placed before it; the notes move right when the signs would reach
// the key signature or clef.
// With `spellings`, a pitch class it spells (a non-empty entry) is written so.
[[nodiscard]] WrittenStaff writeStaff(std::span<const int> notes, std::string_view keyName,
    const ChordResult* chord, const std::array<std::string, 12>* spellings = nullptr);

// Where a written staff's signs, heads and ledger lines go in a fitted
// staff picture, with the ottava staves the written staff needs. Each
// staff is written as many octaves closer under an ottava line as the
// written staff asks; the treble staff one more where its notes would rise
// past `bounds`, as long as every note stays within four ledger lines of it
// and clear of the bass staff's notes.
[[nodiscard]] StaffPlacement placeStaff(
    const StaffLayout& metrics, const WrittenStaff& staff, const StaffBounds& bounds = {});

// The staff picture fitted into (x, y, w, h) as staffMetricsForRect does,
// or, where the placed notes, signs and ottava marks would leave `bounds`,
// smaller and moved so that the picture and all of them stay inside.
[[nodiscard]] StaffLayout fitStaff(
    double x, double y, double w, double h, const WrittenStaff& staff, const StaffBounds& bounds);

// writeStaff, then placeStaff.
[[nodiscard]] StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes,
    std::string_view keyName, const ChordResult* chord, const StaffBounds& bounds = {});

} // namespace orvane
