/*
 * Builds the fixed table of thirty keys and finds a key by its name. Each key spells its scale
 * once, in its constructor, and derives from it an index from pitch class to degree, so later
 * lookups need no name parsing. The table and the packed names used for searching are made on
 * first use and share one order, which is what ties a found name to its key.
 */
#include "spelling/keys.h"

#include "engine/pitch.h"

#include <cstdint>

namespace orvane {

namespace {

    // Semitones of each degree above the tonic.
    constexpr std::array<int, 7> majorOffsets { 0, 2, 4, 5, 7, 9, 11 };
    constexpr std::array<int, 7> minorOffsets { 0, 2, 3, 5, 7, 8, 10 };

    // Tonics ordered from seven sharps down to seven flats; position i has
    // signature 7 - i.
    constexpr std::array<std::string_view, 15> majorTonics { "C#", "F#", "B", "E", "A", "D", "G", "C", "F",
        "Bb", "Eb", "Ab", "Db", "Gb", "Cb" };
    // Same positions as the majors: index 12 is Bb, so Bb minor has signature 7 - 12 = -5.
    constexpr std::array<std::string_view, 15> minorTonics { "A#", "D#", "G#", "C#", "F#", "B", "E", "A", "D",
        "G", "C", "F", "Bb", "Eb", "Ab" };

    // Degree of the first entry of `scale` that sounds as each pitch class.
    std::array<signed char, 12> indexByPitchClass(const Scale& scale)
    {
        std::array<signed char, 12> index {};
        // Degree 0 is the tonic, so a missing pitch class needs a negative mark.
        index.fill(-1);
        for (std::size_t degree = 0; degree < scale.size(); ++degree) {
            auto& slot = index[static_cast<std::size_t>(PitchClassForName(scale[degree]))];
            if (slot < 0)
                slot = static_cast<signed char>(degree);
        }
        return index;
    }

} // namespace

Scale ScaleForTonic(std::string_view tonic, bool minor)
{
    const int letter = LetterIndexForName(tonic);
    const int pitch = PitchClassForName(tonic);
    const auto& offsets = minor ? minorOffsets : majorOffsets;
    Scale scale;
    // Letters advance by one per degree whatever the pitch does: the fourth of Db is (1 + 5) % 12
    // = 6 on the letter G, hence Gb and not F#.
    for (std::size_t degree = 0; degree < scale.size(); ++degree)
        scale[degree]
            = NameForLetterAndPitch(letter + static_cast<int>(degree), (pitch + offsets[degree]) % 12);
    return scale;
}

OVKey::OVKey(std::string_view tonic, bool minor, int signature)
    : name_(tonic)
    , tonic_(tonic)
    , minor_(minor)
    , signature_(signature)
    , scale_(ScaleForTonic(tonic, minor))
{
    if (minor)
        name_ += 'm';
    else
        borrowedScale_ = ScaleForTonic(tonic, true);
    for (std::size_t degree = 0; degree < scale_.size(); ++degree)
        scalePitchClasses_[degree] = PitchClassForName(scale_[degree]);
    scaleIndex_ = indexByPitchClass(scale_);
    // Zeros would point at the tonic, so absence is written explicitly; a minor key keeps this
    // state.
    borrowedIndex_.fill(-1);
    if (borrowedScale_)
        borrowedIndex_ = indexByPitchClass(*borrowedScale_);
}

const std::vector<OVKey>& OVKey::allKeys()
{
    static const std::vector<OVKey> keys = [] {
        std::vector<OVKey> table;
        table.reserve(majorTonics.size() + minorTonics.size());
        for (std::size_t i = 0; i < majorTonics.size(); ++i)
            table.emplace_back(majorTonics[i], false, 7 - static_cast<int>(i));
        for (std::size_t i = 0; i < minorTonics.size(); ++i)
            table.emplace_back(minorTonics[i], true, 7 - static_cast<int>(i));
        return table;
    }();
    return keys;
}

const OVKey* OVKey::keyNamed(std::string_view name)
{
    // Every key name has one to three characters; packed into a word, a name
    // is found by comparing words.
    const auto packed = [](std::string_view text) {
        // The length goes in the low byte and the characters in the three above it, so "Bb" packs
        // to 0x624202 and cannot equal a longer name.
        std::uint32_t word = static_cast<std::uint32_t>(text.size());
        for (std::size_t i = 0; i < text.size(); ++i)
            word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i + 1));
        return word;
    };
    // Must precede the packing: a fourth character would need a shift by 32, the full width of the
    // word.
    if (name.empty() || name.size() > 3)
        return nullptr;
    static const std::vector<std::uint32_t> words = [&] {
        std::vector<std::uint32_t> table;
        for (const OVKey& key : allKeys())
            table.push_back(packed(key.name()));
        return table;
    }();
    const std::uint32_t wanted = packed(name);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (words[i] == wanted)
            return &allKeys()[i];
    }
    return nullptr;
}

} // namespace orvane
