#include "spelling/spelling.h"

#include "engine/pitch.h"
#include "spelling/spelling_internal.h"

#include <algorithm>
#include <climits>
#include <cstdlib>

namespace orvane {

namespace {

    constexpr std::string_view singleNoteName = "Single note";
    constexpr std::string_view unclassifiedName = "Unclassified pitch set";

    std::string sharpName(int pc)
    {
        return std::string(sharpNames[static_cast<std::size_t>(PitchClassOf(pc))]);
    }
    std::string flatName(int pc)
    {
        return std::string(flatNames[static_cast<std::size_t>(PitchClassOf(pc))]);
    }

    // Reads a decimal integer the forgiving way: optional leading blanks and
    // sign, then digits up to the first other character; no digits read as 0.
    // Values beyond int saturate.
    int leadingInteger(std::string_view text)
    {
        std::size_t i = 0;
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n'))
            ++i;
        bool negative = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negative = text[i] == '-';
            ++i;
        }
        long long value = 0;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
            value = value * 10 + (text[i] - '0');
            if (value > INT_MAX)
                return negative ? INT_MIN : INT_MAX;
        }
        return static_cast<int>(negative ? -value : value);
    }

    bool fitsKeyScale(const ChordResult& chord, const OVKey& key)
    {
        return std::all_of(chord.intervals.begin(), chord.intervals.end(),
            [&](const ChordInterval& interval) { return key.scaleSpellingFor(interval.pc) != nullptr; });
    }

    bool fitsBorrowedScale(const ChordResult& chord, const OVKey& key)
    {
        if (!key.borrowedScale())
            return false;
        return std::all_of(chord.intervals.begin(), chord.intervals.end(),
            [&](const ChordInterval& interval) { return key.borrowedSpellingFor(interval.pc) != nullptr; });
    }

    // Sharp or flat name in Auto: flats exactly for a chord on a black-key root.
    std::string autoName(int pc, const ChordResult* chord)
    {
        return preferFlatsForChord(chord) ? flatName(pc) : sharpName(pc);
    }

} // namespace

namespace detail {

    std::string spellInKey(int pc, const OVKey* key)
    {
        pc = PitchClassOf(pc);
        if (key) {
            if (const std::string* spelling = key->scaleSpellingFor(pc))
                return *spelling;
            if (key->signature() < 0)
                return flatName(pc);
        }
        return sharpName(pc);
    }

    std::optional<std::string> rootNameInKey(const ChordResult* chord, const OVKey* key)
    {
        if (!chord)
            return std::nullopt;
        const int root = chord->root;
        if (!key) {
            // Auto keeps the root as chord analysis wrote it.
            const std::string_view symbol = chord->symbol;
            if (!symbol.empty() && symbol[0] >= 'A' && symbol[0] <= 'G') {
                std::string name(1, symbol[0]);
                if (symbol.size() > 1 && (symbol[1] == '#' || symbol[1] == 'b'))
                    name += symbol[1];
                return name;
            }
            return autoName(root, chord);
        }
        const std::string* inScale = key->scaleSpellingFor(root);
        if (inScale && fitsKeyScale(*chord, *key))
            return *inScale;
        if (auto functional = functionalRootForChord(chord, *key))
            return functional;
        if (const std::string* borrowed = key->borrowedSpellingFor(root);
            borrowed && fitsBorrowedScale(*chord, *key))
            return *borrowed;
        if (inScale)
            return *inScale;
        std::string sharp = sharpName(root);
        std::string flat = flatName(root);
        if (sharp == flat)
            return sharp;
        const int sharpCost = spellingCostForChord(chord, sharp);
        const int flatCost = spellingCostForChord(chord, flat);
        if (sharpCost != flatCost)
            return sharpCost < flatCost ? sharp : flat;
        return key->signature() < 0 ? flat : sharp;
    }

    std::string spellSoundingFromRoot(
        int pc, const KeyContext& context, const ChordResult* chord, std::string_view rootName)
    {
        pc = PitchClassOf(pc);
        const bool lone = chord && (chord->name == singleNoteName || chord->name == unclassifiedName);
        if (!lone) {
            if (auto tone = spellPitchClassFromChord(pc, chord, rootName))
                return std::move(*tone);
        }
        if (context.hasKeyName)
            return spellInKey(pc, context.key);
        // A lone note is always written with sharps in Auto.
        if (chord && chord->name == singleNoteName)
            return sharpName(pc);
        return autoName(pc, chord);
    }

    std::string spellSounding(int pc, const KeyContext& context, const ChordResult* chord)
    {
        const bool lone = chord && (chord->name == singleNoteName || chord->name == unclassifiedName);
        std::optional<std::string> root;
        if (!lone)
            root = rootNameInKey(chord, context.key);
        return spellSoundingFromRoot(pc, context, chord, root ? std::string_view(*root) : std::string_view());
    }

    const std::optional<std::string>& ChordSpeller::root()
    {
        if (!rootKnown_) {
            root_ = rootNameInKey(chord_, context_.key);
            rootKnown_ = true;
        }
        return root_;
    }

