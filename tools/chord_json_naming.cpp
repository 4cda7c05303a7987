#include "tools/chord_json_naming.h"

#include "engine/pitch.h"
#include "presentation/naming.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/spelling.h"
#include "tools/chord_json.h"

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
    const MelodySplit split = SplitMelody(notes, naming.splitNote);
    const std::vector<int> named(split.named.begin(), split.named.end());

    // The analysis keys and the interval items of the named notes, as the
    // plain object writes them.
    std::string plain;
    AppendPlainChordJson(plain, named, keyName);
    const std::size_t display = plain.find(",\"display\":");
    const std::size_t items = plain.find(",\"intervalItems\":");
    const std::size_t nameLine = plain.find(",\"nameLine\":");
    if (display == std::string::npos || items == std::string::npos || nameLine == std::string::npos) {
        out += plain;
        return;
    }
    const std::optional<ChordResult> analysed = AnalyzeChord(split.named);
    if (!analysed) {
        out += plain;
        return;
    }
    const ChordResult* chord = &*analysed;

    out.append(plain, 0, display);
    out += ",\"display\":";
    AppendJsonString(out,
        PresentedChordSymbol(displaySymbolForChord(chord, keyName), naming.noteNames, naming.symbolStyle));
    out += ",\"spelled\":";
    std::vector<std::string> spelled;
    spelled.reserve(notes.size());
    for (const int midi : notes)
        spelled.push_back(
            LocalNoteName(spellPitchClass(PitchClassOf(midi), midi, keyName, chord), naming.noteNames));
    appendStrings(out, spelled);
    out += ",\"alternateSymbols\":";
    std::vector<std::string> alternates = alternateSymbolsForChord(chord, keyName);
    for (std::string& alternate : alternates)
        alternate = PresentedChordSymbol(alternate, naming.noteNames, naming.symbolStyle);
    appendStrings(out, alternates);
    out.append(plain, items, nameLine - items);
    out += ",\"nameLine\":";
    AppendJsonString(out, NameLine(chord, choices.language, naming));
    out += ",\"numeral\":";
    const std::optional<std::string> numeral
        = naming.showNumerals ? DegreeNumeral(keyName, chord) : std::nullopt;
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
