#include "update/display_text.h"

#include "text/utf8.h"

#include <cstdint>
#include <vector>

namespace orvane {

namespace {

    constexpr char32_t replacementCharacter = 0xFFFD;
    constexpr std::string_view ellipsis = "\u2026";

    // Decodes UTF-8, one code point per call; invalid or truncated
    // sequences, overlong forms and surrogates give U+FFFD for one byte.
    char32_t decodeNext(std::string_view text, std::size_t& at)
    {
        const auto lead = static_cast<std::uint8_t>(text[at]);
        if (lead < 0x80) {
            ++at;
            return lead;
        }
        const std::size_t length = Utf8SequenceLength(text, at);
        if (length == 0) {
            ++at;
            return replacementCharacter;
        }
        // Well formed: the lead's payload bits, then six from each
        // continuation byte.
        char32_t value = lead & (0x7Fu >> length);
        for (std::size_t index = 1; index < length; ++index)
            value = (value << 6) | (static_cast<std::uint8_t>(text[at + index]) & 0x3Fu);
        at += length;
        return value;
    }

    void appendUTF8(std::string& out, char32_t value)
    {
        if (value < 0x80) {
            out += static_cast<char>(value);
        } else if (value < 0x800) {
            out += static_cast<char>(0xC0 | (value >> 6));
            out += static_cast<char>(0x80 | (value & 0x3F));
        } else if (value < 0x10000) {
            out += static_cast<char>(0xE0 | (value >> 12));
            out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (value & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (value >> 18));
            out += static_cast<char>(0x80 | ((value >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((value >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (value & 0x3F));
        }
    }

    [[nodiscard]] bool isInvisibleControl(char32_t c)
    {
        if (c == '\n' || c == '\t') {
            return false;
        }
        return c < 0x20 || (c >= 0x7F && c <= 0x9F) || (c >= 0x202A && c <= 0x202E)
            || (c >= 0x2066 && c <= 0x2069) || c == 0x200E || c == 0x200F;
    }

    [[nodiscard]] bool isSpace(char32_t c) { return c == ' ' || c == '\t'; }

    // The code points that remain after stripping, at most `limit` of them
    // (the caller needs no more than that to decide where to cut).
    std::vector<char32_t> visibleCodePoints(std::string_view text, std::size_t limit)
    {
        std::vector<char32_t> points;
        for (std::size_t at = 0; at < text.size() && points.size() < limit;) {
            const char32_t c = decodeNext(text, at);
            if (!isInvisibleControl(c)) {
                points.push_back(c);
            }
        }
        return points;
    }

    std::string encode(const std::vector<char32_t>& points, std::size_t begin, std::size_t end)
    {
        std::string out;
        for (std::size_t index = begin; index < end; ++index) {
            appendUTF8(out, points[index]);
        }
        return out;
    }

} // namespace

std::string StripInvisibleControls(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const char32_t c = decodeNext(text, at);
        if (!isInvisibleControl(c)) {
            appendUTF8(out, c);
        }
    }
    return out;
}

std::string ShownUpdateVersion(std::string_view version)
{
    std::vector<char32_t> points = visibleCodePoints(version, version.size());
    for (char32_t& c : points) {
        if (c == '\n' || c == '\t') {
            c = ' ';
        }
    }
    std::size_t begin = 0;
    std::size_t end = points.size();
    while (begin < end && points[begin] == ' ') {
        ++begin;
    }
    while (end > begin && points[end - 1] == ' ') {
        --end;
    }
    if (end - begin <= maximumShownVersionLength) {
        return encode(points, begin, end);
    }
    return encode(points, begin, begin + maximumShownVersionLength - 1) + std::string(ellipsis);
}

std::string ShownReleaseNotes(std::string_view notes)
{
    // Leading blank lines are skipped while reading, so even a million of
    // them cost one pass and no memory.
    std::vector<char32_t> points;
    std::size_t lineStart = 0; // in points: where the current line began
    std::size_t lines = 1;
    std::size_t word = 0; // length of the current run without spaces
    bool cut = false;
    bool started = false;
    bool full = false; // the last line allowed has ended; only white space may follow
    for (std::size_t at = 0; at < notes.size();) {
        const char32_t c = decodeNext(notes, at);
        if (isInvisibleControl(c)) {
            continue;
        }
        const bool space = c == '\n' || isSpace(c);
        if (!started) {
            if (space) {
                continue;
            }
            started = true;
        }
        if (full) {
            if (space) {
                continue;
            }
            cut = true;
            break;
        }
        if (c == '\n') {
            // Trailing white space of the line goes.
            while (points.size() > lineStart && isSpace(points.back())) {
                points.pop_back();
            }
            if (lines == maximumShownNotesLines) {
                full = true;
                continue;
            }
            ++lines;
            word = 0;
            points.push_back(c);
            lineStart = points.size();
            continue;
        }
        if (!space && word == maximumShownWordLength) {
            // An overlong word goes on on a new line.
            if (lines == maximumShownNotesLines) {
                cut = true;
                break;
            }
            points.push_back('\n');
            ++lines;
            lineStart = points.size();
            word = 0;
        }
        word = space ? 0 : word + 1;
        points.push_back(c);
        if (points.size() > maximumShownNotesLength) {
            cut = true;
            break;
        }
    }
    // Blank lines and white space at the end go, however the text ended.
    while (!points.empty() && (points.back() == '\n' || isSpace(points.back()))) {
        points.pop_back();
    }
    if (!cut) {
        return encode(points, 0, points.size());
    }
    if (points.size() >= maximumShownNotesLength) {
        points.resize(maximumShownNotesLength - 1);
    }
    return encode(points, 0, points.size()) + std::string(ellipsis);
}

} // namespace orvane
