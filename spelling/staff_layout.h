#pragma once

#include "engine/chord_analysis.h"
#include "spelling/chord_display.h"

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
    static constexpr double accidentalOffset = 2.35; // gaps left of the nearer column
    static constexpr double accidentalColumn = 1.05; // gaps per stacked column
    static constexpr double accidentalReach = 1.1; // gaps within which accidentals stack
    static constexpr double ledgerHalfWidth = 1.05; // gaps
    static constexpr double ledgerLineWidth = 1.1; // view points, not scaled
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
struct PlacedNote {
    int midi = 0;
    bool treble = false;
    int step = 0;
    double x = 0;
    double y = 0;
    std::string spelling;
};

// An accidental sign left of the notes; columns stack leftwards (0, 1, 2).
struct PlacedAccidental {
    AccidentalType type = AccidentalType::Natural;
    int column = 0;
    bool treble = false;
    StaffPoint centre;
};

struct LedgerLine {
    double y = 0;
    double x = 0; // centre
};

// Everything the staff draws apart from the picture itself.
struct StaffPlacement {
    std::vector<PlacedKeyMark> keySignature;
    std::vector<PlacedNote> notes; // treble before bass, each by ascending step
    std::vector<PlacedAccidental> accidentals; // in the order of `notes`
    std::vector<LedgerLine> ledgerLines;
};

// One sounding note as written, before it has a place in a view: its staff,
// its step above the staff's bottom line, whether a run of seconds moves it
// to the second column, the sign it needs and the column that sign stacks
// in (0, 1, 2 leftwards), and its ledger lines.
struct WrittenNote {
    int midi = 0;
    bool treble = false;
    int step = 0;
    bool secondColumn = false;
    std::string spelling;
    std::optional<AccidentalType> accidental;
    int accidentalColumn = 0;
    int ledgerLines = 0;
};

// The staff's content for one set of notes, key and chord, independent of
// where it is drawn: the signature marks (with flat letters when
// `flatSignature`) and the notes in drawing order.
struct WrittenStaff {
    std::vector<KeySignatureMark> keySignature;
    bool flatSignature = false;
    std::vector<WrittenNote> notes; // treble before bass, each by ascending step
};

// Spells and writes the notes (any order; numbers outside 0-127 are no
// sounding notes and are left out). Seconds alternate between the note
// column and the second column from the lowest note of each run.
[[nodiscard]] WrittenStaff writeStaff(
    std::span<const int> notes, std::string_view keyName, const ChordResult* chord);

// Where a written staff's signs, heads and ledger lines go in a fitted
// staff picture.
[[nodiscard]] StaffPlacement placeStaff(const StaffLayout& metrics, const WrittenStaff& staff);

// Places the key signature, the notes (spelled for the key and chord; any
// order, drawn in ascending order; numbers outside 0-127 are no sounding
// notes and are left out), their accidentals and ledger lines.
// Seconds alternate between the note column and the second column from the
// lowest note of each run.
[[nodiscard]] StaffPlacement layoutStaff(const StaffLayout& metrics, std::span<const int> notes,
    std::string_view keyName, const ChordResult* chord);

} // namespace orvane
