#include "tools/chord_json.h"

#include "engine/chord_analysis.h"
#include "engine/chord_cache.h"
#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"
#include "tools/chord_json_naming.h"
#include "tools/note_parse.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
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

    // Bytes a JSON string literal takes as they are.
    constexpr bool isPlain(char c)
    {
        const auto byte = static_cast<unsigned char>(c);
        return byte >= 0x20 && byte < 0x7f && byte != '"' && byte != '\\';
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

    // The common token, a note number 0-127 in at most three digits; anything
    // else is left to ParseNoteToken.
    bool readNoteNumber(std::string_view token, unsigned& number)
    {
        if (token.empty() || token.size() > 3) {
            return false;
        }
        unsigned value = 0;
        for (const char c : token) {
            if (c < '0' || c > '9') {
                return false;
            }
            value = value * 10 + static_cast<unsigned>(c - '0');
        }
        number = value;
        return value <= 127;
    }

    bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

} // namespace

namespace {

    using detail::PitchMask;

    // What a line's answer takes from its pitch-class set and bass alone,
    // written once per pair: the analysis fields as JSON, and for each pitch
    // class of the chord its interval item as a JSON string.
    struct ChordJsonParts {
        // The analysis fields as JSON, from '{' through the intervals and any
        // alternates (analysisSize bytes), then each interval item as a JSON string.
        std::string text;
        std::size_t analysisSize = 0;
        std::array<std::uint16_t, 12> itemStart {};
        std::array<std::uint8_t, 12> itemSize {}; // 0 for pitch classes without interval
        std::array<std::int8_t, 12> itemOrder {}; // pitch classes in the chord's interval order
        std::size_t itemCount = 0;
        std::array<std::int8_t, 12> degrees {}; // letter steps above the root by pitch class, -1: none
        // The root named in each key (Auto last), packed as its length and up
        // to three characters; 0 until first asked.
        mutable std::array<std::atomic<std::uint32_t>, 31> roots {};

        [[nodiscard]] std::string_view analysis() const { return { text.data(), analysisSize }; }
        [[nodiscard]] std::string_view item(std::size_t pc) const
        {
            return { text.data() + itemStart[pc], itemSize[pc] };
        }
    };

    std::size_t keySlot(const OVKey* key)
    {
        return key == nullptr ? 30 : static_cast<std::size_t>(key - OVKey::allKeys().data());
    }

    std::optional<std::string> rootFor(
        const ChordJsonParts& parts, const ChordResult& chord, const OVKey* key)
    {
        auto& slot = parts.roots[keySlot(key)];
        std::uint32_t packed = slot.load(std::memory_order_relaxed);
        if (packed == 0) {
            std::optional<std::string> root = detail::rootNameInKey(&chord, key);
            if (!root || root->empty() || root->size() > 3) {
                return root;
            }
            packed = static_cast<std::uint32_t>(root->size());
            for (std::size_t i = 0; i < root->size(); ++i) {
                packed |= static_cast<std::uint32_t>(static_cast<unsigned char>((*root)[i])) << (8 * (i + 1));
            }
            slot.store(packed, std::memory_order_relaxed);
            return root;
        }
        std::string root(packed & 0xFFu, ' ');
        for (std::size_t i = 0; i < root.size(); ++i) {
            root[i] = static_cast<char>((packed >> (8 * (i + 1))) & 0xFFu);
        }
        return root;
    }

