#include "tools/chord_json.h"

#include "tools/key_argument.h"

#include "engine/chord_analysis.h"
#include "engine/chord_table.h"
#include "engine/pitch.h"
#include "spelling/chord_display.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "spelling/spelling.h"
#include "spelling/spelling_internal.h"
#include "text/utf8.h"
#include "tools/chord_json_naming.h"
#include "tools/chord_spelling_table.h"
#include "tools/note_parse.h"

#include <algorithm>
#include <array>
#include <bit>
#include <charconv>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace orvane {

namespace {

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
        // Plain text (isPlain throughout) as a JSON string literal.
        [[gnu::always_inline]] void putPlain(std::string_view text)
        {
            put('"');
            put(text);
            put('"');
        }
        // text as a JSON string literal, as AppendJsonString writes it.
        [[gnu::always_inline]] void putString(std::string_view text)
        {
            bool plain = true;
            for (const char c : text) {
                plain = plain && isPlain(c);
            }
            if (plain) [[likely]] {
                putPlain(text);
                return;
            }
            putEscaped(text);
        }
        [[gnu::noinline]] void putEscaped(std::string_view text)
        {
            std::string literal;
            AppendJsonString(literal, text);
            put(literal);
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

    // How the speller writes each pitch class of a lone note or an
    // unclassified set, which has no root to spell from: in a key, as
    // spellInKey has it; in Auto, with sharps, or with flats for an
    // unclassified set on a black-key root.
    const std::array<std::string_view, 12>& loneNames(const detail::KeyContext& key, bool single, int root)
    {
        struct KeyNames {
            std::vector<std::string> texts; // reserved up front, so the views stay where they point
            std::vector<std::array<std::string_view, 12>> names;
        };
        static const KeyNames inKeys = [] {
            KeyNames table;
            const auto& keys = OVKey::allKeys();
            table.texts.reserve(keys.size() * 12);
            for (const OVKey& each : keys) {
                auto& spelled = table.names.emplace_back();
                for (std::size_t pc = 0; pc < spelled.size(); ++pc) {
                    spelled[pc] = table.texts.emplace_back(detail::spellInKey(static_cast<int>(pc), &each));
                }
            }
            return table;
        }();
        if (key.hasKeyName) {
            // An unknown key's name spells with sharps, as spellInKey does.
            return key.key != nullptr
                ? inKeys.names[static_cast<std::size_t>(key.key - OVKey::allKeys().data())]
                : sharpNames;
        }
        return !single && IsBlackKeyPitchClass(root) ? flatNames : sharpNames;
    }

    // A value made in place on first use. Unlike an empty std::optional,
    // nothing is written before then: most lines never need it, and clearing
    // a large record on every line costs more than the rest of the line.
    template <typename T> class MadeOnUse {
    public:
        MadeOnUse() { }
        MadeOnUse(const MadeOnUse&) = delete;
        MadeOnUse& operator=(const MadeOnUse&) = delete;
        ~MadeOnUse()
        {
            if (made_) {
                std::destroy_at(&value_);
            }
        }

        template <typename... Arguments> T& get(Arguments&&... arguments)
        {
            if (!made_) {
                std::construct_at(&value_, std::forward<Arguments>(arguments)...);
                made_ = true;
            }
            return value_;
        }

    private:
        union {
            T value_;
        };
        bool made_ = false;
    };

    void appendPlainChordJson(
        std::string& out, std::span<const int> ascendingNotes, const detail::KeyContext& key)
    {
        if (ascendingNotes.empty()) {
            out += "null";
            return;
        }
        // Each note's pitch class, worked out once for the whole line.
        std::array<std::uint8_t, 128> classes;
        const std::size_t count = std::min(ascendingNotes.size(), classes.size());
        PitchMask present = 0;
        int lowest = INT_MAX;
        for (std::size_t i = 0; i < count; ++i) {
            const int note = ascendingNotes[i];
            classes[i] = static_cast<std::uint8_t>(PitchClassOf(note));
            present = static_cast<PitchMask>(present | (1u << classes[i]));
            lowest = std::min(lowest, note);
        }
        for (std::size_t i = count; i < ascendingNotes.size(); ++i) {
            present = static_cast<PitchMask>(present | (1u << PitchClassOf(ascendingNotes[i])));
            lowest = std::min(lowest, ascendingNotes[i]);
        }
        const auto classOf
            = [&](std::size_t i) { return i < count ? int { classes[i] } : PitchClassOf(ascendingNotes[i]); };
        const int bass = PitchClassOf(lowest);
        const std::size_t ordinal = detail::pairOrdinal(present, bass);
        const std::size_t column = key.key == nullptr
            ? detail::autoKeyColumn
            : static_cast<std::size_t>(key.key - OVKey::allKeys().data());
        // Everything of the pair lies in its record: its first lines, which
        // hold most records whole, are asked for at once, so they load side
        // by side.
        constexpr std::size_t recordLines = 6;
        constexpr std::size_t lineBytes = 64;
        const char* const bytes = detail::pairRecordBytes(ordinal);
        for (std::size_t at = 0; at < recordLines * lineBytes; at += lineBytes) {
            __builtin_prefetch(bytes + at);
        }
        const detail::PairRecord pair = detail::pairRecord(bytes);
        const std::string_view chordName = detail::pairText(bytes, pair.nameAt, pair.nameSize);
        const int chordRoot = pair.root;
        const int chordBass = pair.bass;
        // The whole analysis, with its lists, only for the speller, which few
        // lines need.
        MadeOnUse<ChordResult> lazyChord;
        const auto chord
            = [&]() -> const ChordResult& { return lazyChord.get(detail::tableChord(present, bass)); };
        LineWriter line(out);
        line.put(detail::pairAnalysis(bytes, pair));

        const std::string_view root = detail::pairRootName(bytes, column);
        // The speller, for what the tables do not give, made on first need.
        MadeOnUse<detail::ChordSpeller> lazySpeller;
        const auto speller = [&]() -> detail::ChordSpeller& {
            return lazySpeller.get(&chord(), key, std::optional<std::string>(root), &pair.degrees);
        };
        // A chord tone is named by letter steps from the root, as the speller
        // names it; those names are plain letters and signs.
        const bool lone = pair.lone != 0;
        const int rootLetter = !lone && !root.empty() ? LetterIndexForName(root) : -1;
        const std::array<std::string_view, 12>* lonely
            = lone ? &loneNames(key, pair.lone == detail::loneSingle, chordRoot) : nullptr;
        const auto toneName = [&](int pc) {
            const int degree = pair.degrees[static_cast<std::size_t>(pc)];
            return rootLetter >= 0 && degree >= 0 ? NameForLetterAndPitchView(rootLetter + degree, pc)
                                                  : speller().soundingView(pc);
        };

        line.put(",\"display\":");
        // The symbol as displaySymbolForChord writes it: the root, the suffix
        // and a slash bass, each as it is when no name ends in a double sign
        // (which shows as a glyph).
        const auto plainName = [](std::string_view name) {
            bool plain = !name.ends_with("##") && !name.ends_with("bb");
            for (const char c : name) {
                plain = plain && isPlain(c);
            }
            return plain;
        };
        std::string_view slashBass;
        bool simple = rootLetter >= 0 && plainName(root);
        if (simple && chordBass != chordRoot) {
            slashBass = toneName(chordBass);
            simple = plainName(slashBass);
        }
        if (simple) {
            line.put('"');
            line.put(root);
            line.put(detail::pairText(bytes, pair.suffixAt, pair.suffixSize));
            if (chordBass != chordRoot) {
                line.put('/');
                line.put(slashBass);
            }
            line.put('"');
        } else if (lonely != nullptr && pair.intervalCount > 0) {
            // A lone chord shows its pitch classes' names from the lowest
            // pitch class up.
            std::array<std::uint8_t, 12> pitches = pair.intervalPcs;
            const auto shown = std::span(pitches.data(), pair.intervalCount);
            if (!std::is_sorted(shown.begin(), shown.end())) {
                std::sort(shown.begin(), shown.end());
            }
            line.put('"');
            for (std::size_t i = 0; i < shown.size(); ++i) {
                if (i > 0) {
                    line.put(' ');
                }
                line.put((*lonely)[shown[i]]);
            }
            line.put('"');
        } else {
            // One buffer for every line's display text, kept between lines.
            thread_local std::string display;
            display.clear();
            detail::appendDisplaySymbol(display, speller());
            line.putString(display);
        }
        line.put(",\"spelled\":[");
        // Each pitch class's name is quoted once, with the comma after it, in
        // a word; a note is then one copy of its class's word.
        struct Quoted {
            std::uint64_t word;
            std::uint8_t size; // 0: written note by note
        };
        std::array<Quoted, 12> quoted {};
        for (unsigned bits = present; bits != 0; bits &= bits - 1) {
            const auto pc = static_cast<std::size_t>(std::countr_zero(bits));
            const int degree = pair.degrees[pc];
            std::string_view name;
            if (rootLetter >= 0 && degree >= 0) {
                name = NameForLetterAndPitchView(rootLetter + degree, static_cast<int>(pc));
            } else if (lonely != nullptr) {
                name = (*lonely)[pc];
            } else {
                continue;
            }
            std::array<char, 8> text {};
            if (name.size() + 3 > text.size()) {
                continue;
            }
            text[0] = '"';
            std::memcpy(text.data() + 1, name.data(), name.size());
            text[name.size() + 1] = '"';
            text[name.size() + 2] = ',';
            std::memcpy(&quoted[pc].word, text.data(), text.size());
            quoted[pc].size = static_cast<std::uint8_t>(name.size() + 3);
        }
        for (std::size_t i = 0; i < ascendingNotes.size(); ++i) {
            const auto pc = static_cast<std::size_t>(classOf(i));
            if (quoted[pc].size != 0) [[likely]] {
                line.putWord(quoted[pc].word, quoted[pc].size);
            } else {
                line.putString(speller().soundingView(ascendingNotes[i]));
                line.put(',');
            }
        }
        line.unput(); // the last comma
        line.put("],\"alternateSymbols\":[");
        if (pair.alternateCount > 0) {
            bool first = true;
            for (const std::string& symbol : detail::alternateSymbols(speller())) {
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
            if ((taken & bit) != 0 || pair.items[pc] == 0) {
                return;
            }
            taken = static_cast<std::uint16_t>(taken | bit);
            if (!first) {
                line.put(',');
            }
            first = false;
            line.put(detail::chordIntervalItems[pair.items[pc]]);
        };
        const bool ascending = std::is_sorted(ascendingNotes.begin(), ascendingNotes.end());
        if (ascending) {
            for (std::size_t i = 0; i < ascendingNotes.size(); ++i) {
                take(static_cast<std::size_t>(classOf(i)));
            }
        } else {
            std::vector<int> sorted(ascendingNotes.begin(), ascendingNotes.end());
            std::sort(sorted.begin(), sorted.end());
            for (const int note : sorted) {
                take(static_cast<std::size_t>(PitchClassOf(note)));
            }
        }
        for (std::size_t i = 0; i < pair.intervalCount; ++i) {
            take(pair.intervalPcs[i]);
        }
        // The plain choices' name line, "<name>  <inversion>", and no
        // numeral: the table's texts are plain, so they go over as they are.
        line.put("],\"nameLine\":\"");
        line.put(chordName);
        line.put("  ");
        line.put(detail::pairText(bytes, pair.inversionAt, pair.inversionSize));
        line.put("\",\"numeral\":null}");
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
        const std::size_t length = Utf8SequenceLength(text, i);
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
    detail::KeyContext context;
    if (keyText != "-") {
        context = { keyText == key ? keyForWord(key) : nullptr, true };
        if (context.key == nullptr) {
            // The other forms --key takes: Auto and the key menu's names.
            const std::optional<std::string> named = KeyNameForArgument(keyText);
            if (!named) {
                appendError(out, "unknown key \"" + PrintableToken(keyText) + "\"");
                return false;
            }
            context
                = named->empty() ? detail::KeyContext {} : detail::KeyContext { keyForWord(*named), true };
        }
    }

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
