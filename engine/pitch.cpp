#include "engine/pitch.h"

#include <cstddef>
#include <cstdint>

namespace orvane {

namespace {

    [[nodiscard]] constexpr int wrap(int value, int modulus)
    {
        const int remainder = value % modulus;
        return remainder < 0 ? remainder + modulus : remainder;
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

std::string_view NameForLetterAndPitchView(int letterIndex, int pitchClass)
{
    // Every name for a letter index 0-6 and a pitch class 0-11, worked out once.
    struct Names {
        std::array<std::array<char, 4>, 84> text {};
        std::array<std::uint8_t, 84> size {};
    };
    static constexpr Names names = [] {
        Names table;
        constexpr std::array<std::string_view, 5> accidentals { "bb", "b", "", "#", "##" };
        for (std::size_t letter = 0; letter < 7; ++letter) {
            for (std::size_t pc = 0; pc < 12; ++pc) {
                const int natural = naturalPitches[letter];
                const int distance = wrap(static_cast<int>(pc) - natural + 18, 12);
                const std::size_t at = letter * 12 + pc;
                std::string_view first = letters[letter];
                std::string_view second;
                if (distance < 4 || distance > 8)
                    first = sharpNames[pc];
                else
                    second = accidentals[static_cast<std::size_t>(distance - 4)];
                std::size_t length = 0;
                for (const char c : first)
                    table.text[at][length++] = c;
                for (const char c : second)
                    table.text[at][length++] = c;
                table.size[at] = static_cast<std::uint8_t>(length);
            }
        }
        return table;
    }();
    // Reduced first, so no note number overflows.
    const auto at = static_cast<std::size_t>(wrap(letterIndex, 7) * 12 + wrap(pitchClass, 12));
    return { names.text[at].data(), names.size[at] };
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
    const int number = midiNote >= 24 ? midiNote / 12 - 2 : 0;
    return name + std::to_string(number);
}

} // namespace orvane
