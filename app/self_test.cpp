#include "app/self_test.h"

#include "engine/chord_analysis.h"
#include "engine/chord_checks.h"
#include "engine/pitch.h"
#include "midi/midi_events.h"
#include "midi/ump_event_list.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_checks.h"
#include "spelling/staff_layout.h"
#include "typing/typing_keys.h"
#include "update/download_policy.h"
#include "update/semantic_version.h"
#include "update/update_settings.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

namespace {

    int wrap(int value, int modulus) { return ((value % modulus) + modulus) % modulus; }

    std::optional<ChordResult> chordOf(std::initializer_list<int> notes) { return AnalyzeChord(notes); }

    bool midiPlayback()
    {
        OVMIDIChannelMap channels;
        const std::array<std::uint8_t, 28> records { 9, 0, 60, 100, 9, 1, 60, 100, 8, 0, 60, 0, 11, 0, 64,
            127, 8, 0, 62, 0, 11, 1, 64, 127, 9, 1, 60, 0 };
        OVApplyMIDIEvents(records, channels);
        const bool firstHolds = channels[0].held().empty() && channels[0].sustained().empty()
            && channels[1].held().empty() && channels[1].sustained() == OVNoteSet { 60 };

        const std::array<std::uint8_t, 4> pedalUp { 11, 1, 64, 0 };
        OVApplyMIDIEvents(pedalUp, channels);
        if (!firstHolds) {
            return false;
        }
        if (!channels[0].sustain() || channels[1].sustain() || !channels[1].sustained().empty()) {
            return false;
        }

        // A system Stop in a platform event list empties every channel.
        constexpr std::size_t listBytes = 276;
        UMPEventList list;
        MIDIEventListInit(list, MIDIProtocol::MIDI1);
        const std::array<std::uint32_t, 1> stop { 0x10FC0000u };
        if (!MIDIEventListAdd(list, listBytes, 0, stop)) {
            return false;
        }
        std::vector<std::uint8_t> collected;
        MIDIEventListForEachEvent(list, OVCollectMIDIEvent, collected);
        OVApplyMIDIEvents(collected, channels);
        return channels.empty();
    }

    int accidentalSum(std::string_view spelling) { return AccidentalCount(spelling); }

    bool keySpellingForKey(const OVKey& key)
    {
        const std::string& name = key.name();
        const int signature = key.signature();
        const int count = signature < 0 ? -signature : signature;
        if (keySignatureMarksForKey(name).size() != static_cast<std::size_t>(count)) {
            return false;
        }
        const std::string_view order = signature >= 0 ? "FCGDAEB" : "BEADGCF";
        const std::string_view signatureLetters = order.substr(0, static_cast<std::size_t>(count));
        const int signatureAccidental = signature >= 0 ? 1 : -1;

        const auto& scale = key.scale();
        for (unsigned degree = 0; degree < 7; ++degree) {
            const std::string& spelling = scale[degree];
            const bool inSignature
                = !spelling.empty() && signatureLetters.find(spelling.front()) != std::string_view::npos;
            if (accidentalSum(spelling) != (inSignature ? signatureAccidental : 0)) {
                return false;
            }
            if (accidentalTypeForSpelling(spelling, &key).has_value()) {
                return false;
            }
            const auto triad = OVAnalyzeScaleTriad(scale, degree);
            if (!triad || rootNameForChord(&*triad, name) != spelling) {
                return false;
            }
            for (unsigned step : { 0u, 2u, 4u }) {
                const std::string& tone = scale[(degree + step) % 7];
                const int pc = PitchClassForName(tone);
                if (spellPitchClass(pc, pc + 60, name, &*triad) != tone) {
                    return false;
                }
            }
            if (triad->name != "Diminished") {
                // The leading-tone diminished triad a semitone below the degree.
                const int below = wrap(PitchClassForName(spelling) - 1, 12);
                const auto leading = chordOf({ below + 48, below + 51, below + 54 });
                const auto root = rootNameForChord(&*leading, name);
                if (!root || LetterIndexForName(*root) != wrap(LetterIndexForName(spelling) - 1, 7)
                    || PitchClassForName(*root) != below) {
                    return false;
                }
            }
        }
        if (!key.minor() && key.borrowedScale()) {
            const auto& borrowed = *key.borrowedScale();
            for (unsigned degree : { 2u, 5u, 6u }) {
                const auto triad = OVAnalyzeScaleTriad(borrowed, degree);
                if (!triad || rootNameForChord(&*triad, name) != borrowed[degree]) {
                    return false;
                }
            }
        }
        return true;
    }

