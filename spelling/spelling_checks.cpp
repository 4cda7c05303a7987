#include "spelling/spelling_checks.h"

namespace orvane {

const std::vector<KnownKeySymbol>& KnownKeySymbols()
{
    static const std::vector<KnownKeySymbol> symbols {
        { { 57, 60, 66 }, "C", "F#dim/A" },
        { { 57, 60, 66 }, "Bb", "F#dim/A" },
        { { 57, 60, 66 }, "Gm", "F#dim/A" },
        { { 56, 60, 63 }, "C", "Abmaj" },
        { { 58, 61, 64 }, "B", "A#dim" },
        { { 58, 61, 64 }, "Cb", "Bbdim" },
        { { 67, 70, 73 }, "G#m",
            "F\xF0\x9D\x84\xAA"
            "dim" },
        { { 48, 52, 55, 57, 62 }, "C", "C6/9" },
    };
    return symbols;
}

const std::vector<KnownAccidental>& KnownAccidentals()
{
    static const std::vector<KnownAccidental> accidentals {
        { "F##", "G#m", AccidentalType::DoubleSharp },
        { "Bbb", "Ab", AccidentalType::DoubleFlat },
        { "B", "Ab", AccidentalType::Natural },
        { "D", "Ab", AccidentalType::Natural },
        { "A#", "Bb", AccidentalType::Sharp },
    };
    return accidentals;
}

} // namespace orvane
