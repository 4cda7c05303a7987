#include "presentation/chord_presentation.h"

#include "engine/pitch.h"
#include "presentation/harmony.h"
#include "presentation/translations.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/spelling.h"

#include <algorithm>

namespace orvane {

namespace {

    std::string joined(const std::vector<std::string>& items, std::string_view separator)
    {
        std::string line;
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (i > 0)
                line.append(separator);
            line.append(items[i]);
        }
        return line;
    }

    // An interval item "<label> <role>" with only the role word translated;
    // a no-break space keeps "b9 tone" together when the line wraps, so a
    // wrapped line starts with a whole item.
    std::string intervalItem(const std::string& item, Language language)
    {
        const std::size_t space = item.find(' ');
        if (space == std::string::npos || item.find(' ', space + 1) != std::string::npos)
            return item;
        return item.substr(0, space) + "\xC2\xA0"
            + translate(canvasTranslations(), language, std::string_view(item).substr(space + 1));
    }

    // The long name, inversion, symbol, numeral, spellings and interval
    // items of the harmony-class reading of the sounding chord; gives its
    // alternative names.
    std::vector<std::string> presentTheory(
        ChordPresentation& p, const ChordResult& chord, const TranslationTable& table)
    {
        const Language language = p.input.language;
        const NamingPreferences& naming = p.input.naming;
        const TheoryChord reading = ReadTheoryChord(chord, p.namedNotes, p.keyName);
        p.symbol = PresentedChordSymbol(reading.symbol, naming.noteNames, naming.symbolStyle);
        const bool chinese = language == Language::Chinese;
        p.name
            = chinese ? ChineseChordName(reading.tones.name) : translate(table, language, reading.tones.name);
        if (!reading.inversion.empty()) {
            p.inversion = chinese ? ChineseInversionName(reading.inversion)
                                  : translate(table, language, reading.inversion);
        } else {
            p.inversion = (chinese ? "\u4F4E\u97F3\u4E3A " : "over ")
                + DisplayNoteSpelling(LocalNoteName(reading.over, naming.noteNames));
        }
        p.nameLine = p.name + "  " + p.inversion;
        if (naming.intervalNames) {
            int pitchClasses = 0;
            for (const std::string& spelled : reading.spelled)
                pitchClasses += spelled.empty() ? 0 : 1;
            const bool interval = pitchClasses == 2 || (pitchClasses == 1 && p.namedNotes.size() > 1);
            if (auto name = interval ? TheoryIntervalName(reading, p.namedNotes, language) : std::nullopt)
                p.nameLine = std::move(*name);
        }
        if (naming.showNumerals)
            p.numeral = reading.numeral;
        p.staff = writeStaff(p.notes, p.keyName, &chord, &reading.spelled);
        for (NoteChip& chip : p.chips) {
            const std::string& spelled = reading.spelled[static_cast<std::size_t>(PitchClassOf(chip.midi))];
            if (!chip.melody) {
                // The reading's root may be another tone than the analysis's (a shell).
                chip.root = PitchClassOf(chip.midi) == reading.tones.root;
                if (chip.midi >= 0 && chip.midi < 128)
                    p.keys[static_cast<std::size_t>(chip.midi)]
                        = chip.root ? PianoKeyState::Root : PianoKeyState::Down;
            }
            // A melody note of a chord tone's pitch class is written as that tone, as on the staff.
            if (spelled.empty())
                continue;
            chip.spelling = LocalNoteName(spelled, naming.noteNames);
            chip.text = DisplayNoteSpelling(chip.spelling);
        }
        p.intervalItems.clear();
        for (const std::string& item : intervalLineItems(&reading.tones, p.namedNotes))
            p.intervalItems.push_back(intervalItem(item, language));
        p.intervalLine = joined(p.intervalItems, intervalItemSeparator);
        p.spoken = p.symbol + ", " + p.name + ", " + p.inversion;
        return TheoryAlternates(reading, chord, p.keyName);
    }

} // namespace

bool ChordPresentation::sounds(int midi) const
{
    return std::binary_search(notes.begin(), notes.end(), midi);
}

