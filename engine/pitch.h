#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane {

// Plain note names indexed by pitch class (C = 0).
inline constexpr std::array<std::string_view, 12> sharpNames { "C", "C#", "D", "D#", "E", "F", "F#", "G",
    "G#", "A", "A#", "B" };
inline constexpr std::array<std::string_view, 12> flatNames { "C", "Db", "D", "Eb", "E", "F", "Gb", "G", "Ab",
    "A", "Bb", "B" };
// Note letters by letter index (C = 0 ... B = 6) and their natural pitch classes.
inline constexpr std::array<std::string_view, 7> letters { "C", "D", "E", "F", "G", "A", "B" };
inline constexpr std::array<int, 7> naturalPitches { 0, 2, 4, 5, 7, 9, 11 };
// Pitch classes of the black keys; chords on these roots are named with flats.
inline constexpr std::array<int, 5> blackKeyPitchClasses { 1, 3, 6, 8, 10 };

// The pitch class 0-11 of any integer note number: PitchClassOf(-1) == 11.
[[nodiscard]] constexpr int PitchClassOf(int note)
{
    const int remainder = note % 12;
    return remainder < 0 ? remainder + 12 : remainder;
}

// True for pitch classes 1, 3, 6, 8 and 10 (taken modulo 12 first).
[[nodiscard]] constexpr bool IsBlackKeyPitchClass(int pitchClass)
{
    switch (PitchClassOf(pitchClass)) {
    case 1:
    case 3:
    case 6:
    case 8:
    case 10:
        return true;
    default:
        return false;
    }
}

// Natural pitch class of a letter index; the index is taken modulo 7 (-1 is B).
[[nodiscard]] int NaturalPitchForLetter(int letterIndex);

// Letter index 0-6 of a spelling's first character (C = 0 ... B = 6); anything
// else, the empty string and lower-case letters included, gives 0.
// Inline: the batch reads a letter with it for every note name and root.
[[nodiscard]] inline int LetterIndexForName(std::string_view name)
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

// Accidental count of a spelling: "#" +1 and "b" -1 over the characters after
// the first, everything else ignored. AccidentalCount("F##") == 2.
[[nodiscard]] int AccidentalCount(std::string_view name);

// Pitch class of a spelled name: "Cb" -> 11, "F##" -> 7, "" -> 0, "H" -> 0.
[[nodiscard]] int PitchClassForName(std::string_view name);

// The spelling of a pitch class on a letter, up to two accidentals; farther
// than that gives the sharp name. NameForLetterAndPitch(0, 11) == "Cb",
// NameForLetterAndPitch(0, 3) == "D#".
[[nodiscard]] std::string NameForLetterAndPitch(int letterIndex, int pitchClass);
// The same name appended to out, and as a view of static text.
void AppendNameForLetterAndPitch(std::string& out, int letterIndex, int pitchClass);
[[nodiscard]] inline std::string_view NameForLetterAndPitchView(int letterIndex, int pitchClass);

enum class Octave { Without, With };

// Plain sharp name of a MIDI note, with the octave (C3 = 60, notes below 24
// are octave 0) when asked: NoteName(60, Octave::With) == "C3".
[[nodiscard]] std::string NoteName(int midiNote, Octave octave);

namespace detail {

    // Every name for a letter index 0-6 and a pitch class 0-11, worked out
    // at compile time.
    struct LetterPitchNames {
        std::array<std::array<char, 4>, 84> text {};
        std::array<std::uint8_t, 84> size {};
    };
    inline constexpr LetterPitchNames letterPitchNames = [] {
        LetterPitchNames table;
        constexpr std::array<std::string_view, 5> accidentals { "bb", "b", "", "#", "##" };
        for (std::size_t letter = 0; letter < 7; ++letter) {
            for (std::size_t pc = 0; pc < 12; ++pc) {
                const int natural = naturalPitches[letter];
                const int distance = (static_cast<int>(pc) - natural + 18) % 12;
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

    [[nodiscard]] constexpr int wrapped(int value, int modulus)
    {
        const int remainder = value % modulus;
        return remainder < 0 ? remainder + modulus : remainder;
    }

} // namespace detail

// Inline: the batch names every note with it.
inline std::string_view NameForLetterAndPitchView(int letterIndex, int pitchClass)
{
    // Reduced first, so no note number overflows.
    const auto at
        = static_cast<std::size_t>(detail::wrapped(letterIndex, 7) * 12 + detail::wrapped(pitchClass, 12));
    return { detail::letterPitchNames.text[at].data(), detail::letterPitchNames.size[at] };
}

} // namespace orvane
