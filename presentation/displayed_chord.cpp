#include "presentation/displayed_chord.h"

#include "engine/pitch.h"
#include "presentation/chord_presentation.h"
#include "spelling/chord_display.h"
#include "spelling/spelling.h"

namespace orvane {

std::string displayedSymbol(
    const ChordResult& chord, std::string_view keyName, const NamingPreferences& naming)
{
    return PresentedChordSymbol(displaySymbolForChord(&chord, keyName), naming.noteNames, naming.symbolStyle);
}

std::optional<ChordHistoryChord> displayedChord(
    const std::set<int>& notes, std::string_view keyName, const NamingPreferences& naming)
{
    if (notes.empty())
        return std::nullopt;
    if (naming.harmony == Harmony::Theory) {
        // The symbol and chips exactly as the presentation shows them.
        PresentationInput input;
        input.notes = notes;
        if (!keyName.empty())
            input.keyName = std::string(keyName);
        input.naming = naming;
        const ChordPresentation shown = makeChordPresentation(input);
        if (!shown.chord)
            return std::nullopt;
        ChordHistoryChord chord { shown.symbol, {}, std::string(keyName) };
        for (const NoteChip& chip : shown.chips)
            chord.spelledNotes.push_back(chip.text);
        return chord;
    }
    const std::optional<ChordResult> analysed = AnalyzeChord(SplitMelody(notes, naming.splitNote).named);
    if (!analysed)
        return std::nullopt;
    ChordHistoryChord chord { displayedSymbol(*analysed, keyName, naming), {}, std::string(keyName) };
    for (const int midi : notes)
        chord.spelledNotes.push_back(DisplayNoteSpelling(
            LocalNoteName(spellPitchClass(PitchClassOf(midi), midi, keyName, &*analysed), naming.noteNames)));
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
