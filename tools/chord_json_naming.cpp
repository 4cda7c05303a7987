#include "tools/chord_json_naming.h"

#include "engine/chord_table.h"
#include "text/json_string.h"
#include "tools/chord_key_texts.h"
#include "tools/chord_object.h"

#include <set>
#include <vector>

namespace orvane {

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
    if (naming.splitNote) {
        out += ",\"melody\":[";
        bool first = true;
        for (const int midi : split.melody) {
            if (!first)
                out += ',';
            first = false;
            out += std::to_string(midi);
        }
        out += ']';
    }
    out += '}';
}

} // namespace orvane
