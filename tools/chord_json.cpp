#include "tools/chord_json.h"

#include "tools/key_argument.h"

#include "engine/pitch.h"
#include "spelling/keys.h"
#include "tools/chord_json_naming.h"
#include "tools/chord_key_texts.h"
#include "tools/chord_object.h"
#include "tools/note_parse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

namespace orvane {

namespace {

    void appendError(std::string& out, std::string_view message)
    {
        out += "{\"error\":";
        AppendJsonString(out, message);
        out += "}\n";
    }

    // The blanks between a line's words: space, tab, CR, VT and FF.
    constexpr std::array<bool, 256> blanks = [] {
        std::array<bool, 256> table {};
        for (const char c : { ' ', '\t', '\r', '\v', '\f' }) {
            table[static_cast<unsigned char>(c)] = true;
        }
        return table;
    }();

    bool isSpace(char c) { return blanks[static_cast<unsigned char>(c)]; }

    // The second word of a key menu's name: "major", "minor" or "Auto" in
    // any letter case, or a word in Chinese ("大调", "自动").
    bool isKeyMenuWord(std::string_view word)
    {
        if (static_cast<unsigned char>(word.front()) >= 0x80) {
            return true;
        }
        const auto equalsIgnoringCase = [word](std::string_view lower) {
            return word.size() == lower.size()
                && std::equal(word.begin(), word.end(), lower.begin(),
                    [](char a, char b) { return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b; });
        };
        return equalsIgnoringCase("major") || equalsIgnoringCase("minor") || equalsIgnoringCase("auto");
    }

    // OVKey::keyNamed for a line's key word: every name has one to three
    // characters, so a name packed into a word (its length, then its bytes)
    // is looked up in a small open-addressed table.
    const OVKey* keyForWord(std::string_view name)
    {
        const auto packed = [](std::string_view text) {
            std::uint32_t word = static_cast<std::uint32_t>(text.size());
            for (std::size_t i = 0; i < text.size(); ++i) {
                word |= static_cast<std::uint32_t>(static_cast<unsigned char>(text[i])) << (8 * (i + 1));
            }
            return word;
        };
        constexpr std::size_t slots = 256; // a power of two, well over the 30 keys
        const auto slotOf = [](std::uint32_t word) { return (word * 0x9E3779B1u) >> 24; };
        struct Names {
            std::array<std::uint32_t, slots> words {}; // 0 for an empty slot
            std::array<const OVKey*, slots> keys {};
            bool fits = true; // every name has one to three characters
        };
        static const Names names = [&] {
            Names table;
            const auto& keys = OVKey::allKeys();
            table.fits = keys.size() < slots / 2;
            for (std::size_t i = 0; table.fits && i < keys.size(); ++i) {
                const std::string_view keyName = keys[i].name();
                table.fits = !keyName.empty() && keyName.size() <= 3;
                if (!table.fits) {
                    break;
                }
                const std::uint32_t word = packed(keyName);
                std::size_t slot = slotOf(word);
                while (table.words[slot] != 0) {
                    slot = (slot + 1) % slots;
                }
                table.words[slot] = word;
                table.keys[slot] = &keys[i];
            }
            return table;
        }();
        if (!names.fits) {
            return OVKey::keyNamed(name);
        }
        if (name.empty() || name.size() > 3) {
            return nullptr;
        }
        const std::uint32_t wanted = packed(name);
        for (std::size_t slot = slotOf(wanted); names.words[slot] != 0; slot = (slot + 1) % slots) {
            if (names.words[slot] == wanted) {
                return names.keys[slot];
            }
        }
        return nullptr;
    }

} // namespace

namespace {

    using detail::autoKeyColumn;
    using detail::chordIntervalItems;
    using detail::ChordPair;
    using detail::pairAnalysis;
    using detail::PairRecord;
    using detail::PitchMask;

