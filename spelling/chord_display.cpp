#include "spelling/chord_display.h"

#include "engine/pitch.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <span>
#include <vector>

namespace orvane {

namespace {

    constexpr std::string_view doubleSharpGlyph = "\xF0\x9D\x84\xAA"; // U+1D12A
    constexpr std::string_view doubleFlatGlyph = "\xF0\x9D\x84\xAB"; // U+1D12B

    // Staff positions of the signature's marks, in writing order: sharps
    // F C G D A E B, flats B E A D G C F.
    constexpr std::array<int, 7> sharpTreble { 77, 72, 79, 74, 69, 76, 71 };
    constexpr std::array<int, 7> sharpBass { 53, 48, 55, 50, 45, 52, 47 };
    constexpr std::array<int, 7> flatTreble { 71, 76, 69, 74, 67, 72, 65 };
    constexpr std::array<int, 7> flatBass { 47, 52, 45, 50, 43, 48, 41 };

    // Length of the UTF-8 sequence that starts text, at least 1 and never past
    // its end, so that a glyph never follows half a character.
    std::size_t firstCharacterLength(std::string_view text)
    {
        const auto lead = static_cast<unsigned char>(text[0]);
        std::size_t length = 1;
        if (lead >= 0xF0)
            length = 4;
        else if (lead >= 0xE0)
            length = 3;
        else if (lead >= 0xC0)
            length = 2;
        return std::min(length, text.size());
    }

} // namespace

void detail::appendDisplaySpelling(std::string& out, std::string_view spelling)
{
    std::string_view glyph;
    if (spelling.ends_with("##"))
        glyph = doubleSharpGlyph;
    else if (spelling.ends_with("bb"))
        glyph = doubleFlatGlyph;
    if (glyph.empty()) {
        out += spelling;
        return;
    }
    out += spelling.substr(0, firstCharacterLength(spelling));
    out += glyph;
}

std::string_view AccidentalTypeName(AccidentalType type)
{
    switch (type) {
    case AccidentalType::DoubleFlat:
        return "double-flat";
    case AccidentalType::Flat:
        return "flat";
    case AccidentalType::Natural:
        return "natural";
    case AccidentalType::Sharp:
        return "sharp";
    case AccidentalType::DoubleSharp:
        return "double-sharp";
    }
    return "natural";
}

std::string_view suffixForChordSymbol(std::string_view symbol)
{
    if (symbol.empty())
        return {};
    std::size_t start = 1;
    while (start < symbol.size() && (symbol[start] == '#' || symbol[start] == 'b'))
        ++start;
    std::size_t end = symbol.size();
    // Only a slash before a note letter is a bass: the "/9" of "6/9" stays.
    const std::size_t slash = symbol.rfind('/');
    if (slash != std::string_view::npos && slash + 1 < symbol.size() && symbol[slash + 1] >= 'A'
        && symbol[slash + 1] <= 'G')
        end = slash;
    // A slash ahead of the root (no symbol analysis writes) leaves no suffix.
    if (end <= start)
        return {};
    return symbol.substr(start, end - start);
}

std::string DisplayNoteSpelling(std::string_view spelling)
{
    std::string shown;
    detail::appendDisplaySpelling(shown, spelling);
    return shown;
}

void detail::appendDisplaySymbol(std::string& out, ChordSpeller& speller)
{
    const ChordResult* chord = speller.chord();
    if (!chord)
        return;
    if (chord->name == "Unclassified pitch set" || chord->name == "Single note") {
        if (chord->intervals.empty()) {
            out += chord->symbol;
            return;
        }
        // The names in ascending pitch-class order; analysis lists them so already.
        std::array<int, 12> few {};
        std::vector<int> many;
        std::span<int> pitches;
        if (chord->intervals.size() <= few.size()) {
            pitches = std::span<int>(few.data(), chord->intervals.size());
        } else {
            many.resize(chord->intervals.size());
            pitches = many;
        }
        for (std::size_t i = 0; i < pitches.size(); ++i)
            pitches[i] = chord->intervals[i].pc;
        if (!std::is_sorted(pitches.begin(), pitches.end()))
            std::stable_sort(pitches.begin(), pitches.end());
        bool first = true;
        for (const int pc : pitches) {
            if (!first)
                out += ' ';
            first = false;
            out += speller.sounding(pc);
        }
        return;
    }
    const std::string_view rootName = speller.rootName();
    appendDisplaySpelling(out, rootName);
    out += suffixForChordSymbol(chord->symbol);
    const int bass = PitchClassOf(chord->bass);
    if (bass != PitchClassOf(chord->root)) {
        // A chord tone is spelled from the root, anything else as it sounds.
        out += '/';
        appendDisplaySpelling(out, speller.sounding(bass));
    }
}

std::string displaySymbolForChord(const ChordResult* chord, std::string_view keyName)
{
    std::string shown;
    detail::ChordSpeller speller(chord, detail::KeyContext::named(keyName));
    detail::appendDisplaySymbol(shown, speller);
    return shown;
}

std::optional<AccidentalType> accidentalTypeForSpelling(std::string_view spelling, const OVKey* key)
{
    const int accidental = AccidentalCount(spelling);
    int keyAccidental = 0;
    if (key) {
        const int degree = ((LetterIndexForName(spelling) - LetterIndexForName(key->tonic())) % 7 + 7) % 7;
        keyAccidental = AccidentalCount(key->scale()[static_cast<std::size_t>(degree)]);
    }
    if (accidental == keyAccidental)
        return std::nullopt;
    return AccidentalTypeForCount(accidental);
}

std::optional<AccidentalType> AccidentalTypeForCount(int count)
{
    switch (count) {
    case -2:
        return AccidentalType::DoubleFlat;
    case -1:
        return AccidentalType::Flat;
    case 0:
        return AccidentalType::Natural;
    case 1:
        return AccidentalType::Sharp;
    case 2:
        return AccidentalType::DoubleSharp;
    default:
        return std::nullopt;
    }
}

std::vector<KeySignatureMark> keySignatureMarksForKey(std::string_view keyName)
{
    const OVKey* key = OVKey::keyNamed(keyName);
    const int signature = key ? key->signature() : 0;
    if (signature == 0)
        return {};
    const bool sharps = signature > 0;
    // The key table keeps signatures within seven; the clamp guards the tables.
    const auto count = static_cast<std::size_t>(std::min(std::abs(signature), 7));
    std::vector<KeySignatureMark> marks;
    marks.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        if (sharps)
            marks.push_back({ AccidentalType::Sharp, sharpTreble[i], sharpBass[i] });
        else
            marks.push_back({ AccidentalType::Flat, flatTreble[i], flatBass[i] });
    }
    return marks;
}

} // namespace orvane
