#include "presentation/naming.h"

#include "engine/pitch.h"
#include "presentation/translations.h"
#include "spelling/spelling.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace orvane {

namespace {

    constexpr std::string_view sharpGlyph = "\xE2\x99\xAF"; // U+266F ♯
    constexpr std::string_view flatGlyph = "\xE2\x99\xAD"; // U+266D ♭
    constexpr std::string_view doubleSharpGlyph = "\xF0\x9D\x84\xAA"; // U+1D12A 𝄪
    constexpr std::string_view doubleFlatGlyph = "\xF0\x9D\x84\xAB"; // U+1D12B 𝄫
    constexpr std::string_view triangle = "\xCE\x94"; // U+0394 Δ
    constexpr std::string_view slashedO = "\xC3\xB8"; // U+00F8 ø
    constexpr std::string_view degreeSign = "\xC2\xB0"; // U+00B0 °

    // Fixed-Do syllables by letter index (C = 0 ... B = 6).
    constexpr std::array<std::string_view, 7> solfegeSyllables { "Do", "Re", "Mi", "Fa", "Sol", "La", "Si" };

    bool isNoteLetter(char c) { return c >= 'A' && c <= 'G'; }

    // The length of the accidental sign starting at `at`, or 0 when none does.
    std::size_t accidentalLength(std::string_view text, std::size_t at)
    {
        const std::string_view rest = text.substr(at);
        if (rest.empty())
            return 0;
        if (rest.front() == '#' || rest.front() == 'b' || rest.front() == 'x')
            return 1;
        for (std::string_view glyph : { sharpGlyph, flatGlyph, doubleSharpGlyph, doubleFlatGlyph }) {
            if (rest.starts_with(glyph))
                return glyph.size();
        }
        return 0;
    }

    // Where the letter's run of accidental signs ends (the letter is at 0).
    std::size_t accidentalRunEnd(std::string_view name)
    {
        std::size_t at = 1;
        while (at < name.size()) {
            const std::size_t length = accidentalLength(name, at);
            if (length == 0)
                break;
            at += length;
        }
        return at;
    }

    // A symbol's slash bass starts after its last "/" when a letter A-G
    // follows it ("6/9" has none); npos otherwise.
    std::size_t slashBassAt(std::string_view symbol)
    {
        const std::size_t slash = symbol.rfind('/');
        if (slash == std::string_view::npos || slash + 1 >= symbol.size() || !isNoteLetter(symbol[slash + 1]))
            return std::string_view::npos;
        return slash;
    }

    std::string presentedToken(std::string_view token, NoteNames names, SymbolStyle style)
    {
        if (token.empty() || !isNoteLetter(token.front()))
            return std::string(token);
        const std::size_t rootEnd = accidentalRunEnd(token);
        const std::size_t slash = slashBassAt(token);
        const std::size_t suffixEnd = slash == std::string_view::npos ? token.size() : slash;
        std::string result = LocalNoteName(token.substr(0, rootEnd), names);
        if (suffixEnd > rootEnd)
            result += StyledSuffix(token.substr(rootEnd, suffixEnd - rootEnd), style);
        if (slash != std::string_view::npos) {
            result += '/';
            result += LocalNoteName(token.substr(slash + 1), names);
        }
        return result;
    }

    bool has(unsigned mask, int interval) { return ((mask >> interval) & 1u) != 0; }

    struct IntervalWords {
        std::string_view english;
        std::string_view chinese;
    };

    // Interval names by semitones from the bass; the fifth and fourth are
    // never asked for (two such notes are a power chord), nor the unison.
    constexpr std::array<IntervalWords, 12> intervalWords { {
        { "", "" },
        { "Minor 2nd", "小二度" },
        { "Major 2nd", "大二度" },
        { "Minor 3rd", "小三度" },
        { "Major 3rd", "大三度" },
        { "", "" },
        { "Tritone", "三全音" },
        { "", "" },
        { "Minor 6th", "小六度" },
        { "Major 6th", "大六度" },
        { "Minor 7th", "小七度" },
        { "Major 7th", "大七度" },
    } };

} // namespace

