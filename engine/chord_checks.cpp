#include "engine/chord_checks.h"

namespace orvane {

const std::vector<KnownChord>& KnownChords()
{
    static const std::vector<KnownChord> chords {
        { { 60, 64, 67 }, "Cmaj", "Major", 0, 0, "Root position", { "R", "3", "5" } },
        { { 64, 67, 72 }, "Cmaj/E", {}, 0, 4, "1st inversion", {} },
        { { 55, 60, 64 }, "Cmaj/G", {}, 0, 7, "2nd inversion", {} },
        { { 50, 55, 59 }, "Gmaj/D", {}, 7, 2, "2nd inversion", {} },
        { { 64, 67, 71, 72 }, "Cmaj7/E", {}, -1, -1, "1st inversion", {} },
        { { 55, 59, 60, 64 }, "Cmaj7/G", {}, -1, -1, "2nd inversion", {} },
        { { 59, 60, 64, 67 }, "Cmaj7/B", {}, -1, -1, "3rd inversion", {} },
        { { 60, 64, 67, 71, 74 }, "Cmaj9", {}, -1, -1, {}, { "R", "9", "3", "5", "7" } },
        { { 60, 63, 67, 70, 74, 77 }, "Cm11", {}, -1, -1, {}, { "R", "9", "b3", "11", "5", "b7" } },
        // The same pitch classes, named from whichever root is lowest.
        { { 52, 59, 62, 65, 67 }, "Em7(b9)", {}, -1, -1, {}, {} },
        { { 55, 59, 62, 65, 64 }, "G13(no9)", {}, -1, -1, {}, {} },
        { { 60, 64, 67, 70, 73 }, "C7(b9)", {}, -1, -1, {}, {} },
        { { 60, 63, 64, 67, 70 }, "C7(#9)", {}, -1, -1, {}, { "R", "#9", "3", "5", "b7" } },
        { { 60, 65, 67, 70 }, "C7sus4", {}, -1, -1, {}, {} },
        { { 48, 55, 58 }, "C7(no3)", {}, -1, -1, {}, {} },
        { { 48, 55, 59, 62 }, "Cmaj9(no3)", {}, -1, -1, {}, {} },
        // Row "add9(no3)" always wins over "sus2".
        { { 48, 55, 62 }, "Cadd9(no3)", "Add 9 (no 3)", -1, -1, {}, { "R", "2", "5" } },
        { { 60, 67 }, "C5", "Power Chord", -1, -1, {}, {} },
        { { 53, 60 }, "F5", {}, -1, -1, {}, {} },
        // C6 and Am7 both match over E; the lower root pitch class wins.
        { { 64, 67, 69, 72 }, "C6/E", {}, 0, 4, "1st inversion", {} },
        { { 57, 60, 64, 67 }, "Am7", {}, 9, 9, "Root position", {} },
        { { 60, 63, 66, 69 }, "Cdim7", "Diminished 7th", -1, -1, {}, { "R", "b3", "#11", "13" } },
        // Ninth sorts second: C9 over D is a first inversion; over Bb a fourth.
        { { 50, 60, 64, 67, 70 }, "C9/D", {}, -1, -1, "1st inversion", {} },
        { { 58, 60, 64, 67, 74 }, "C9/A#", {}, 0, 10, "4th inversion", {} },
        { { 57, 60, 66 }, "Gbdim/A", {}, 6, 9, "1st inversion", {} },
        { { 60, 62, 66, 67, 70 }, "C7sus2(#11)", "Dominant 7 Sus 2", -1, -1, {}, {} },
        { { 61 }, "C#", "Single note", 1, 1, "Root position", { "R" } },
        { { 49, 61, 73 }, "C#", "Single note", 1, 1, "Root position", { "R" } },
        { { 60, 64 }, "C E", "Unclassified pitch set", 0, 0, "No reliable chord match", { "R", "3" } },
        { { 60, 61, 62 }, "C C# D", "Unclassified pitch set", -1, -1, {}, { "R", "b2", "2" } },
        // Unclassified labels count from the bass, listed in pitch-class order.
        { { 64, 73 }, "C# E", {}, 4, 4, {}, { "6", "R" } },
        { { 60, 64, 67, 69, 74 }, "C6/9", "Six Nine", -1, -1, {}, { "R", "9", "3", "5", "6" } },
    };
    return chords;
}

bool IsKnownAnalysis(const KnownChord& known, const std::optional<ChordResult>& chord)
{
    if (!chord || chord->symbol != known.symbol || (!known.name.empty() && chord->name != known.name)
        || (known.root >= 0 && (chord->root != known.root || chord->bass != known.bass))
        || (!known.inversion.empty() && chord->inversion != known.inversion)) {
        return false;
    }
    if (known.labels.empty()) {
        return true;
    }
    if (chord->intervals.size() != known.labels.size()) {
        return false;
    }
    for (std::size_t i = 0; i < known.labels.size(); ++i) {
        if (chord->intervals[i].label != known.labels[i]) {
            return false;
        }
    }
    return true;
}

} // namespace orvane
