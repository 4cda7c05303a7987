#include "tools/note_parse.h"

#include "text/utf8.h"

#include "engine/pitch.h"

#include <algorithm>
#include <cstddef>

namespace orvane {

namespace {

    bool isDigit(char c) { return c >= '0' && c <= '9'; }

    // C1 controls and the characters that reorder or hide text around them.
    bool isHiddenCharacter(std::string_view sequence)
    {
        if (sequence.size() == 2) {
            return static_cast<unsigned char>(sequence[0]) == 0xC2
                && static_cast<unsigned char>(sequence[1]) < 0xA0;
        }
        constexpr std::string_view hidden[] = { "\u200E", "\u200F", "\u202A", "\u202B", "\u202C", "\u202D",
            "\u202E", "\u2066", "\u2067", "\u2068", "\u2069", "\uFEFF" };
        for (std::string_view character : hidden) {
            if (sequence == character) {
                return true;
            }
        }
        return false;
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
    constexpr std::size_t longest = 24; // characters
    std::string shown;
    std::size_t characters = 0;
    std::size_t at = 0;
    while (at < token.size() && characters < longest) {
        // A byte that starts no multi-byte character counts as one.
        const std::size_t length = std::max<std::size_t>(Utf8SequenceLength(token, at), 1);
        if (length == 1 && token[at] >= 0x20 && token[at] < 0x7f && token[at] != '"' && token[at] != '\\') {
            shown += token[at];
        } else if (length > 1 && !isHiddenCharacter(token.substr(at, length))) {
            shown.append(token.substr(at, length));
        } else {
            shown += '?';
        }
        at += length;
        ++characters;
    }
    if (at < token.size()) {
        shown += "...";
    }
    return shown;
}

std::optional<int> ParseNoteToken(std::string_view token, std::string* error, int octaveOffset)
{
    if (token.empty()) {
        say(error, "empty note");
        return std::nullopt;
    }
    if (isDigit(token.front())) {
        const auto number = detail::readSmallInteger(token);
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
    const auto note = NoteNameNumber(token, octaveOffset);
    if (!note) {
        say(error, "unreadable note \"" + PrintableToken(token) + "\"");
        return std::nullopt;
    }
    if (*note < 0 || *note > 127) {
        say(error, "note " + PrintableToken(token) + " is out of range 0-127");
        return std::nullopt;
    }
    return note;
}

} // namespace orvane
