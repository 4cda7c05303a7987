#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace orvane {

// Major, minor and patch of a version, in that order.
using OVVersionParts = std::array<std::int64_t, 3>;

// The three numbers of a "major.minor.patch" version, or nothing when the
// text is not one. White space and line breaks around the text are ignored
// (see IsVersionWhitespace below), then one leading "v" or "V" is dropped;
// what remains must be exactly three runs of ASCII digits joined by dots.
// Leading zeros are ignored and a run too large for 64 bits reads as
// INT64_MAX. OVSemanticVersionParts(" V3.4.5\n") == {3, 4, 5};
// "1.0", "1.0.0-beta", "1.0.0.1", "vv1.0.0", "" and nothing give nothing.
[[nodiscard]] std::optional<OVVersionParts> OVSemanticVersionParts(std::optional<std::string_view> text);
[[nodiscard]] std::optional<OVVersionParts> OVSemanticVersionParts(std::string_view text);
[[nodiscard]] std::optional<OVVersionParts> OVSemanticVersionParts(const char* text);
[[nodiscard]] std::optional<OVVersionParts> OVSemanticVersionParts(const std::string& text);

// -1 when left is the older version, +1 when it is the newer one, 0 when
// they are equal or when either is not a version at all. Numbers compare as
// integers: ("1.9.9", "1.10.0") == -1, ("1.0", "2.0.0") == 0.
[[nodiscard]] int OVCompareSemanticVersions(
    std::optional<std::string_view> left, std::optional<std::string_view> right);

// Length of the white space or line break that starts `text`, in bytes, or
// 0 when it starts with anything else. Recognised: ASCII tab, line feed,
// vertical tab, form feed, carriage return and space, and the UTF-8 forms of
// U+0085 (next line), U+00A0, U+1680, U+2000-U+200A, U+2028, U+2029, U+202F,
// U+205F and U+3000 (the Unicode space separators and line breaks).
[[nodiscard]] std::size_t LeadingVersionWhitespace(std::string_view text);

// `text` without white space and line breaks at either end.
[[nodiscard]] std::string_view TrimVersionWhitespace(std::string_view text);

} // namespace orvane