std::optional<NoteNames> NoteNamesFromCode(std::string_view code)
{
    if (code == "english")
        return NoteNames::English;
    if (code == "german")
        return NoteNames::German;
    if (code == "solfege")
        return NoteNames::Solfege;
    return std::nullopt;
}

std::string_view NoteNamesCode(NoteNames names)
{
    switch (names) {
    case NoteNames::German:
        return "german";
    case NoteNames::Solfege:
        return "solfege";
    case NoteNames::English:
        break;
    }
    return "english";
}

std::optional<MiddleC> MiddleCFromCode(std::string_view code)
{
    if (code == "C3")
        return MiddleC::C3;
    if (code == "C4")
        return MiddleC::C4;
    if (code == "C5")
        return MiddleC::C5;
    return std::nullopt;
}

std::string_view MiddleCCode(MiddleC middleC)
{
    switch (middleC) {
    case MiddleC::C4:
        return "C4";
    case MiddleC::C5:
        return "C5";
    case MiddleC::C3:
        break;
    }
    return "C3";
}

std::optional<SymbolStyle> SymbolStyleFromCode(std::string_view code)
{
    if (code == "standard")
        return SymbolStyle::Standard;
    if (code == "short")
        return SymbolStyle::Short;
    if (code == "jazz")
        return SymbolStyle::Jazz;
    return std::nullopt;
}

std::string_view SymbolStyleCode(SymbolStyle style)
{
    switch (style) {
    case SymbolStyle::Short:
        return "short";
    case SymbolStyle::Jazz:
        return "jazz";
    case SymbolStyle::Standard:
        break;
    }
    return "standard";
}

std::optional<Harmony> HarmonyFromCode(std::string_view code)
{
    if (code == "standard")
        return Harmony::Standard;
    if (code == "theory")
        return Harmony::Theory;
    return std::nullopt;
}

std::string_view HarmonyCode(Harmony harmony) { return harmony == Harmony::Theory ? "theory" : "standard"; }

std::string LocalNoteName(std::string_view name, NoteNames names)
{
    if (names == NoteNames::English || name.empty() || !isNoteLetter(name.front()))
        return std::string(name);
    if (names == NoteNames::Solfege) {
        std::string result(solfegeSyllables[static_cast<std::size_t>(LetterIndexForName(name))]);
        result += name.substr(1);
        return result;
    }
    if (name.front() != 'B')
        return std::string(name);
    const std::size_t runEnd = accidentalRunEnd(name);
    const std::string_view accidentals = name.substr(1, runEnd - 1);
    // In German the letter B alone is the note a semitone below H.
    if (accidentals == "b" || accidentals == flatGlyph)
        return "B" + std::string(name.substr(runEnd));
    return "H" + std::string(name.substr(1));
}

std::string EnglishNoteName(std::string_view shown, NoteNames names)
{
    std::string letter(shown.substr(0, 1));
    std::string_view rest = shown.substr(std::min<std::size_t>(1, shown.size()));
    for (std::size_t index = 0; index < solfegeSyllables.size(); ++index) {
        if (shown.starts_with(solfegeSyllables[index])) {
            letter = std::string(1, "CDEFGAB"[index]);
            rest = shown.substr(solfegeSyllables[index].size());
            break;
        }
    }
    // German: H is B, and B alone is B-flat.
    if (names == NoteNames::German && letter == "H")
        letter = "B";
    else if (names == NoteNames::German && letter == "B" && rest.empty())
        rest = "b";
    std::string signs(rest);
    for (const auto& [glyph, ascii] :
        std::array<std::pair<std::string_view, std::string_view>, 4> { { { sharpGlyph, "#" },
            { flatGlyph, "b" }, { doubleSharpGlyph, "##" }, { doubleFlatGlyph, "bb" } } }) {
        for (std::size_t at = signs.find(glyph); at != std::string::npos; at = signs.find(glyph))
            signs.replace(at, glyph.size(), ascii);
    }
    return letter + signs;
}

