#include "tools/chord_key_texts.h"

#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/spelling.h"
#include "text/json_string.h"

#include <stdexcept>

namespace orvane {

namespace {

    // Appends a 16-bit size, then the text.
    void appendSized(std::string& out, std::string_view text)
    {
        if (text.size() > 0xFFFF) {
            throw std::length_error("a chord text longer than 65,535 bytes");
        }
        const auto size = static_cast<std::uint16_t>(text.size());
        out.append(reinterpret_cast<const char*>(&size), sizeof size);
        out += text;
    }

} // namespace

ChordKeyTexts ChordTextsInKey(const ChordResult& chord, std::string_view keyName, std::uint16_t pitchClasses,
    const NamingPreferences& naming)
{
    ChordKeyTexts texts;
    texts.display
        = PresentedChordSymbol(displaySymbolForChord(&chord, keyName), naming.noteNames, naming.symbolStyle);
    for (int pc = 0; pc < 12; ++pc) {
        if ((static_cast<unsigned>(pitchClasses) >> pc & 1u) != 0) {
            texts.spelled[static_cast<std::size_t>(pc)]
                = LocalNoteName(spellPitchClass(pc, pc, keyName, &chord), naming.noteNames);
        }
    }
    texts.alternates = alternateSymbolsForChord(&chord, keyName);
    for (std::string& alternate : texts.alternates) {
        alternate = PresentedChordSymbol(alternate, naming.noteNames, naming.symbolStyle);
    }
    return texts;
}

void AppendPackedKeyTexts(std::string& out, const ChordKeyTexts& texts, std::uint16_t pitchClasses)
{
    std::string json;
    AppendJsonString(json, texts.display);
    appendSized(out, json);
    json.clear();
    for (const std::string& alternate : texts.alternates) {
        if (!json.empty()) {
            json += ',';
        }
        AppendJsonString(json, alternate);
    }
    appendSized(out, json);
    for (std::size_t pc = 0; pc < 12; ++pc) {
        if ((static_cast<unsigned>(pitchClasses) >> pc & 1u) == 0) {
            continue;
        }
        json.clear();
        AppendJsonString(json, texts.spelled[pc]);
        json += ',';
        if (json.size() > 0xFF) {
            throw std::length_error("a note spelling longer than 252 bytes");
        }
        out += static_cast<char>(json.size());
        out += json;
    }
}

} // namespace orvane
