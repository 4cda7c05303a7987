#pragma once

#include "engine/chord_analysis.h"

#include <algorithm>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The text of the information lines under the chord symbol, before
// translation, and the sizes the lines are drawn with.

namespace orvane {

// The chord's alternative names for the key (empty name = Auto): a suffix
// alternate takes the chord's root and slash bass spelled for the key, a
// symbol alternate is kept as analysis wrote it. Empty without alternates.
// G7(b9,b13) in Auto -> {"G7(b9,#5)", "Abm6/G"}.
[[nodiscard]] std::vector<std::string> alternateSymbolsForChord(
    const ChordResult* chord, std::string_view keyName);

// The interval line's items "<label> <role>" with role "root", "bass" or
// "tone": first the chord tones in the order the sounding notes voice them
// (each pitch class once), then the chord's remaining intervals in its own
// order. C E G over E (52, 60, 67) -> {"3 bass", "R root", "5 tone"}.
// Empty without chord.
[[nodiscard]] std::vector<std::string> intervalLineItems(
    const ChordResult* chord, std::span<const int> notes);

enum class LineSize { Normal, Compact };

// Sizes of the note chips and the two text lines, in view points.
struct InfoLineMetrics {
    int chipWidthPerCharacter;
    int chipWidthBase;
    int chipWidthMin;
    int chipWidthMax;
    double chipRadius;
    double chipInsetX;
    double chipInsetY;
    double chipFontSize;
    double chipSpacing;
    double chipRowReserve; // kept free at the right end of the chip row
    double intervalFontSize;
    double alternateFontSize;
};

inline constexpr InfoLineMetrics normalLineMetrics { 11, 18, 32, 46, 9, 4, 7, 12, 7, 28, 14, 13 };
inline constexpr InfoLineMetrics compactLineMetrics { 6, 8, 20, 29, 7, 2, 7, 9.5, 3, 20, 10, 9 };

[[nodiscard]] constexpr const InfoLineMetrics& infoLineMetrics(LineSize size)
{
    return size == LineSize::Compact ? compactLineMetrics : normalLineMetrics;
}

// Width of a note chip for a spelling of that many characters (counted before
// glyph substitution: "F##" is 3): 46 normal, 26 compact.
[[nodiscard]] constexpr int noteChipWidth(std::size_t spellingLength, LineSize size)
{
    const InfoLineMetrics& m = infoLineMetrics(size);
    // Any spelling this long is past the widest chip already.
    if (spellingLength >= static_cast<std::size_t>(m.chipWidthMax))
        return m.chipWidthMax;
    const int width = m.chipWidthPerCharacter * static_cast<int>(spellingLength) + m.chipWidthBase;
    return std::clamp(width, m.chipWidthMin, m.chipWidthMax);
}

// Where each chip of the chip row stands, for the notes' spellings in order.
struct NoteChipRow {
    struct Chip {
        double x = 0;
        double width = 0;
    };
    std::vector<Chip> chips; // one per shown note, from the first
    int hidden = 0; // notes after the shown ones, counted on a last "+N" chip
    Chip more; // that chip, when hidden > 0
    [[nodiscard]] double right() const;
};

// The narrowest a chip becomes before the row ends in a "+N" chip.
inline constexpr double minimumChipWidth(LineSize size) { return size == LineSize::Compact ? 16 : 24; }

// The chips of a row from x to right. A row whose chips all start before the
// reserve at its right end is laid out as always: each chip's own width, the
// usual spacing. A longer row shrinks its chips evenly (spacing too) to fit
// between x and right, each no narrower than the minimum; when even that is
// too wide, it shows as many chips as fit with a last chip "+N" for the N
// notes left out, so no note goes without a sign.
[[nodiscard]] NoteChipRow layoutNoteChips(
    std::span<const std::string> spellings, double x, double right, LineSize size);

// Separators of the interval items and of the alternative names (U+00B7).
inline constexpr std::string_view intervalItemSeparator = "   ";
inline constexpr std::string_view alternateSeparator = "  \xC2\xB7  ";

} // namespace orvane
