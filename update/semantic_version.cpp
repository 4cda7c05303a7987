/*
 * Parses dotted version texts into numeric parts and orders two of them. A text is trimmed of
 * white space at both ends, loses one leading "v" or "V", and must then consist of digit runs
 * joined by single dots, with nothing left over. The comparison parses both sides through the same
 * path, so whatever the parser rejects has no order. Nothing here keeps state or copies text: the
 * views are only narrowed.
 */
#include "update/semantic_version.h"

#include <limits>

namespace orvane {

namespace {

    // The multi-byte white space accepted around a version, as UTF-8.
    constexpr std::array<std::string_view, 18> unicodeWhitespace { "\u0085", "\u00A0", "\u1680", "\u2000",
        "\u2001", "\u2002", "\u2003", "\u2004", "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200A",
        "\u2028", "\u2029", "\u202F", "\u205F" };
    constexpr std::string_view ideographicSpace = "\u3000";

    [[nodiscard]] constexpr bool isAsciiWhitespace(char c)
    {
        return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
    }

    // Byte length of the one white space character that ends the text, or 0 when there is none,
    // which ends the trimming loop. Each multi-byte entry starts with its lead byte, so a match
    // cannot begin inside another character.
    [[nodiscard]] std::size_t trailingWhitespace(std::string_view text)
    {
        if (text.empty()) {
            return 0;
        }
        if (isAsciiWhitespace(text.back())) {
            return 1;
        }
        for (std::string_view space : unicodeWhitespace) {
            if (text.ends_with(space)) {
                return space.size();
            }
        }
        return text.ends_with(ideographicSpace) ? ideographicSpace.size() : 0;
    }

    [[nodiscard]] constexpr bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // One run of digits as a number; too long for 64 bits gives INT64_MAX.
    [[nodiscard]] std::int64_t digitRunValue(std::string_view digits)
    {
        constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
        std::int64_t value = 0;
        for (char c : digits) {
            const std::int64_t digit = c - '0';
            // Tested before multiplying, as signed overflow is undefined. With value
            // 922337203685477580 a digit 7 still fits and gives exactly INT64_MAX, while an 8
            // lowers the bound to 922337203685477579 and returns the maximum.
            if (value > (largest - digit) / 10) {
                return largest;
            }
            value = value * 10 + digit;
        }
        return value;
    }

} // namespace

std::size_t LeadingVersionWhitespace(std::string_view text)
{
    if (text.empty()) {
        return 0;
    }
    if (isAsciiWhitespace(text.front())) {
        return 1;
    }
    for (std::string_view space : unicodeWhitespace) {
        if (text.starts_with(space)) {
            return space.size();
        }
    }
    return text.starts_with(ideographicSpace) ? ideographicSpace.size() : 0;
}

std::string_view TrimVersionWhitespace(std::string_view text)
{
    while (std::size_t length = LeadingVersionWhitespace(text)) {
        text.remove_prefix(length);
    }
    while (std::size_t length = trailingWhitespace(text)) {
        text.remove_suffix(length);
    }
    return text;
}

std::optional<OVVersionParts> OVSemanticVersionParts(std::string_view text)
{
    text = TrimVersionWhitespace(text);
    if (!text.empty() && (text.front() == 'v' || text.front() == 'V')) {
        text.remove_prefix(1);
    }
    OVVersionParts parts {};
    for (std::size_t index = 0; index < parts.size(); ++index) {
        std::size_t length = 0;
        while (length < text.size() && isDigit(text[length])) {
            ++length;
        }
        // Every part needs a digit, so "1..2" and an empty text fail here.
        if (length == 0) {
            return std::nullopt;
        }
        parts[index] = digitRunValue(text.substr(0, length));
        text.remove_prefix(length);
        if (index + 1 < parts.size()) {
            if (text.empty() || text.front() != '.') {
                return std::nullopt;
            }
            text.remove_prefix(1);
        }
    }
    // Suffixes and surplus parts are refused, not ignored.
    if (!text.empty()) {
        return std::nullopt;
    }
    return parts;
}

std::optional<OVVersionParts> OVSemanticVersionParts(std::optional<std::string_view> text)
{
    if (!text) {
        return std::nullopt;
    }
    return OVSemanticVersionParts(*text);
}

std::optional<OVVersionParts> OVSemanticVersionParts(const char* text)
{
    // Building a std::string_view from a null pointer is undefined.
    if (text == nullptr) {
        return std::nullopt;
    }
    return OVSemanticVersionParts(std::string_view(text));
}

// A std::string converts equally well to the view and to the optional; without this overload the
// call would be ambiguous.
std::optional<OVVersionParts> OVSemanticVersionParts(const std::string& text)
{
    return OVSemanticVersionParts(std::string_view(text));
}

// Returns 0 for equal versions and also when either side does not parse; a caller that must tell
// these apart has to parse first.
int OVCompareSemanticVersions(std::optional<std::string_view> left, std::optional<std::string_view> right)
{
    const auto leftParts = OVSemanticVersionParts(left);
    const auto rightParts = OVSemanticVersionParts(right);
    if (!leftParts || !rightParts) {
        return 0;
    }
    for (std::size_t index = 0; index < leftParts->size(); ++index) {
        // The first differing part decides, as a number: 1.10.0 is above 1.9.0 because 10 > 9.
        if ((*leftParts)[index] != (*rightParts)[index]) {
            return (*leftParts)[index] < (*rightParts)[index] ? -1 : 1;
        }
    }
    return 0;
}

} // namespace orvane
