#include "tools/note_parse.h"

#include "engine/pitch.h"

#include <cstddef>

namespace orvane {

namespace {

    bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // Reads an optionally signed decimal number of at most four digits.
    std::optional<int> readSmallInteger(std::string_view text)
    {
        bool negative = false;
        if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
            negative = text.front() == '-';
            text.remove_prefix(1);
        }
        if (text.empty() || text.size() > 4) {
            return std::nullopt;
        }
        int value = 0;
        for (char c : text) {
            if (!isDigit(c)) {
                return std::nullopt;
            }
            value = value * 10 + (c - '0');
        }
        return negative ? -value : value;
    }

    void say(std::string* error, std::string message)
    {
        if (error != nullptr) {
            *error = std::move(message);
        }
    }

} // namespace

std::string PrintableToken(std::string_view token)
{
    constexpr std::size_t longest = 24;
    std::string shown;
    for (std::size_t i = 0; i < token.size() && i < longest; ++i) {
        const char c = token[i];
        shown += (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') ? c : '?';
    }
    if (token.size() > longest) {
        shown += "...";
    }
    return shown;
}

std::optional<int> ParseNoteToken(std::string_view token, std::string* error)
{
    if (token.empty()) {
        say(error, "empty note");
        return std::nullopt;
    }
    if (isDigit(token.front())) {
        const auto number = readSmallInteger(token);
        if (!number) {
            say(error, "unreadable note \"" + PrintableToken(token) + "\"");
            return std::nullopt;
        }
        if (*number > 127) {
            say(error, "note " + PrintableToken(token) + " is out of range 0-127");
            return std::nullopt;
        }
        return number;
    }
    const char letter = token.front();
    if (letter < 'A' || letter > 'G') {
        say(error, "unreadable note \"" + PrintableToken(token) + "\"");
        return std::nullopt;
    }
    std::size_t at = 1;
    int accidentals = 0;
    while (at < token.size() && (token[at] == '#' || token[at] == 'b') && at <= 2) {
        accidentals += token[at] == '#' ? 1 : -1;
        ++at;
    }
    const auto octave = readSmallInteger(token.substr(at));
    if (!octave) {
        say(error, "unreadable note \"" + PrintableToken(token) + "\"");
        return std::nullopt;
    }
    const int note = (*octave + 2) * 12 + NaturalPitchForLetter(LetterIndexForName(token)) + accidentals;
    if (note < 0 || note > 127) {
        say(error, "note " + PrintableToken(token) + " is out of range 0-127");
        return std::nullopt;
    }
    return note;
}

} // namespace orvane
