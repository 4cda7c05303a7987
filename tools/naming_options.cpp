#include "tools/naming_options.h"

#include "tools/note_parse.h"

#include <array>
#include <string_view>

namespace orvane {

namespace {

    ChordNamingChoices& choicesInUse()
    {
        static ChordNamingChoices choices;
        return choices;
    }

    struct NamingOption {
        std::string_view name;
        bool takesValue;
    };
    constexpr std::array<NamingOption, 8> namingOptions { {
        { "--names", true },
        { "--middle-c", true },
        { "--style", true },
        { "--split", true },
        { "--harmony", true },
        { "--lang", true },
        { "--numerals", false },
        { "--interval-names", false },
    } };

    std::string badValue(std::string_view option, std::string_view allowed, std::string_view value)
    {
        return std::string(option) + " takes " + std::string(allowed) + ", not \"" + PrintableToken(value)
            + "\"";
    }

} // namespace

const ChordNamingChoices& ChordNaming() { return choicesInUse(); }

void SetChordNaming(const ChordNamingChoices& choices) { choicesInUse() = choices; }

bool IsNamingOption(std::string_view argument, bool* takesValue)
{
    for (const NamingOption& option : namingOptions) {
        if (option.name == argument) {
            if (takesValue != nullptr)
                *takesValue = option.takesValue;
            return true;
        }
    }
    return false;
}

std::optional<std::vector<char*>> TakeNamingOptions(
    int argc, char** argv, ChordNamingChoices* choices, std::string* error)
{
    std::optional<std::string_view> split;
    std::vector<char*> rest;
    rest.reserve(static_cast<std::size_t>(argc) + 1);
    if (argc > 0)
        rest.push_back(argv[0]);
    for (int i = 1; i < argc; ++i) {
        const std::string_view argument = argv[i];
        bool takesValue = false;
        if (!IsNamingOption(argument, &takesValue)) {
            rest.push_back(argv[i]);
            continue;
        }
        if (argument == "--numerals") {
            choices->preferences.showNumerals = true;
            continue;
        }
        if (argument == "--interval-names") {
            choices->preferences.intervalNames = true;
            continue;
        }
        if (i + 1 >= argc) {
            *error = std::string(argument) + " needs a value";
            return std::nullopt;
        }
        const std::string_view value = argv[++i];
        if (argument == "--names") {
            const auto names = NoteNamesFromCode(value);
            if (!names) {
                *error = badValue(argument, "english, german or solfege", value);
                return std::nullopt;
            }
            choices->preferences.noteNames = *names;
        } else if (argument == "--middle-c") {
            const auto middleC = MiddleCFromCode(value);
            if (!middleC) {
                *error = badValue(argument, "C3, C4 or C5", value);
                return std::nullopt;
            }
            choices->preferences.middleC = *middleC;
        } else if (argument == "--style") {
            const auto style = SymbolStyleFromCode(value);
            if (!style) {
                *error = badValue(argument, "standard, short or jazz", value);
                return std::nullopt;
            }
            choices->preferences.symbolStyle = *style;
        } else if (argument == "--harmony") {
            const auto harmony = HarmonyFromCode(value);
            if (!harmony) {
                *error = badValue(argument, "standard or theory", value);
                return std::nullopt;
            }
            choices->preferences.harmony = *harmony;
        } else if (argument == "--lang") {
            if (value != "en" && value != "zh") {
                *error = badValue(argument, "en or zh", value);
                return std::nullopt;
            }
            choices->language = LanguageFromCode(value);
        } else if (argument == "--split") {
            split = value;
        }
    }
    // Read last, in the numbering the command line chose wherever it stands.
    if (split) {
        const auto note = ParseNoteToken(*split, nullptr, OctaveOffset(choices->preferences.middleC));
        if (!note) {
            *error = badValue("--split", "a note 0-127 or a name with octave", *split);
            return std::nullopt;
        }
        choices->preferences.splitNote = *note;
    }
    rest.push_back(nullptr);
    return rest;
}

} // namespace orvane
