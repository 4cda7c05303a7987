#include "tools/key_argument.h"

#include "spelling/keys.h"

#include <array>

namespace orvane {

namespace {

    [[nodiscard]] std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
            text.remove_prefix(1);
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
            text.remove_suffix(1);
        }
        return text;
    }

    [[nodiscard]] char lowered(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

    [[nodiscard]] bool equalsIgnoringCase(std::string_view left, std::string_view right)
    {
        if (left.size() != right.size()) {
            return false;
        }
        for (std::size_t index = 0; index < left.size(); ++index) {
            if (lowered(left[index]) != lowered(right[index])) {
                return false;
            }
        }
        return true;
    }

    // Removes `suffix` from the end of `text` when it is there (letter case
    // ignored for ASCII suffixes).
    bool removeSuffix(std::string_view& text, std::string_view suffix)
    {
        if (text.size() < suffix.size()
            || !equalsIgnoringCase(text.substr(text.size() - suffix.size()), suffix)) {
            return false;
        }
        text.remove_suffix(suffix.size());
        return true;
    }

    // "E♭" -> "Eb", "f#" -> "F#"; nothing for text that is not a tonic.
    std::optional<std::string> asciiTonic(std::string_view text)
    {
        if (text.empty()) {
            return std::nullopt;
        }
        const char letter = text.front() >= 'a' && text.front() <= 'g'
            ? static_cast<char>(text.front() - 'a' + 'A')
            : text.front();
        if (letter < 'A' || letter > 'G') {
            return std::nullopt;
        }
        std::string tonic(1, letter);
        text.remove_prefix(1);
        while (!text.empty()) {
            if (text.front() == '#' || text.front() == 'b') {
                tonic += text.front();
                text.remove_prefix(1);
            } else if (text.starts_with("\u266f")) {
                tonic += '#';
                text.remove_prefix(3);
            } else if (text.starts_with("\u266d")) {
                tonic += 'b';
                text.remove_prefix(3);
            } else {
                return std::nullopt;
            }
        }
        return tonic;
    }

} // namespace

bool IsDetectKeyArgument(std::string_view argument)
{
    const std::string_view text = trimmed(argument);
    return equalsIgnoringCase(text, "detect") || equalsIgnoringCase(text, "detect key")
        || text == "\u68c0\u6d4b\u8c03\u6027";
}

std::optional<std::string> KeyNameForArgument(std::string_view argument)
{
    const std::string_view text = trimmed(argument);
    constexpr std::array<std::string_view, 5> autoNames { "-", "auto", "key: auto", "\u81ea\u52a8",
        "\u8c03\u6027: \u81ea\u52a8" };
    for (std::string_view name : autoNames) {
        if (equalsIgnoringCase(text, name)) {
            return std::string();
        }
    }
    if (OVKey::keyNamed(text) != nullptr) {
        return std::string(text);
    }
    std::string_view tonic = text;
    bool minor = false;
    if (removeSuffix(tonic, "minor") || removeSuffix(tonic, "\u5c0f\u8c03")) {
        minor = true;
    } else if (!removeSuffix(tonic, "major") && !removeSuffix(tonic, "\u5927\u8c03")) {
        return std::nullopt;
    }
    const auto ascii = asciiTonic(trimmed(tonic));
    if (!ascii) {
        return std::nullopt;
    }
    const std::string name = *ascii + (minor ? "m" : "");
    if (OVKey::keyNamed(name) == nullptr) {
        return std::nullopt;
    }
    return name;
}

} // namespace orvane