std::string StyledSuffix(std::string_view suffix, SymbolStyle style)
{
    if (style == SymbolStyle::Standard)
        return std::string(suffix);
    if (suffix == "maj")
        return {};
    if (style == SymbolStyle::Short)
        return std::string(suffix);
    const auto replaced = [&](std::string_view sign, std::size_t cut) {
        return std::string(sign) + std::string(suffix.substr(cut));
    };
    if (suffix.size() > 3 && suffix.starts_with("maj") && suffix[3] >= '0' && suffix[3] <= '9')
        return replaced(triangle, 3);
    if (suffix.starts_with("m(maj7"))
        return "m(" + replaced(triangle, 5);
    if (suffix.starts_with("m7b5"))
        return replaced(std::string(slashedO) + "7", 4);
    if (suffix.starts_with("dim7"))
        return replaced(std::string(degreeSign) + "7", 4);
    if (suffix == "dim")
        return std::string(degreeSign);
    if (suffix == "aug")
        return "+";
    return std::string(suffix);
}

std::string PresentedChordSymbol(std::string_view symbol, NoteNames names, SymbolStyle style)
{
    if (names == NoteNames::English && style == SymbolStyle::Standard)
        return std::string(symbol);
    // A chord symbol has no spaces; a note list is one name per word.
    std::string result;
    std::size_t start = 0;
    while (true) {
        const std::size_t space = symbol.find(' ', start);
        const std::size_t end = space == std::string_view::npos ? symbol.size() : space;
        result += presentedToken(symbol.substr(start, end - start), names, style);
        if (space == std::string_view::npos)
            break;
        result += ' ';
        start = space + 1;
    }
    return result;
}

std::string KeyTitle(const OVKey& key, NoteNames names, Language language)
{
    const std::string& tonic = key.tonic();
    std::string written = tonic.substr(0, 1);
    for (std::size_t i = 1; i < tonic.size(); ++i) {
        if (tonic[i] == '#')
            written += sharpGlyph;
        else if (tonic[i] == 'b')
            written += flatGlyph;
        else
            written += tonic[i];
    }
    return LocalNoteName(written, names) + " "
        + translate(controllerTranslations(), language, key.minor() ? "minor" : "major");
}

int OctaveOffset(MiddleC middleC)
{
    switch (middleC) {
    case MiddleC::C4:
        return 1;
    case MiddleC::C5:
        return 2;
    case MiddleC::C3:
        break;
    }
    return 0;
}

int OctaveNumber(int midiNote, MiddleC middleC)
{
    // The same numbering as NoteName: no octave below 0 in the C3 system.
    const int plain = midiNote >= 24 ? midiNote / 12 - 2 : 0;
    return plain + OctaveOffset(middleC);
}

std::string NoteNameWithOctave(int midiNote, const NamingPreferences& preferences)
{
    return LocalNoteName(sharpNames[static_cast<std::size_t>(PitchClassOf(midiNote))], preferences.noteNames)
        + std::to_string(OctaveNumber(midiNote, preferences.middleC));
}

std::optional<int> MidiNoteForName(std::string_view name, MiddleC middleC)
{
    if (name.empty() || !isNoteLetter(name.front()))
        return std::nullopt;
    std::size_t at = 1;
    int accidentals = 0;
    while (at < name.size() && at <= 2 && (name[at] == '#' || name[at] == 'b')) {
        accidentals += name[at] == '#' ? 1 : -1;
        ++at;
    }
    std::string_view digits = name.substr(at);
    bool negative = false;
    if (!digits.empty() && (digits.front() == '-' || digits.front() == '+')) {
        negative = digits.front() == '-';
        digits.remove_prefix(1);
    }
    if (digits.empty() || digits.size() > 4)
        return std::nullopt;
    int octave = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return std::nullopt;
        octave = octave * 10 + (c - '0');
    }
    if (negative)
        octave = -octave;
    const int note = (octave - OctaveOffset(middleC) + 2) * 12
        + NaturalPitchForLetter(LetterIndexForName(name)) + accidentals;
    if (note < 0 || note > 127)
        return std::nullopt;
    return note;
}

