#pragma once

#include "engine/chord_analysis.h"
#include "tools/naming_options.h"

#include <span>
#include <string>
#include <string_view>

// The whole chord object for naming choices other than the plain English
// ones.

namespace orvane {

// Appends the chord object of distinct notes in ascending order, named with
// the choices: the chord is named from the notes below the split (all of
// them without one), the analysis keys stay the engine's, "display",
// "spelled" (every sounding note), "alternateSymbols" and "intervalItems"
// follow the choices, then "nameLine", "numeral" and, with a split,
// "melody". No notes give "null".
void AppendNamedChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName,
    const ChordNamingChoices& choices);

} // namespace orvane
