#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// The key a command line names, as the key table names it ("Eb", "F#m"),
// or "" for Auto. Accepted, with white space around ignored:
// - Auto: "-", "Auto" in any letter case, and the key menu's "Key: Auto"
//   (also in Chinese, "调性: 自动" or "自动");
// - a key's own name: "C", "Eb", "F#m", "Bbm";
// - the name the key menu shows: a tonic (letter, then "#", "♯", "b" or "♭")
//   and "major" or "minor" in any letter case, or "大调" or "小调":
//   "E♭ major", "A minor", "F# Minor", "B♭ 小调".
// Anything else, a key the table does not hold ("Cb minor") included, gives
// nothing.
[[nodiscard]] std::optional<std::string> KeyNameForArgument(std::string_view argument);

// True for the key argument that asks for the key to be estimated from the
// notes: "detect" in any letter case, the key menu's "Detect Key", or its
// Chinese "检测调性", white space around ignored.
[[nodiscard]] bool IsDetectKeyArgument(std::string_view argument);

// How the accepted forms are written, for usage texts.
inline constexpr std::string_view keyArgumentForms
    = "KEY is a key name (C, Eb, F#m, Bbm), as the key menu shows it (\"E\u266d major\",\n"
      "\"A minor\", \"F# minor\"), or Auto (also \"-\").\n";

} // namespace orvane
