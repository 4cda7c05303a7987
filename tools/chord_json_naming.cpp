#include "tools/chord_json_naming.h"

#include "engine/chord_table.h"
#include "engine/pitch.h"
#include "presentation/chord_presentation.h"
#include "presentation/harmony.h"
#include "presentation/naming.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/spelling.h"
#include "text/json_string.h"
#include "tools/chord_json.h"
#include "tools/chord_key_texts.h"
#include "tools/chord_object.h"

#include <set>
#include <vector>

namespace orvane {

namespace {

    template <typename Strings> void appendStrings(std::string& out, const Strings& strings)
    {
        out += '[';
        bool first = true;
        for (const auto& text : strings) {
            if (!first)
                out += ',';
            first = false;
            AppendJsonString(out, text);
        }
        out += ']';
    }

    void appendMelody(std::string& out, const std::set<int>& melody)
    {
        out += ",\"melody\":[";
        bool first = true;
        for (const int midi : melody) {
            if (!first)
                out += ',';
            first = false;
            out += std::to_string(midi);
        }
        out += ']';
    }

    // The shown keys as the chord presentation has them, after the
    // analysis keys of `plain`.
    void appendPresentedChord(std::string& out, const std::string& plain, const std::set<int>& notes,
        std::string_view keyName, const ChordNamingChoices& choices)
    {
        PresentationInput input;
        input.notes = notes;
        if (!keyName.empty())
            input.keyName = std::string(keyName);
        input.language = choices.language;
        input.naming = choices.preferences;
        const ChordPresentation p = makeChordPresentation(input);
        out.append(plain, 0, plain.find(",\"display\":"));
        out += ",\"display\":";
        AppendJsonString(out, p.symbol);
        out += ",\"spelled\":";
        std::vector<std::string> spelled;
        spelled.reserve(p.chips.size());
        for (const NoteChip& chip : p.chips)
            spelled.push_back(chip.spelling);
        appendStrings(out, spelled);
        std::vector<std::string> alternates;
        // The items untranslated, as the plain object writes them.
        std::vector<std::string> items;
        if (const ChordResult* chord = p.chordResult()) {
            const TheoryChord reading = ReadTheoryChord(*chord, p.namedNotes, keyName);
            alternates = TheoryAlternates(reading, *chord, keyName);
            items = intervalLineItems(&reading.tones, p.namedNotes);
        }
        for (std::string& alternate : alternates)
            alternate = PresentedChordSymbol(
                alternate, choices.preferences.noteNames, choices.preferences.symbolStyle);
        out += ",\"alternateSymbols\":";
        appendStrings(out, alternates);
        out += ",\"intervalItems\":";
        appendStrings(out, items);
        out += ",\"nameLine\":";
        AppendJsonString(out, p.nameLine);
        out += ",\"numeral\":";
        if (!p.numeral.empty())
            AppendJsonString(out, p.numeral);
        else
            out += "null";
        if (choices.preferences.splitNote)
            appendMelody(out, std::set<int>(p.melody.begin(), p.melody.end()));
        out += '}';
    }

} // namespace

void AppendNamedChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName,
    const ChordNamingChoices& choices)
{
    if (ascendingNotes.empty()) {
        out += "null";
        return;
    }
    const NamingPreferences& naming = choices.preferences;
    const std::set<int> notes(ascendingNotes.begin(), ascendingNotes.end());
    const std::vector<int> sounding(notes.begin(), notes.end());
    const MelodySplit split = SplitMelody(notes, naming.splitNote);
    const std::vector<int> named(split.named.begin(), split.named.end());

    if (naming.harmony == Harmony::Theory) {
        // Theory names what it reads from the presentation, after the
        // analysis keys of the plain object.
        std::string plain;
        AppendPlainChordJson(plain, named, keyName);
        if (plain.find(",\"display\":") != std::string::npos && AnalyzeChord(split.named)) {
            appendPresentedChord(out, plain, notes, keyName, choices);
            return;
        }
    }

    // The chord is named from the notes below the split; every sounding
    // note is spelled for it.
    const detail::ChordPair pair = detail::FindChordPair(named);
    const ChordResult chord = detail::tableChord(pair.present, pair.bass);
    const detail::PitchMask spelled = detail::SoundedPitches(sounding);
    thread_local std::string packed; // kept between lines
    packed.clear();
    AppendPackedKeyTexts(packed, ChordTextsInKey(chord, keyName, spelled, naming), spelled);
    packed.append(8, '\0');
    detail::AppendChordFields(out, sounding, named, pair, packed.data(), spelled);

    out += ",\"nameLine\":";
    AppendJsonString(out, NameLine(&chord, choices.language, naming));
    out += ",\"numeral\":";
    const std::optional<std::string> numeral
        = naming.showNumerals ? DegreeNumeral(keyName, &chord) : std::nullopt;
    if (numeral)
        AppendJsonString(out, *numeral);
    else
        out += "null";
    if (naming.splitNote)
        appendMelody(out, split.melody);
    out += '}';
}

} // namespace orvane
