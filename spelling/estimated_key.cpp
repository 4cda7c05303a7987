#include "spelling/estimated_key.h"

#include "engine/pitch.h"
#include "spelling/keys.h"

#include <cstdlib>

namespace orvane {

std::string OVKeyNameForEstimate(const OVEstimatedKey& estimate)
{
    const int tonic = PitchClassOf(estimate.tonic);
    const OVKey* chosen = nullptr;
    for (const OVKey& key : OVKey::allKeys()) {
        if (key.minor() != estimate.minor || PitchClassForName(key.tonic()) != tonic)
            continue;
        const int accidentals = std::abs(key.signature());
        const int chosenAccidentals = chosen ? std::abs(chosen->signature()) : 8;
        if (accidentals < chosenAccidentals || (accidentals == chosenAccidentals && key.signature() < 0))
            chosen = &key;
    }
    // Every pitch class has a major and a minor key in the table.
    return chosen ? chosen->name() : std::string();
}

std::optional<OVEstimatedKey> OVEstimateForKeyName(std::string_view name)
{
    const OVKey* key = OVKey::keyNamed(name);
    if (key == nullptr)
        return std::nullopt;
    return OVEstimatedKey { PitchClassForName(key->tonic()), key->minor() };
}

} // namespace orvane