std::string DegreeNumeral(const OVKey& key, std::string_view rootSpelling, std::span<const int> pitchClasses)
{
    static constexpr std::array<std::string_view, 7> upper { "I", "II", "III", "IV", "V", "VI", "VII" };
    static constexpr std::array<std::string_view, 7> lower { "i", "ii", "iii", "iv", "v", "vi", "vii" };

    const int degree = ((LetterIndexForName(rootSpelling) - LetterIndexForName(key.tonic())) % 7 + 7) % 7;
    const int root = PitchClassForName(rootSpelling);
    unsigned intervals = 1; // the root itself
    for (int pc : pitchClasses)
        intervals |= 1u << PitchClassOf(pc - root);

    std::string numeral;
    switch (PitchClassOf(root - key.scalePitchClasses()[static_cast<std::size_t>(degree)])) {
    case 1:
        numeral = sharpGlyph;
        break;
    case 2:
        numeral = std::string(sharpGlyph) + std::string(sharpGlyph);
        break;
    case 11:
        numeral = flatGlyph;
        break;
    case 10:
        numeral = std::string(flatGlyph) + std::string(flatGlyph);
        break;
    default:
        break;
    }
    const bool minorThird = has(intervals, 3) && !has(intervals, 4);
    numeral += (minorThird ? lower : upper)[static_cast<std::size_t>(degree)];

    const auto all = [&](std::initializer_list<int> wanted) {
        for (int interval : wanted) {
            if (!has(intervals, interval))
                return false;
        }
        return true;
    };
    if (all({ 3, 6, 9 }) && !has(intervals, 10))
        numeral += std::string(degreeSign) + "7";
    else if (all({ 3, 6, 10 }))
        numeral += std::string(slashedO) + "7";
    else if (all({ 3, 6 }) && !has(intervals, 7))
        numeral += degreeSign;
    else if (all({ 4, 8 }) && !has(intervals, 7))
        numeral += "+";
    else if (has(intervals, 11))
        numeral += "maj7";
    else if (has(intervals, 10))
        numeral += "7";
    return numeral;
}

std::optional<std::string> DegreeNumeral(std::string_view keyName, const ChordResult* chord)
{
    const OVKey* key = OVKey::keyNamed(keyName);
    if (key == nullptr || chord == nullptr || chord->name == "Single note"
        || chord->name == "Unclassified pitch set")
        return std::nullopt;
    const std::optional<std::string> root = rootNameForChord(chord, keyName);
    if (!root || root->empty())
        return std::nullopt;
    std::array<int, 12> pitchClasses {};
    std::size_t count = 0;
    for (const ChordInterval& interval : chord->intervals) {
        if (count < pitchClasses.size())
            pitchClasses[count++] = interval.pc;
    }
    return DegreeNumeral(*key, *root, std::span<const int>(pitchClasses.data(), count));
}

std::optional<std::string> IntervalName(const ChordResult* chord, Language language)
{
    if (chord == nullptr || chord->name != "Unclassified pitch set" || chord->intervals.size() != 2)
        return std::nullopt;
    const ChordInterval& first = chord->intervals[0];
    const int other = PitchClassOf(first.pc) == PitchClassOf(chord->bass) ? chord->intervals[1].pc : first.pc;
    const IntervalWords& words = intervalWords[static_cast<std::size_t>(PitchClassOf(other - chord->bass))];
    if (words.english.empty())
        return std::nullopt;
    return std::string(language == Language::Chinese ? words.chinese : words.english);
}

MelodySplit SplitMelody(const std::set<int>& notes, std::optional<int> splitNote)
{
    if (!splitNote)
        return { notes, {} };
    const auto split = notes.lower_bound(*splitNote);
    MelodySplit result { { notes.begin(), split }, { split, notes.end() } };
    if (result.named.empty())
        result.named = notes;
    return result;
}

std::string NameLine(const ChordResult* chord, Language language, const NamingPreferences& preferences)
{
    if (chord == nullptr)
        return {};
    if (preferences.intervalNames) {
        if (auto interval = IntervalName(chord, language))
            return *interval;
    }
    if (language == Language::Chinese)
        return ChineseChordName(chord->name) + "  " + ChineseInversionName(chord->inversion);
    return std::string(chord->name) + "  " + std::string(chord->inversion);
}

} // namespace orvane
