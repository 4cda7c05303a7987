#include "engine/pitch.h"

#include <cstddef>

namespace orvane {

namespace {

    [[nodiscard]] constexpr int wrap(int value, int modulus)
    {
        return ((value % modulus) + modulus) % modulus;
    }

} // namespace

int NaturalPitchForLetter(int letterIndex)
{
    return naturalPitches[static_cast<std::size_t>(wrap(letterIndex, 7))];
}

int LetterIndexForName(std::string_view name)
{
    if (name.empty()) {
        return 0;
    }
    switch (name.front()) {
    case 'C':
        return 0;
    case 'D':
        return 1;
    case 'E':
        return 2;
    case 'F':
        return 3;
    case 'G':
        return 4;
    case 'A':
        return 5;
    case 'B':
        return 6;
    default:
        return 0;
    }
}

int AccidentalCount(std::string_view name)
{
    int sum = 0;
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
    return static_cast<int>(((sum % 12) + 12) % 12);
}

void AppendNameForLetterAndPitch(std::string& out, int letterIndex, int pitchClass)
{
    const int letter = wrap(letterIndex, 7);
    const int natural = naturalPitches[static_cast<std::size_t>(letter)];
    pitchClass = wrap(pitchClass, 12); // reduced first, so no note number overflows
    const int distance = wrap(pitchClass - natural + 18, 12);
    if (distance < 4 || distance > 8) {
        out += sharpNames[static_cast<std::size_t>(pitchClass)];
        return;
    }
    // Distance 6 is the natural; each step either side one more sharp or flat.
    static constexpr std::array<std::string_view, 5> accidentals { "bb", "b", "", "#", "##" };
    out += letters[static_cast<std::size_t>(letter)];
    out += accidentals[static_cast<std::size_t>(distance - 4)];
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
    const int number = midiNote >= 24 ? midiNote / 12 - 2 : 0;
    return name + std::to_string(number);
}

} // namespace orvane
