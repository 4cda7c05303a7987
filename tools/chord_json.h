#pragma once

#include "text/json_string.h" // AppendJsonString, for every caller of these

#include <set>
#include <span>
#include <string>
#include <string_view>

namespace orvane {

// The compact JSON object that describes the chord of a set of notes in a
// key ("" for Auto): the analysis fields, then "display", "spelled",
// "alternateSymbols", "intervalItems", "nameLine" and "numeral" (and
// "melody" with a split). No notes give "null".
[[nodiscard]] std::string ChordJsonObject(const std::set<int>& notes, std::string_view keyName);

// Appends the same object for distinct notes in ascending order. Both name
// the chord with the process's naming choices (ChordNaming()).
void AppendChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName);

// The object with the plain English choices, whatever the process's are.
void AppendPlainChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName);

// One line of batch input, "KEY NOTE NOTE ..." with "-" for Auto, answered
// by one line of JSON appended to out (newline included): the chord object,
// "null" for no notes, or {"error": "..."} for a bad line, in which case the
// result is false.
bool AnswerChordLine(std::string_view line, std::string& out);

} // namespace orvane
