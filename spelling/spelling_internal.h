#pragma once

// Key-resolved forms of the spelling operations, shared by the display
// helpers so that one call looks the key up once.

#include "engine/chord_analysis.h"
#include "spelling/keys.h"

#include <optional>
#include <string>
#include <string_view>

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
// Appends DisplayNoteSpelling(spelling) to out.
void appendDisplaySpelling(std::string& out, std::string_view spelling);

} // namespace orvane::detail