    void appendAnalysis(std::string& out, const ChordResult& chord)
    {
        out += "{\"symbol\":";
        AppendJsonString(out, chord.symbol);
        out += ",\"name\":";
        AppendJsonString(out, chord.name);
        out += ",\"root\":";
        appendInt(out, chord.root);
        out += ",\"bass\":";
        appendInt(out, chord.bass);
        out += ",\"inversion\":";
        AppendJsonString(out, chord.inversion);
        out += ",\"intervals\":[";
        for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            out += "{\"pc\":";
            appendInt(out, chord.intervals[i].pc);
            out += ",\"label\":";
            AppendJsonString(out, chord.intervals[i].label);
            out += '}';
        }
        out += ']';
        if (!chord.alternates.empty()) {
            out += ",\"alternates\":[";
            for (std::size_t i = 0; i < chord.alternates.size(); ++i) {
                const auto& alternate = chord.alternates[i];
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
    }

    // Analysis gives every pitch class of the set one interval, each pitch
    // class 0-11 once, so an item is found by its pitch class.
    std::unique_ptr<ChordJsonParts> makeParts(const ChordResult& chord)
    {
        auto parts = std::make_unique<ChordJsonParts>();
        // Room for the usual text, so that it is written without regrowing.
        parts->text.reserve(
            160 + chord.symbol.size() + 52 * chord.intervals.size() + 64 * chord.alternates.size());
        appendAnalysis(parts->text, chord);
        parts->analysisSize = parts->text.size();
        parts->degrees.fill(-1);
        std::array<std::string, 12> items;
        for (const ChordInterval& interval : chord.intervals) {
            const auto pc = static_cast<std::size_t>(PitchClassOf(interval.pc));
            std::string item(intervalLabel(interval, &chord));
            item += ' ';
            if (interval.pc == chord.root) {
                item += "root";
            } else if (interval.pc == chord.bass) {
                item += "bass";
            } else {
                item += "tone";
            }
            if (items[pc].empty()) {
                parts->itemOrder[parts->itemCount++] = static_cast<std::int8_t>(pc);
                parts->degrees[pc] = static_cast<std::int8_t>(degreeOffsetForInterval(interval, &chord));
            }
            // The last interval of a pitch class stands for it.
            items[pc].clear();
            AppendJsonString(items[pc], item);
        }
        for (std::size_t pc = 0; pc < items.size(); ++pc) {
            parts->itemStart[pc] = static_cast<std::uint16_t>(parts->text.size());
            parts->itemSize[pc] = static_cast<std::uint8_t>(items[pc].size());
            parts->text += items[pc];
        }
        return parts;
    }

    const ChordJsonParts& partsFor(PitchMask present, int bass, const ChordResult& chord)
    {
        static std::array<std::atomic<const ChordJsonParts*>, 4096 * 12> entries {};
        auto& slot = entries[static_cast<std::size_t>(present) * 12 + static_cast<std::size_t>(bass)];
        const ChordJsonParts* entry = slot.load(std::memory_order_acquire);
        if (entry != nullptr) {
            return *entry;
        }
        auto fresh = makeParts(chord);
        if (slot.compare_exchange_strong(entry, fresh.get(), std::memory_order_acq_rel)) {
            return *fresh.release();
        }
        return *entry;
    }

    // Collects a line's pieces in a block on the stack and hands them to the
    // output string in one copy per block.
    class LineWriter {
    public:
        explicit LineWriter(std::string& out)
            : out_(out)
        {
        }
        LineWriter(const LineWriter&) = delete;
        LineWriter& operator=(const LineWriter&) = delete;
        ~LineWriter() { flush(); }

        void put(char c)
        {
            if (used_ == block_.size()) {
                flush();
            }
            block_[used_++] = c;
        }
        void put(std::string_view text)
        {
            if (text.size() > block_.size() - used_) {
                flush();
                if (text.size() > block_.size()) {
                    out_.append(text);
                    return;
                }
            }
            std::memcpy(block_.data() + used_, text.data(), text.size());
            used_ += text.size();
        }
        // text as a JSON string literal, as AppendJsonString writes it.
        void putString(std::string_view text)
        {
            bool plain = true;
            for (const char c : text) {
                plain = plain && isPlain(c);
            }
            if (plain) {
                put('"');
                put(text);
                put('"');
                return;
            }
            std::string literal;
            AppendJsonString(literal, text);
            put(literal);
        }
        void flush()
        {
            out_.append(block_.data(), used_);
            used_ = 0;
        }

    private:
        std::string& out_;
        std::array<char, 2048> block_;
        std::size_t used_ = 0;
    };

    void appendPlainChordJson(
        std::string& out, std::span<const int> ascendingNotes, const detail::KeyContext& key)
    {
        if (ascendingNotes.empty()) {
            out += "null";
            return;
        }
        PitchMask present = 0;
        int lowest = INT_MAX;
        for (const int note : ascendingNotes) {
            present = static_cast<PitchMask>(present | (1u << PitchClassOf(note)));
            lowest = std::min(lowest, note);
        }
        const int bass = PitchClassOf(lowest);
        const ChordResult& chord = detail::analyzedChord(present, bass);
        const ChordJsonParts& parts = partsFor(present, bass, chord);
        LineWriter line(out);
        line.put(parts.analysis());

        detail::ChordSpeller speller(&chord, key, rootFor(parts, chord, key.key), &parts.degrees);
        line.put(",\"display\":");
        {
            // One buffer for every line's display text, kept between lines.
            thread_local std::string display;
            display.clear();
            detail::appendDisplaySymbol(display, speller);
            line.putString(display);
        }
        line.put(",\"spelled\":[");
        for (std::size_t i = 0; i < ascendingNotes.size(); ++i) {
            if (i > 0) {
                line.put(',');
            }
            line.putString(speller.soundingView(ascendingNotes[i]));
        }
        line.put("],\"alternateSymbols\":[");
        if (!chord.alternates.empty()) {
            bool first = true;
            for (const std::string& symbol : detail::alternateSymbols(speller)) {
                if (!first) {
                    line.put(',');
                }
                first = false;
                line.putString(symbol);
            }
        }

        // The items of the sounded pitch classes from the lowest note up, then
        // the rest in the chord's order; each pitch class once.
        line.put("],\"intervalItems\":[");
        std::uint16_t taken = 0;
        bool first = true;
        const auto take = [&](std::size_t pc) {
            const auto bit = static_cast<std::uint16_t>(1u << pc);
            if ((taken & bit) != 0 || parts.itemSize[pc] == 0) {
                return;
            }
            taken = static_cast<std::uint16_t>(taken | bit);
            if (!first) {
                line.put(',');
            }
            first = false;
            line.put(parts.item(pc));
        };
        const bool ascending = std::is_sorted(ascendingNotes.begin(), ascendingNotes.end());
        if (ascending) {
            for (const int note : ascendingNotes) {
                take(static_cast<std::size_t>(PitchClassOf(note)));
            }
        } else {
            std::vector<int> sorted(ascendingNotes.begin(), ascendingNotes.end());
            std::sort(sorted.begin(), sorted.end());
            for (const int note : sorted) {
                take(static_cast<std::size_t>(PitchClassOf(note)));
            }
        }
        for (std::size_t i = 0; i < parts.itemCount; ++i) {
            take(static_cast<std::size_t>(parts.itemOrder[i]));
        }
        line.put(']');
        line.flush();
        AppendPlainNamingKeys(out, chord);
    }

    // Plain choices keep the fast path; any other naming takes its own.
    void appendChordJson(std::string& out, std::span<const int> ascendingNotes, const detail::KeyContext& key)
    {
        const ChordNamingChoices& naming = ChordNaming();
        if (!naming.plain()) {
            AppendNamedChordJson(
                out, ascendingNotes, key.key != nullptr ? key.key->name() : std::string(), naming);
            return;
        }
        appendPlainChordJson(out, ascendingNotes, key);
    }

} // namespace

void AppendJsonString(std::string& out, std::string_view text)
{
    static constexpr char hex[] = "0123456789abcdef";
    out += '"';
    const std::size_t size = text.size();
    for (std::size_t i = 0; i < size;) {
        // Printable ASCII other than the quote and the backslash goes over as a run.
        std::size_t run = i;
        while (run < size && isPlain(text[run])) {
            ++run;
        }
        if (run > i) {
            out.append(text.data() + i, run - i);
            i = run;
            if (i == size) {
                break;
            }
        }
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
            default: {
                const std::array<char, 6> escaped { '\\', 'u', '0', '0', hex[c >> 4], hex[c & 0xF] };
                out.append(escaped.data(), escaped.size());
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
            out.append(text.data() + i, length);
            i += length;
        }
    }
    out += '"';
}

void AppendChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName)
{
    appendChordJson(out, ascendingNotes, detail::KeyContext::named(keyName));
}

void AppendPlainChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName)
{
    appendPlainChordJson(out, ascendingNotes, detail::KeyContext::named(keyName));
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
    detail::KeyContext context;
    if (key != "-") {
        context = { OVKey::keyNamed(key), true };
        if (context.key == nullptr) {
            appendError(out, "unknown key \"" + PrintableToken(key) + "\"");
            return false;
        }
    }

    // Notes 0-127 as two words of bits, read back a set bit at a time.
    std::array<std::uint64_t, 2> notes {};
    std::string error;
    for (std::string_view token = nextToken(); !token.empty(); token = nextToken()) {
        unsigned number = 0;
        if (!readNoteNumber(token, number)) {
            const auto note = ParseNoteToken(token, &error, OctaveOffset(ChordNaming().preferences.middleC));
            if (!note) {
                appendError(out, error);
                return false;
            }
            number = static_cast<unsigned>(*note);
        }
        notes[number >> 6] |= std::uint64_t { 1 } << (number & 63u);
    }
    std::array<int, 128> ascending {};
    std::size_t count = 0;
    for (std::size_t word = 0; word < notes.size(); ++word) {
        for (std::uint64_t bits = notes[word]; bits != 0; bits &= bits - 1) {
            ascending[count++]
                = static_cast<int>(word * 64 + static_cast<std::size_t>(std::countr_zero(bits)));
        }
    }
    appendChordJson(out, std::span<const int>(ascending.data(), count), context);
    out += '\n';
    return true;
}

} // namespace orvane
