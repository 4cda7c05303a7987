#pragma once

// Key-resolved forms of the spelling operations, shared by the display
// helpers so that one call looks the key up once.

#include "engine/chord_analysis.h"
#include "spelling/keys.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvane::detail {

// `key` is nullptr for Auto or an unknown name; `hasKeyName` tells the two
// apart where they differ (a non-empty name falls back to the key's own
// spelling even when no key carries it).
struct KeyContext {
    const OVKey* key = nullptr;
    bool hasKeyName = false;

    static KeyContext named(std::string_view keyName)
    {
        return { OVKey::keyNamed(keyName), !keyName.empty() };
    }
};

std::string spellInKey(int pc, const OVKey* key);
std::optional<std::string> rootNameInKey(const ChordResult* chord, const OVKey* key);
std::string spellSounding(int pc, const KeyContext& context, const ChordResult* chord);
// spellSounding with the chord's root already named in the key ("" for none).
std::string spellSoundingFromRoot(
    int pc, const KeyContext& context, const ChordResult* chord, std::string_view rootName);

// One chord spelled in one key: the root is named once, and each pitch
// class's sounding spelling on first use. Keeps pointers to the chord.
class ChordSpeller {
public:
    ChordSpeller(const ChordResult* chord, const KeyContext& context)
        : chord_(chord)
        , context_(context)
    {
    }
    [[nodiscard]] const ChordResult* chord() const { return chord_; }
    [[nodiscard]] const KeyContext& context() const { return context_; }
    // rootNameInKey(chord, key), worked out once.
    [[nodiscard]] const std::optional<std::string>& root();
    [[nodiscard]] std::string_view rootName()
    {
        const auto& name = root();
        return name ? std::string_view(*name) : std::string_view();
    }
    // spellSounding(pc, context, chord).
    [[nodiscard]] const std::string& sounding(int pc);

private:
    const ChordResult* chord_;
    KeyContext context_;
    bool rootKnown_ = false;
    std::optional<std::string> root_;
    std::uint16_t spelledKnown_ = 0;
    std::array<std::string, 12> spelled_;
};

// displaySymbolForChord and alternateSymbolsForChord for a speller's chord and key.
void appendDisplaySymbol(std::string& out, ChordSpeller& speller);
[[nodiscard]] std::vector<std::string> alternateSymbols(ChordSpeller& speller);
// Appends DisplayNoteSpelling(spelling) to out.
void appendDisplaySpelling(std::string& out, std::string_view spelling);

} // namespace orvane::detail
