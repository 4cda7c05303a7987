#pragma once

// The chord's root as rootNameInKey names it, for every (set, bass) pair and
// every key, written at build time by chord_root_table_writer.

#include "engine/chord_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvane::detail {

// A key's column: its place in OVKey::allKeys(), or this for Auto.
inline constexpr std::size_t autoKeyColumn = 30;
inline constexpr std::size_t rootKeyColumns = 31;

// For pair ordinal p (PackedChord::ordinal) and key column k, the index in
// chordRootNames of rootNameInKey's answer, at p * rootKeyColumns + k.
extern const std::uint8_t chordRootIndex[chordPairCount * rootKeyColumns];
extern const std::string_view chordRootNames[];

} // namespace orvane::detail