    bool keySpelling()
    {
        for (const OVKey& key : OVKey::allKeys()) {
            if (!keySpellingForKey(key)) {
                return false;
            }
        }
        for (const KnownKeySymbol& row : KnownKeySymbols()) {
            const auto chord = AnalyzeChord(std::span<const int>(row.notes));
            if (displaySymbolForChord(chord ? &*chord : nullptr, row.key) != row.shown) {
                return false;
            }
        }
        for (const KnownAccidental& row : KnownAccidentals()) {
            if (accidentalTypeForSpelling(row.spelling, OVKey::keyNamed(row.key)) != row.expected) {
                return false;
            }
        }
        return true;
    }

    bool typingMaps()
    {
        const std::map<char, int> characters { { 'a', 0 }, { 'w', 1 }, { 's', 2 }, { 'e', 3 }, { 'd', 4 },
            { 'f', 5 }, { 't', 6 }, { 'g', 7 }, { 'y', 8 }, { 'h', 9 }, { 'u', 10 }, { 'j', 11 }, { 'k', 12 },
            { 'o', 13 }, { 'l', 14 }, { 'p', 15 }, { ';', 16 }, { '\'', 17 } };
        if (virtualKeyMap() != characters) {
            return false;
        }
        const std::map<KeyCode, int> codes { { 0, 0 }, { 13, 1 }, { 1, 2 }, { 14, 3 }, { 2, 4 }, { 3, 5 },
            { 17, 6 }, { 5, 7 }, { 16, 8 }, { 4, 9 }, { 32, 10 }, { 38, 11 }, { 40, 12 }, { 31, 13 },
            { 37, 14 }, { 35, 15 }, { 41, 16 }, { 39, 17 } };
        if (virtualHardwareKeyMap() != codes) {
            return false;
        }
        return whiteKeyIndexBeforeBlackOffset(13) == 7 && whiteKeyIndexBeforeBlackOffset(15) == 8;
    }

    bool versionsAndDownloads()
    {
        if (!OVSemanticVersionParts(std::string_view("1.0.0"))
            || !OVSemanticVersionParts(std::string_view("v2.10.3"))
            || OVSemanticVersionParts(std::string_view("1.0"))
            || OVSemanticVersionParts(std::string_view("1.0.0-beta"))) {
            return false;
        }
        if (OVCompareSemanticVersions(std::string_view("1.9.9"), std::string_view("1.10.0")) != -1
            || OVCompareSemanticVersions(std::string_view("2.0.0"), std::string_view("1.99.99")) != 1
            || OVCompareSemanticVersions(std::string_view("1.0.0"), std::string_view("1.0.0")) != 0) {
            return false;
        }
        return OVIsAllowedDownloadURL(std::string_view(SelfTestReleasePageURL()))
            && OVIsAllowedDownloadURL(std::string_view(SelfTestProductPageURL()))
            && !OVIsAllowedDownloadURL(std::string_view(SelfTestInsecureReleasePageURL()))
            && !OVIsAllowedDownloadURL(std::string_view(SelfTestUnrelatedHostURL()));
    }

    bool alternativeNames()
    {
        const auto chord = chordOf({ 55, 59, 63, 65, 68 });
        if (!chord || chord->symbol != "G7(b9,b13)") {
            return false;
        }
        const auto names = alternateSymbolsForChord(&*chord, "");
        const auto has = [&](std::string_view name) {
            return std::find(names.begin(), names.end(), name) != names.end();
        };
        return has("G7(b9,#5)") && has("Abm6/G");
    }

