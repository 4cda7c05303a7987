#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace orvane {

// Texts that arrive from the update service are shown only after these
// functions: nothing in them may steer how the rest of a dialog reads, and
// none may make it larger than a screen.

// The UTF-8 text without the characters that reorder or hide what a reader
// sees: the bidirectional embeddings and overrides U+202A-U+202E, the
// isolates U+2066-U+2069, the marks U+200E and U+200F, and every C0 and C1
// control (U+0000-U+001F, U+007F-U+009F) except line feed and tab. A byte
// that is not part of valid UTF-8 becomes U+FFFD.
// StripInvisibleControls("github.com\u202Emoc.live") == "github.commoc.live".
[[nodiscard]] std::string StripInvisibleControls(std::string_view text);

// Limits of what a dialog shows of the service's texts.
inline constexpr std::size_t maximumShownVersionLength = 64; // code points
inline constexpr std::size_t maximumShownNotesLength = 1500; // code points
inline constexpr std::size_t maximumShownNotesLines = 16;
// A run without spaces or line breaks longer than this is broken into lines
// of this length, so one long word cannot widen a dialog.
inline constexpr std::size_t maximumShownWordLength = 80; // code points

// The version as a dialog shows it: stripped as above, line breaks and tabs
// turned into spaces, white space trimmed from both ends, and cut to
// maximumShownVersionLength code points, the last of which is then "…".
[[nodiscard]] std::string ShownUpdateVersion(std::string_view version);

// The release notes as a dialog shows them: stripped as above, blank lines at
// both ends and trailing white space removed, words broken at
// maximumShownWordLength, then cut to maximumShownNotesLines lines and
// maximumShownNotesLength code points; a cut text ends in "…".
[[nodiscard]] std::string ShownReleaseNotes(std::string_view notes);

} // namespace orvane
