#pragma once

// The texts of a chord object that the key and the naming choices decide,
// named by the rules the display uses, and their packed form: the batch's
// table holds them packed for every pair and key, and a line with other
// choices packs its own the same way.

#include "engine/chord_analysis.h"
#include "presentation/naming.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace orvane {

struct ChordKeyTexts {
    std::string display; // the chord symbol as the display shows it
    std::array<std::string, 12> spelled; // each asked-for pitch class as its chips spell it
    std::vector<std::string> alternates; // the alternative symbols
};

// The texts of a chord in a key ("" for Auto), with the pitch classes whose
// bits are set in `pitchClasses` spelled, in the chosen note names and
// symbol style.
[[nodiscard]] ChordKeyTexts ChordTextsInKey(const ChordResult& chord, std::string_view keyName,
    std::uint16_t pitchClasses, const NamingPreferences& naming);

// Appends the texts packed: the display as a JSON string (a 16-bit size,
// then its bytes), the alternates as JSON strings joined by commas (the
// same), then for each asked-for pitch class from 0 up, a byte's size and
// its spelling as a JSON string followed by a comma.
void AppendPackedKeyTexts(std::string& out, const ChordKeyTexts& texts, std::uint16_t pitchClasses);

// The display and the alternates of packed texts, and where the spellings start.
struct PackedKeyTexts {
    std::string_view display;
    std::string_view alternates;
    const char* spelled;
};

[[nodiscard]] inline PackedKeyTexts ReadPackedKeyTexts(const char* bytes)
{
    const auto sized = [&bytes] {
        std::uint16_t size = 0;
        std::memcpy(&size, bytes, sizeof size);
        const std::string_view text(bytes + sizeof size, size);
        bytes += sizeof size + size;
        return text;
    };
    const std::string_view display = sized();
    const std::string_view alternates = sized();
    return { display, alternates, bytes };
}

} // namespace orvane