    // Copies text to `to`, inline for the short texts of a line: two
    // overlapping loads cover 4-16 bytes without reading past the text.
    [[gnu::always_inline]] inline void copyShort(char* to, std::string_view text)
    {
        const char* from = text.data();
        const std::size_t size = text.size();
        if (size >= 8 && size <= 16) {
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            std::memcpy(&head, from, 8);
            std::memcpy(&tail, from + size - 8, 8);
            std::memcpy(to, &head, 8);
            std::memcpy(to + size - 8, &tail, 8);
        } else if (size >= 4 && size < 8) {
            std::uint32_t head = 0;
            std::uint32_t tail = 0;
            std::memcpy(&head, from, 4);
            std::memcpy(&tail, from + size - 4, 4);
            std::memcpy(to, &head, 4);
            std::memcpy(to + size - 4, &tail, 4);
        } else if (size < 4) {
            for (std::size_t i = 0; i < size; ++i) {
                to[i] = from[i];
            }
        } else {
            std::memcpy(to, from, size);
        }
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

        [[gnu::always_inline]] void put(char c)
        {
            if (used_ == block_.size()) [[unlikely]] {
                flush();
            }
            block_[used_++] = c;
        }
        // Inlined, so that a literal's copy is a few moves.
        [[gnu::always_inline]] void put(std::string_view text)
        {
            if (text.size() > block_.size() - used_) [[unlikely]] {
                putLong(text);
                return;
            }
            copyShort(block_.data() + used_, text);
            used_ += text.size();
        }
        [[gnu::noinline]] void putLong(std::string_view text)
        {
            flush();
            if (text.size() > block_.size()) {
                out_.append(text);
                return;
            }
            std::memcpy(block_.data(), text.data(), text.size());
            used_ = text.size();
        }
        // The first size bytes of a word's eight.
        [[gnu::always_inline]] void putWord(std::uint64_t word, std::size_t size)
        {
            if (block_.size() - used_ < sizeof word) [[unlikely]] {
                flush();
            }
            std::memcpy(block_.data() + used_, &word, sizeof word);
            used_ += size;
        }
        // Takes back the last byte put.
        void unput()
        {
            if (used_ > 0) {
                --used_;
            } else {
                out_.pop_back();
            }
        }
        // Bytes written so far, in the output and in the block.
        [[nodiscard]] std::size_t size() const { return out_.size() + used_; }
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

    // The pitch classes a set of notes sounds, and its lowest note's.
    struct SoundedSet {
        PitchMask present = 0;
        int bass = 0;
    };

    SoundedSet soundedSet(std::span<const int> notes)
    {
        SoundedSet sounded;
        int lowest = INT_MAX;
        for (const int note : notes) {
            sounded.present = static_cast<PitchMask>(sounded.present | (1u << PitchClassOf(note)));
            lowest = std::min(lowest, note);
        }
        sounded.bass = PitchClassOf(lowest);
        return sounded;
    }

    // A word of eight bytes from where a packed spelling starts; the packed
    // texts end in padding, so the word stays inside them.
    [[gnu::always_inline]] inline std::uint64_t wordAt(const char* bytes)
    {
        std::uint64_t word = 0;
        std::memcpy(&word, bytes, sizeof word);
        return word;
    }

    // "display", "spelled" (one name for each note) and "alternateSymbols",
    // copied from the packed texts of the notes' pitch classes.
    void putKeyTexts(
        LineWriter& line, const PackedKeyTexts& texts, PitchMask present, std::span<const int> notes)
    {
        line.put(",\"display\":");
        line.put(texts.display);
        line.put(",\"spelled\":[");
        // Each pitch class's name is quoted with the comma after it; a note
        // is then one copy of its class's word.
        std::array<const char*, 12> spelledAt {};
        std::array<std::uint8_t, 12> spelledSize {};
        const char* next = texts.spelled;
        for (unsigned bits = present; bits != 0; bits &= bits - 1) {
            const auto pc = static_cast<std::size_t>(std::countr_zero(bits));
            spelledSize[pc] = static_cast<std::uint8_t>(*next);
            spelledAt[pc] = next + 1;
            next += 1 + spelledSize[pc];
        }
        for (const int note : notes) {
            const auto pc = static_cast<std::size_t>(PitchClassOf(note));
            if (spelledSize[pc] <= 8) [[likely]] {
                line.putWord(wordAt(spelledAt[pc]), spelledSize[pc]);
            } else {
                line.put(std::string_view(spelledAt[pc], spelledSize[pc]));
            }
        }
        line.unput(); // the last comma
        line.put("],\"alternateSymbols\":[");
        line.put(texts.alternates);
        line.put(']');
    }

    // "intervalItems": the items of the sounded pitch classes from the
    // lowest note up, then the rest in the chord's order; each pitch class
    // once.
    void putIntervalItems(LineWriter& line, const PairRecord& pair, std::span<const int> named)
    {
        line.put(",\"intervalItems\":[");
        std::uint16_t taken = 0;
        bool first = true;
        const auto take = [&](std::size_t pc) {
            const auto bit = static_cast<std::uint16_t>(1u << pc);
            if ((taken & bit) != 0 || pair.items[pc] == 0) {
                return;
            }
            taken = static_cast<std::uint16_t>(taken | bit);
            if (!first) {
                line.put(',');
            }
            first = false;
            line.put(chordIntervalItems[pair.items[pc]]);
        };
        if (std::is_sorted(named.begin(), named.end())) {
            for (const int note : named) {
                take(static_cast<std::size_t>(PitchClassOf(note)));
            }
        } else {
            std::vector<int> sorted(named.begin(), named.end());
            std::sort(sorted.begin(), sorted.end());
            for (const int note : sorted) {
                take(static_cast<std::size_t>(PitchClassOf(note)));
            }
        }
        for (std::size_t i = 0; i < pair.intervalCount; ++i) {
            take(pair.intervalPcs[i]);
        }
        line.put(']');
    }

    // The fields of the pair's chord from '{' through "intervalItems", with
    // a spelling for every one of `notes` from texts packed for the pitch
    // classes `spelled`.
    void putChordFields(LineWriter& line, std::span<const int> notes, std::span<const int> named,
        const ChordPair& pair, const char* packedTexts, PitchMask spelled)
    {
        line.put(pairAnalysis(pair.bytes, pair.record));
        putKeyTexts(line, ReadPackedKeyTexts(packedTexts), spelled, notes);
        putIntervalItems(line, pair.record, named);
    }

    // A key as a line names it: the key (nullptr for Auto or a name no key
    // carries) and its name ("" for Auto).
    struct NamedKey {
        const OVKey* key = nullptr;
        std::string_view name;

        static NamedKey named(std::string_view keyName) { return { OVKey::keyNamed(keyName), keyName }; }
        // The key's column in the table, or nothing for a name no key carries.
        [[nodiscard]] std::optional<std::size_t> column() const
        {
            if (key != nullptr) {
                return static_cast<std::size_t>(key - OVKey::allKeys().data());
            }
            return name.empty() ? std::optional<std::size_t>(autoKeyColumn) : std::nullopt;
        }
    };

    // The plain object from the table alone: the pair's analysis, its texts
    // in the key's column, the interval items and the name line.
    void appendTableChordJson(std::string& out, std::span<const int> ascendingNotes, std::size_t column)
    {
        const ChordPair pair = detail::FindChordPair(ascendingNotes);
        const char* const texts = detail::pairKeyTexts(pair.bytes, column);
        __builtin_prefetch(texts);
        __builtin_prefetch(texts + 64);
        LineWriter line(out);
        putChordFields(line, ascendingNotes, ascendingNotes, pair, texts, pair.present);
        line.put(",\"nameLine\":");
        line.put(detail::pairNameLine(pair.bytes, pair.record));
        line.put(",\"numeral\":null}");
    }

    // The plain object: from the table, or for a key name no key carries
    // (which spells as a key without scale), from the naming functions.
    void appendPlainChordJson(std::string& out, std::span<const int> ascendingNotes, const NamedKey& key)
    {
        if (ascendingNotes.empty()) {
            out += "null";
            return;
        }
        if (const auto column = key.column()) {
            appendTableChordJson(out, ascendingNotes, *column);
            return;
        }
        AppendNamedChordJson(out, ascendingNotes, key.name, ChordNamingChoices {});
    }

    // Plain choices keep the table; any other naming names its own texts
    // with the same functions.
    void appendChordJson(std::string& out, std::span<const int> ascendingNotes, const NamedKey& key)
    {
        const ChordNamingChoices& naming = ChordNaming();
        if (!naming.plain()) {
            AppendNamedChordJson(out, ascendingNotes, key.name, naming);
            return;
        }
        appendPlainChordJson(out, ascendingNotes, key);
    }

} // namespace

PitchMask detail::SoundedPitches(std::span<const int> notes) { return soundedSet(notes).present; }

ChordPair detail::FindChordPair(std::span<const int> named)
{
    const SoundedSet sounded = soundedSet(named);
    ChordPair pair;
    pair.present = sounded.present;
    pair.bass = sounded.bass;
    pair.bytes = pairRecordBytes(pairOrdinal(sounded.present, sounded.bass));
    // Most records lie whole in their first lines, asked for at once so
    // that they load side by side.
    constexpr std::size_t recordLines = 6;
    constexpr std::size_t lineBytes = 64;
    for (std::size_t at = 0; at < recordLines * lineBytes; at += lineBytes) {
        __builtin_prefetch(pair.bytes + at);
    }
    pair.record = pairRecord(pair.bytes);
    return pair;
}

void detail::AppendChordFields(std::string& out, std::span<const int> notes, std::span<const int> named,
    const ChordPair& pair, const char* packedTexts, PitchMask spelledPitches)
{
    LineWriter line(out);
    putChordFields(line, notes, named, pair, packedTexts, spelledPitches);
}

void AppendChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName)
{
    appendChordJson(out, ascendingNotes, NamedKey::named(keyName));
}

void AppendPlainChordJson(std::string& out, std::span<const int> ascendingNotes, std::string_view keyName)
{
    appendPlainChordJson(out, ascendingNotes, NamedKey::named(keyName));
}

std::string ChordJsonObject(const std::set<int>& notes, std::string_view keyName)
{
    const std::vector<int> ascending(notes.begin(), notes.end());
    std::string out;
    AppendChordJson(out, ascending, keyName);
    return out;
}

namespace {