    bool symbolSweep()
    {
        bool clean = true;
        ForEachOctaveSubset(3, 6, [&](std::span<const int> notes) {
            const auto chord = AnalyzeChord(notes);
            const std::string symbol = chord ? std::string(chord->symbol) : std::string();
            for (const std::string_view bad : brokenSymbolParts) {
                clean = clean && symbol.find(bad) == std::string::npos;
            }
        });
        return clean;
    }

    bool inRange(int value, int low, int high) { return value >= low && value <= high; }

    bool spellingAndStaff()
    {
        const auto minorSeventh = chordOf({ 60, 63, 67, 70 });
        if (spellPitchClass(3, 63, "", &*minorSeventh) != "Eb"
            || spellPitchClass(10, 70, "", &*minorSeventh) != "Bb"
            || spellPitchClass(3, 63, "C", &*minorSeventh) != "Eb"
            || spellPitchClass(10, 70, "C", &*minorSeventh) != "Bb") {
            return false;
        }
        const auto inD = chordOf({ 61, 65, 66, 71 });
        if (spellPitchClass(1, 61, "D", &*inD) != "C#" || spellPitchClass(5, 65, "D", &*inD) != "E#"
            || spellPitchClass(6, 66, "D", &*inD) != "F#" || spellPitchClass(11, 71, "D", &*inD) != "B"
            || displaySymbolForChord(&*inD, "D").rfind("F#", 0) != 0) {
            return false;
        }
        if (DiatonicIndexForSpelling(65, "E#") != DiatonicIndexForSpelling(64, "E")
            || DiatonicIndexForSpelling(71, "Cb") != DiatonicIndexForSpelling(72, "C")) {
            return false;
        }
        const auto single = chordOf({ 61 });
        if (spellPitchClass(1, 61, "", &*single) != "C#") {
            return false;
        }
        if (DiatonicIndexForSpelling(61, "C#") != 28 || DiatonicIndexForSpelling(48, "C") != 21
            || NoteName(60, Octave::With) != "C3" || DiatonicIndexForSpelling(60, "C") != 28
            || DiatonicIndexForSpelling(59, "B") != 27) {
            return false;
        }
        if (inRange(DiatonicIndexForSpelling(60, "C"), 29, 39)
            || !inRange(DiatonicIndexForSpelling(59, "B"), 17, 27)) {
            return false;
        }
        const struct {
            int midi;
            std::string_view spelling;
            bool treble;
            int lines;
        } ledgers[] = {
            { 60, "C", true, 1 },
            { 81, "A", true, 1 },
            { 84, "C", true, 2 },
            { 40, "E", false, 1 },
            { 36, "C", false, 2 },
        };
        for (const auto& row : ledgers) {
            if (LedgerLineCount(DiatonicIndexForSpelling(row.midi, row.spelling), row.treble) != row.lines) {
                return false;
            }
        }
        return inRange(DiatonicIndexForSpelling(59, "B"), 17, 27) && DiatonicIndexForSpelling(43, "G") == 18;
    }

    bool chordSymbols()
    {
        for (const KnownChord& known : KnownChords()) {
            if (!IsKnownAnalysis(known, AnalyzeChord(std::span<const int>(known.notes)))) {
                return false;
            }
        }
        return true;
    }

} // namespace

int RunSelfTest()
{
    bool passed = true;
    if (!midiPlayback()) {
        std::fputs("MIDI playback self-test failed\n", stderr);
        passed = false;
    }
    if (!keySpelling()) {
        std::fputs("Major/minor key spelling self-test failed\n", stderr);
        passed = false;
    }
    passed = typingMaps() && passed;
    passed = versionsAndDownloads() && passed;
    passed = alternativeNames() && passed;
    passed = symbolSweep() && passed;
    passed = spellingAndStaff() && passed;
    passed = chordSymbols() && passed;
    std::printf("%s\n", passed ? "Chord engine self-test passed" : "Chord engine self-test failed");
    std::fflush(stdout);
    return passed ? 0 : 1;
}

} // namespace orvane
