/*
 * Converts between letter indexes, spelled note names, pitch classes and MIDI note numbers, using
 * the constant tables and the inline view function of the header. Spellings are read as one letter
 * followed by accidentals.
 */
#include "engine/pitch.h"

#include <cstddef>
#include <cstdint>

namespace orvane {

int NaturalPitchForLetter(int letterIndex)
{
    return naturalPitches[static_cast<std::size_t>(detail::wrapped(letterIndex, 7))];
}

int AccidentalCount(std::string_view name)
{
    int sum = 0;
    // Skips the letter, so the first character is not taken for a flat.
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '#') {
            ++sum;
        } else if (name[i] == 'b') {
            --sum;
        }
    }
    return sum;
}

int PitchClassForName(std::string_view name)
{
    // Long runs of accidentals must not overflow; only the sum modulo 12 matters.
    long long sum = NaturalPitchForLetter(LetterIndexForName(name));
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] == '#') {
            ++sum;
        } else if (name[i] == 'b') {
            --sum;
        }
    }
    // The remainder of a negative sum is negative, hence the added 12: "Cb" sums to -1 and gives
    // 11.
    return static_cast<int>(((sum % 12) + 12) % 12);
}

void AppendNameForLetterAndPitch(std::string& out, int letterIndex, int pitchClass)
{
    out += NameForLetterAndPitchView(letterIndex, pitchClass);
}

std::string NameForLetterAndPitch(int letterIndex, int pitchClass)
{
    std::string name;
    AppendNameForLetterAndPitch(name, letterIndex, pitchClass);
    return name;
}

std::string NoteName(int midiNote, Octave octave)
{
    std::string name(sharpNames[static_cast<std::size_t>(PitchClassOf(midiNote))]);
    if (octave == Octave::Without) {
        return name;
    }
    // 60 / 12 - 2 is 3. Notes 12 and 24 both come out as C0.
    const int number = midiNote >= 24 ? midiNote / 12 - 2 : 0;
    return name + std::to_string(number);
}

} // namespace orvane
