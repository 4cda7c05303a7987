#pragma once

#include "presentation/language.h"
#include "presentation/naming.h"

#include <optional>
#include <string>
#include <vector>

// The naming choices every mode of orvane-chord takes: --names, --middle-c,
// --style, --numerals, --interval-names, --split, --harmony and --lang.

namespace orvane {

struct ChordNamingChoices {
    NamingPreferences preferences;
    Language language = Language::English;

    bool operator==(const ChordNamingChoices&) const = default;
    // The plain English naming of the analysis, as without any option: only
    // then does a batch line read its texts from the build-time table; any
    // other choice, a new one included, names them through the same
    // functions at run time.
    [[nodiscard]] bool plain() const { return *this == ChordNamingChoices {}; }
};

// The choices for the whole process; plain until set.
[[nodiscard]] const ChordNamingChoices& ChordNaming();
void SetChordNaming(const ChordNamingChoices& choices);

// Whether an argument is one of the naming options, and whether it takes a value.
[[nodiscard]] bool IsNamingOption(std::string_view argument, bool* takesValue = nullptr);

// The command line without its naming options, which are read into
// *choices; on a missing or bad value gives nothing and says why in *error
// ("--names takes english, german or solfege, not \"x\"").
[[nodiscard]] std::optional<std::vector<char*>> TakeNamingOptions(
    int argc, char** argv, ChordNamingChoices* choices, std::string* error);

} // namespace orvane
