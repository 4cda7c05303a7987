#include "presentation/displayed_chord.h"

#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/spelling.h"

namespace orvane {

std::string displayedSymbol(const ChordResult& chord, std::string_view keyName)
{
    return displaySymbolForChord(&chord, keyName);
}

std::optional<ChordHistoryChord> displayedChord(const std::set<int>& notes, std::string_view keyName)
{
    if (notes.empty())
        return std::nullopt;
    const std::optional<ChordResult> analysed = AnalyzeChord(notes);
    if (!analysed)
        return std::nullopt;
    ChordHistoryChord chord { displayedSymbol(*analysed, keyName), {}, std::string(keyName) };
    for (const int midi : notes)
        chord.spelledNotes.push_back(
            DisplayNoteSpelling(spellPitchClass(PitchClassOf(midi), midi, keyName, &*analysed)));
    return chord;
}

std::string ChordCopyText(const ChordHistoryChord& chord, ChordCopyDetail detail)
{
    std::string text = chord.symbol;
    if (detail == ChordCopyDetail::SymbolAndNotes) {
        text += " \u2014";
        for (const std::string& note : chord.spelledNotes) {
            text += ' ';
            text += note;
        }
    }
    return text;
}

} // namespace orvane
