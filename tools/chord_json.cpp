#include "tools/chord_json.h"

#include "engine/chord_analysis.h"
#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "tools/note_parse.h"

#include <algorithm>
#include <array>
#include <bitset>
#include <charconv>
#include <cstddef>
#include <vector>

namespace orvane {

namespace {

    void appendInt(std::string& out, int value)
    {
        std::array<char, 16> digits {};
        const auto result = std::to_chars(digits.data(), digits.data() + digits.size(), value);
        out.append(digits.data(), result.ptr);
    }

    // Length of the valid UTF-8 sequence starting at text[at], or 0.
    std::size_t utf8Length(std::string_view text, std::size_t at)
    {
        const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
        const unsigned char lead = byte(at);
        std::size_t length = 0;
        unsigned minimum = 0;
        unsigned code = 0;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            minimum = 0x80;
            code = lead & 0x1Fu;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            minimum = 0x800;
            code = lead & 0x0Fu;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            minimum = 0x10000;
            code = lead & 0x07u;
        } else {
            return 0;
        }
        if (at + length > text.size()) {
            return 0;
        }
        for (std::size_t i = 1; i < length; ++i) {
            if ((byte(at + i) & 0xC0u) != 0x80u) {
                return 0;
            }
            code = (code << 6) | (byte(at + i) & 0x3Fu);
        }
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return 0;
        }
        return length;
    }

    template <typename Strings> void appendStringArray(std::string& out, const Strings& strings)
    {
        out += '[';
        bool first = true;
        for (const auto& text : strings) {
            if (!first) {
                out += ',';
            }
            first = false;
            AppendJsonString(out, text);
        }
        out += ']';
    }

    void appendError(std::string& out, std::string_view message)
    {
        out += "{\"error\":";
        AppendJsonString(out, message);
        out += "}\n";
    }

    bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\r':
                out += "\\r";
                break;
            default:
                if (c < 0x20 || c == 0x7f) {
                    out += "\\u00";
                    out += hex[c >> 4];
                    out += hex[c & 0xF];
                } else {
                    out += static_cast<char>(c);
                }
            }
            ++i;
            continue;
        }
        const std::size_t length = utf8Length(text, i);
        if (length == 0) {
            out += "\xEF\xBF\xBD";
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    out += '"';
}

void AppendChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName)
{
    const auto chord = AnalyzeChord(ascendingNotes);
    if (!chord) {
        out += "null";
        return;
    }
    out += "{\"symbol\":";
    AppendJsonString(out, chord->symbol);
    out += ",\"name\":";
    AppendJsonString(out, chord->name);
    out += ",\"root\":";
    appendInt(out, chord->root);
    out += ",\"bass\":";
    appendInt(out, chord->bass);
    out += ",\"inversion\":";
    AppendJsonString(out, chord->inversion);
    out += ",\"intervals\":[";
    for (std::size_t i = 0; i < chord->intervals.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += "{\"pc\":";
        appendInt(out, chord->intervals[i].pc);
        out += ",\"label\":";
        AppendJsonString(out, chord->intervals[i].label);
        out += '}';
    }
    out += ']';
    if (!chord->alternates.empty()) {
        out += ",\"alternates\":[";
        for (std::size_t i = 0; i < chord->alternates.size(); ++i) {
            const auto& alternate = chord->alternates[i];
            if (i > 0) {
                out += ',';
            }
            out += "{\"type\":";
            AppendJsonString(out, AlternateTypeName(alternate.type));
            if (alternate.type == AlternateType::Suffix) {
                out += ",\"suffix\":";
                AppendJsonString(out, alternate.suffix);
            } else {
                out += ",\"symbol\":";
                AppendJsonString(out, alternate.symbol);
            }
            out += '}';
        }
        out += ']';
    }
    out += ",\"display\":";
    AppendJsonString(out, displaySymbolForChord(&*chord, keyName));

    out += ",\"spelled\":[";
    for (std::size_t i = 0; i < ascendingNotes.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        const int note = ascendingNotes[i];
        AppendJsonString(out, spellPitchClass(PitchClassOf(note), note, keyName, &*chord));
    }
    out += "],\"alternateSymbols\":";
    appendStringArray(out, alternateSymbolsForChord(&*chord, keyName));
    out += ",\"intervalItems\":";
    appendStringArray(out, intervalLineItems(&*chord, ascendingNotes));
    out += '}';
}

std::string ChordJsonObject(const std::set<int>& notes, std::string_view keyName)
{
    const std::vector<int> ascending(notes.begin(), notes.end());
    std::string out;
    AppendChordJson(out, ascending, keyName);
    return out;
}

bool AnswerChordLine(std::string_view line, std::string& out)
{
    std::size_t at = 0;
    const auto nextToken = [&]() -> std::string_view {
        while (at < line.size() && isSpace(line[at])) {
            ++at;
        }
        const std::size_t start = at;
        while (at < line.size() && !isSpace(line[at])) {
            ++at;
        }
        return line.substr(start, at - start);
    };

    const std::string_view key = nextToken();
    if (key.empty()) {
        appendError(out, "missing key: a line is KEY NOTE NOTE ... with - for Auto");
        return false;
    }
    std::string_view keyName;
    if (key != "-") {
        if (OVKey::keyNamed(key) == nullptr) {
            appendError(out, "unknown key \"" + PrintableToken(key) + "\"");
            return false;
        }
        keyName = key;
    }

    std::bitset<128> notes;
    std::string error;
    for (std::string_view token = nextToken(); !token.empty(); token = nextToken()) {
        const auto note = ParseNoteToken(token, &error);
        if (!note) {
            appendError(out, error);
            return false;
        }
        notes.set(static_cast<std::size_t>(*note));
    }
    std::array<int, 128> ascending {};
    std::size_t count = 0;
    for (std::size_t note = 0; note < notes.size(); ++note) {
        if (notes.test(note)) {
            ascending[count++] = static_cast<int>(note);
        }
    }
    AppendChordJson(out, std::span<const int>(ascending.data(), count), keyName);
    out += '\n';
    return true;
}

} // namespace orvane
