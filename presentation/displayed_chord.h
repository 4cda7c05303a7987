#pragma once

// The chord as the window shows it for a set of notes and a key: the symbol
// and the spelled notes, as they are copied and kept in the history.

#include "engine/chord_analysis.h"
#include "presentation/chord_history.h"
#include "presentation/naming.h"

#include <optional>
#include <set>
#include <string>
#include <string_view>

namespace orvane {

// The symbol the display writes for the chord in the key ("" for Auto),
// in the chosen note names and symbol style.
[[nodiscard]] std::string displayedSymbol(
    const ChordResult& chord, std::string_view keyName, const NamingPreferences& naming = {});

// The chord shown for the notes in the key: its symbol and the notes spelled
// as the note chips write them, lowest first; nothing when no note sounds.
// With a split, the chord of the notes below it and every note spelled.
// {60, 64, 67, 71} in Auto -> "Cmaj7", { "C", "E", "G", "B" }.
[[nodiscard]] std::optional<ChordHistoryChord> displayedChord(
    const std::set<int>& notes, std::string_view keyName, const NamingPreferences& naming = {});

// What Copy puts on the clipboard: the symbol alone, or the symbol, " — "
// and the spelled notes joined by spaces ("Cmaj7 — C E G B").
enum class ChordCopyDetail { Symbol, SymbolAndNotes };
[[nodiscard]] std::string ChordCopyText(const ChordHistoryChord& chord, ChordCopyDetail detail);

} // namespace orvane