    // The key a line's first word (or two) names, "-" for Auto; nothing,
    // with the error written, for a name no form of --key takes.
    std::optional<NamedKey> keyOfLine(std::string_view keyText, bool oneWord, std::string& out)
    {
        NamedKey context;
        if (keyText == "-")
            return context;
        context.key = oneWord ? keyForWord(keyText) : nullptr;
        if (context.key == nullptr) {
            // The other forms --key takes: Auto and the key menu's names.
            const std::optional<std::string> named = KeyNameForArgument(keyText);
            if (!named) {
                appendError(out, "unknown key \"" + PrintableToken(keyText) + "\"");
                return std::nullopt;
            }
            context.key = named->empty() ? nullptr : keyForWord(*named);
        }
        if (context.key != nullptr)
            context.name = context.key->name();
        return context;
    }

} // namespace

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
    // The key menu's names take two words ("A minor", "Key: Auto"); the
    // second is one of the menu's words, never a note.
    std::string_view keyText = key;
    const std::size_t afterKey = at;
    const std::string_view second = nextToken();
    if (!second.empty() && isKeyMenuWord(second)) {
        keyText = line.substr(static_cast<std::size_t>(key.data() - line.data()),
            static_cast<std::size_t>(second.data() + second.size() - key.data()));
    } else {
        at = afterKey;
    }
    const std::optional<NamedKey> lineKey = keyOfLine(keyText, key == keyText, out);
    if (!lineKey)
        return false;
    const NamedKey& context = *lineKey;