ChordPresentation makeChordPresentation(const PresentationInput& input)
{
    const TranslationTable& table = canvasTranslations();
    const Language language = input.language;

    ChordPresentation p;
    p.input = input;
    p.notes.assign(input.notes.begin(), input.notes.end());
    p.sustain = input.sustain;
    p.keyName = input.keyName.value_or(std::string());
    const NamingPreferences& naming = input.naming;
    const MelodySplit split = SplitMelody(input.notes, naming.splitNote);
    p.namedNotes.assign(split.named.begin(), split.named.end());
    p.melody.assign(split.melody.begin(), split.melody.end());
    p.splitNote = naming.splitNote;
    p.chord = AnalyzeChord(split.named);
    p.sounding = p.chord && !p.notes.empty();
    p.sustainLabel = translate(table, language, "Sustain");
    p.spoken = translate(table, language, "No notes sounding");
    p.noMidiLine = translate(table, language,
        "No MIDI input: the ALSA sequencer is not available \u2014 Ctrl+K plays from the computer keyboard");
    p.noMidiShortLine = translate(table, language, "No MIDI input \u2014 Ctrl+K plays");

    const ChordResult* chord = p.chordResult();
    p.staff = writeStaff(p.notes, p.keyName, chord);
    const auto isMelody = [&](int midi) { return split.melody.contains(midi); };
    for (const int midi : p.notes) {
        if (midi < 0 || midi >= 128)
            continue;
        p.keys[static_cast<std::size_t>(midi)] = isMelody(midi) ? PianoKeyState::Melody
            : chord && PitchClassOf(midi) == chord->root        ? PianoKeyState::Root
                                                                : PianoKeyState::Down;
    }
    if (!chord)
        return p;

    std::vector<std::string> alternates;
    if (p.sounding) {
        p.symbol = PresentedChordSymbol(
            displaySymbolForChord(chord, p.keyName), naming.noteNames, naming.symbolStyle);
        if (language == Language::Chinese) {
            p.name = ChineseChordName(chord->name);
            p.inversion = ChineseInversionName(chord->inversion);
        } else {
            p.name = translate(table, language, chord->name);
            p.inversion = translate(table, language, chord->inversion);
        }
        p.nameLine = NameLine(chord, language, naming);
        if (naming.showNumerals) {
            if (auto numeral = DegreeNumeral(p.keyName, chord))
                p.numeral = std::move(*numeral);
        }
        p.spoken = p.symbol + ", " + p.name + ", " + p.inversion;
        p.chips.reserve(p.notes.size());
        for (const int midi : p.notes) {
            NoteChip chip;
            chip.midi = midi;
            chip.spelling = LocalNoteName(
                spellPitchClass(PitchClassOf(midi), midi, p.keyName, chord), naming.noteNames);
            chip.text = DisplayNoteSpelling(chip.spelling);
            chip.melody = isMelody(midi);
            chip.root = !chip.melody && PitchClassOf(midi) == chord->root;
            p.chips.push_back(std::move(chip));
        }
        for (const std::string& item : intervalLineItems(chord, p.namedNotes))
            p.intervalItems.push_back(intervalItem(item, language));
        p.intervalLine = joined(p.intervalItems, intervalItemSeparator);
        if (naming.harmony == Harmony::Theory)
            alternates = presentTheory(p, *chord, table);
        else
            alternates = alternateSymbolsForChord(chord, p.keyName);
    }

    for (std::string& alternate : alternates)
        alternate = PresentedChordSymbol(alternate, naming.noteNames, naming.symbolStyle);
    if (!alternates.empty())
        p.alternateLine
            = translate(table, language, "Alternate") + ": " + joined(alternates, alternateSeparator);
    return p;
}

ChordPresenter::ChordPresenter()
    : _presentation(makeChordPresentation({}))
    , _computations(1)
{
}

bool ChordPresenter::update(const PresentationInput& input)
{
    if (input == _presentation.input)
        return false;
    _presentation = makeChordPresentation(input);
    ++_computations;
    return true;
}

} // namespace orvane
