#pragma once

#include "engine/key_estimation.h"

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The name of the key table's key that sounds as the estimate: of two
// enharmonic keys the one with fewer accidentals, flats when both have six
// (Gb, Ebm). OVKeyNameForEstimate({3, false}) == "Eb", ({9, true}) == "Am".
[[nodiscard]] std::string OVKeyNameForEstimate(const OVEstimatedKey& key);

// The sound of a key named as the key table names it ("Eb", "C#m");
// nothing for an empty or unknown name.
[[nodiscard]] std::optional<OVEstimatedKey> OVEstimateForKeyName(std::string_view name);

} // namespace orvane