    // Notes 0-127 as two words of bits, read back a set bit at a time. The
    // common words, a note number in at most three digits and a name with
    // its octave, are read as they are scanned; any other goes to
    // ParseNoteToken, which also says what is wrong with it.
    std::array<std::uint64_t, 2> notes {};
    const char* next = line.data() + at;
    const char* const end = line.data() + line.size();
    std::optional<int> octaveOffset; // of the middle C chosen, once a name needs it
    for (;;) {
        while (next != end && isSpace(*next)) {
            ++next;
        }
        if (next == end) {
            break;
        }
        const char* const start = next;
        unsigned number = 0;
        while (next != end && next - start < 4 && static_cast<unsigned>(*next - '0') < 10u) {
            number = number * 10 + static_cast<unsigned>(*next - '0');
            ++next;
        }
        const bool read
            = next != start && next - start <= 3 && (next == end || isSpace(*next)) && number <= 127;
        if (!read) {
            while (next != end && !isSpace(*next)) {
                ++next;
            }
            const std::string_view word(start, static_cast<std::size_t>(next - start));
            if (!octaveOffset) {
                octaveOffset = OctaveOffset(ChordNaming().preferences.middleC);
            }
            const auto named = NoteNameNumber(word, *octaveOffset);
            if (named && *named >= 0 && *named <= 127) {
                number = static_cast<unsigned>(*named);
            } else {
                std::string error;
                const auto note = ParseNoteToken(word, &error, *octaveOffset);
                if (!note) {
                    appendError(out, error);
                    return false;
                }
                number = static_cast<unsigned>(*note);
            }
        }
        notes[number >> 6] |= std::uint64_t { 1 } << (number & 63u);
    }
    std::array<int, 128> ascending; // the first count are set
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