    const std::string& ChordSpeller::sounding(int pc)
    {
        const auto index = static_cast<std::size_t>(PitchClassOf(pc));
        const auto bit = static_cast<std::uint16_t>(1u << index);
        if ((spelledKnown_ & bit) == 0) {
            const bool lone = chord_ && (chord_->name == singleNoteName || chord_->name == unclassifiedName);
            spelled_[index] = spellSoundingFromRoot(
                static_cast<int>(index), context_, chord_, lone ? std::string_view() : rootName());
            spelledKnown_ = static_cast<std::uint16_t>(spelledKnown_ | bit);
        }
        return spelled_[index];
    }

} // namespace detail

bool preferFlatsForChord(const ChordResult* chord)
{
    if (!chord)
        return false;
    const auto& black = blackKeyPitchClasses;
    return std::find(black.begin(), black.end(), chord->root) != black.end();
}

std::optional<std::string_view> ScaleNameForPitch(std::span<const std::string> scale, int pc)
{
    for (const std::string& entry : scale) {
        if (PitchClassForName(entry) == pc)
            return std::string_view(entry);
    }
    return std::nullopt;
}

std::string spellPitchClass(int pc, int /*midi*/, std::string_view keyName)
{
    return detail::spellInKey(pc, OVKey::keyNamed(keyName));
}

std::string_view intervalLabel(const ChordInterval& interval, const ChordResult* chord)
{
    const std::string_view label = interval.label;
    if (!chord)
        return label;
    const std::string_view name = chord->name;
    if (label == "#11" && name.starts_with("Diminished"))
        return "b5";
    if (label == "13" && name == "Diminished 7th")
        return "bb7";
    return label;
}

int degreeOffsetForInterval(const ChordInterval& interval, const ChordResult* chord)
{
    std::string_view label = intervalLabel(interval, chord);
    std::size_t signs = 0;
    while (signs < label.size() && (label[signs] == '#' || label[signs] == 'b'))
        ++signs;
    label.remove_prefix(signs);
    const int number = leadingInteger(label);
    return number <= 0 ? 0 : (number - 1) % 7;
}

bool chordFitsScale(const ChordResult* chord, std::span<const std::string> scale)
{
    if (scale.empty())
        return false;
    if (!chord)
        return true;
    return std::all_of(chord->intervals.begin(), chord->intervals.end(),
        [&](const ChordInterval& interval) { return ScaleNameForPitch(scale, interval.pc).has_value(); });
}

std::optional<std::string> functionalRootForChord(const ChordResult* chord, const OVKey& key)
{
    if (!chord)
        return std::nullopt;
    const std::string_view name = chord->name;
    const bool isDiminished = name == "Diminished" || name == "Diminished 7th";
    const bool isDominant = name.starts_with("Dominant") && name.find("Sus") == std::string_view::npos
        && name.find("no 3") == std::string_view::npos;
    if (!isDiminished && !isDominant)
        return std::nullopt;
    const Scale& scale = key.scale();
    const auto& pitches = key.scalePitchClasses();
    for (std::size_t degree = 0; degree < scale.size(); ++degree) {
        const int pitch = pitches[degree];
        // A dominant stands a fifth above its target, a leading-tone chord a semitone below.
        const int leadingRoot = (pitch + (isDominant ? 7 : 11)) % 12;
        if (chord->root != leadingRoot)
            continue;
        const int third = (pitches[(degree + 2) % 7] - pitch + 12) % 12;
        const int fifth = (pitches[(degree + 4) % 7] - pitch + 12) % 12;
        if ((third != 3 && third != 4) || fifth != 7)
            continue;
        const int letter = LetterIndexForName(scale[degree]) + (isDominant ? 4 : -1);
        return NameForLetterAndPitch(letter, chord->root);
    }
    return std::nullopt;
}

int spellingCostForChord(const ChordResult* chord, std::string_view rootName)
{
    if (!chord)
        return 0;
    const int rootLetter = LetterIndexForName(rootName);
    int cost = 0;
    for (const ChordInterval& interval : chord->intervals) {
        const int letter = (rootLetter + degreeOffsetForInterval(interval, chord)) % 7;
        const int accidental = (PitchClassOf(interval.pc) - NaturalPitchForLetter(letter) + 18) % 12 - 6;
        cost += std::max(std::abs(accidental) - 1, 0);
    }
    return cost;
}

std::optional<std::string> rootNameForChord(const ChordResult* chord, std::string_view keyName)
{
    return detail::rootNameInKey(chord, OVKey::keyNamed(keyName));
}

std::optional<std::string> spellPitchClassFromChord(
    int pc, const ChordResult* chord, std::string_view rootName)
{
    if (!chord || rootName.empty())
        return std::nullopt;
    const auto interval = std::find_if(chord->intervals.begin(), chord->intervals.end(),
        [pc](const ChordInterval& candidate) { return candidate.pc == pc; });
    if (interval == chord->intervals.end())
        return std::nullopt;
    // The name depends on pc modulo 12 only; reducing first keeps extreme values in range.
    return NameForLetterAndPitch(
        LetterIndexForName(rootName) + degreeOffsetForInterval(*interval, chord), PitchClassOf(pc));
}

std::string spellPitchClass(int pc, int /*midi*/, std::string_view keyName, const ChordResult* chord)
{
    return detail::spellSounding(pc, detail::KeyContext::named(keyName), chord);
}

} // namespace orvane
