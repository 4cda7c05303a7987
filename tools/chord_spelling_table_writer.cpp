// Writes the C++ source of the spelling table (tools/chord_spelling_table.h):
// one record for every (set, bass) pair, with its texts in every key as the
// display's naming rules give them.
//
//   chord_spelling_table_writer OUTPUT.cpp

#include "engine/chord_table.h"
#include "presentation/naming.h"
#include "spelling/chord_lines.h"
#include "spelling/keys.h"
#include "text/json_string.h"
#include "tools/chord_key_texts.h"
#include "tools/chord_spelling_table.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace {

[[noreturn]] void fail(const std::string& why)
{
    std::fprintf(stderr, "chord_spelling_table_writer: %s\n", why.c_str());
    std::exit(1);
}

void putPlain(std::string& out, std::string_view text)
{
    for (const char c : text) {
        if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\') {
            fail("a text that is not plain ASCII: " + std::string(text));
        }
    }
    out += '"';
    out += text;
    out += '"';
}

// The analysis fields as JSON, from '{' through the intervals and any
// alternates.
std::string analysisJson(const orvane::ChordResult& chord)
{
    std::string out = "{\"symbol\":";
    putPlain(out, chord.symbol);
    out += ",\"name\":";
    putPlain(out, chord.name);
    out += ",\"root\":" + std::to_string(chord.root);
    out += ",\"bass\":" + std::to_string(chord.bass);
    out += ",\"inversion\":";
    putPlain(out, chord.inversion);
    out += ",\"intervals\":[";
    for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
        if (i > 0) {
            out += ',';
        }
        out += "{\"pc\":" + std::to_string(chord.intervals[i].pc) + ",\"label\":";
        putPlain(out, chord.intervals[i].label);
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
            if (alternate.type == orvane::AlternateType::Suffix) {
                out += "{\"type\":\"suffix\",\"suffix\":";
                putPlain(out, alternate.suffix);
            } else {
                out += "{\"type\":\"symbol\",\"symbol\":";
                putPlain(out, alternate.symbol);
            }
            out += '}';
        }
        out += ']';
    }
    return out;
}

// A size or place that must fit a record's byte.
std::uint8_t byteOf(std::size_t value, const char* what)
{
    if (value > 0xFF) {
        fail(std::string(what) + " outside the packed ranges");
    }
    return static_cast<std::uint8_t>(value);
}

// The bytes as a C++ string literal, in lines of about 120 source characters:
// plain characters as they are, any other byte as a three-digit octal escape,
// which no following digit can lengthen.
void writeLiteral(std::FILE* out, std::string_view bytes)
{
    std::size_t column = 0;
    std::fputs("    \"", out);
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7f || c == '"' || c == '\\' || c == '?') {
            std::fprintf(out, "\\%03o", byte);
            column += 4;
        } else {
            std::fputc(c, out);
            ++column;
        }
        if (column >= 120) {
            std::fputs("\"\n    \"", out);
            column = 0;
        }
    }
    std::fputs("\";\n", out);
}

// Interval items, each kept once as a JSON string; index 0 is none.
class ItemPool {
public:
    std::uint8_t indexOf(const std::string& item)
    {
        const auto [at, added] = indexOf_.try_emplace(item, items_.size());
        if (added) {
            items_.push_back(item);
        }
        return byteOf(at->second, "an interval item's index");
    }
    [[nodiscard]] const std::vector<std::string>& items() const { return items_; }

private:
    std::map<std::string, std::size_t> indexOf_ { { "", 0 } };
    std::vector<std::string> items_ { "" };
};

// A place in a record, in its 16 bits.
std::uint16_t placeOf(std::size_t value, const char* what)
{
    if (value > 0xFFFF) {
        fail(std::string(what) + " outside the packed ranges");
    }
    return static_cast<std::uint16_t>(value);
}

// The fixed part of a pair's record: its interval items, from the
// interval line's own items, one for each interval in the chord's order.
orvane::detail::PairRecord fixedPart(const orvane::ChordResult& chord, ItemPool& items)
{
    orvane::detail::PairRecord record;
    std::memset(&record, 0, sizeof record); // padding included, so the output is the same every time
    const std::vector<std::string> lineItems = orvane::intervalLineItems(&chord, {});
    if (chord.intervals.size() > record.intervalPcs.size() || lineItems.size() != chord.intervals.size()) {
        fail("an interval line that is not one item for each of at most twelve intervals");
    }
    for (std::size_t i = 0; i < chord.intervals.size(); ++i) {
        const auto pc = static_cast<std::size_t>(chord.intervals[i].pc);
        if (pc >= 12 || record.items[pc] != 0) {
            fail("an interval outside the pitch classes, or two on one");
        }
        record.intervalPcs[i] = static_cast<std::uint8_t>(pc);
        record.items[pc] = items.indexOf(lineItems[i]);
    }
    record.intervalCount = byteOf(chord.intervals.size(), "an interval count");
    return record;
}

// Appends the record of a pair: its fixed part, where each key column's
// texts start, the analysis, the name line, then each distinct packing of
// the texts once.
void appendPairRecord(std::string& records, orvane::detail::PitchMask set, int bass, ItemPool& items)
{
    using namespace orvane;
    const ChordResult chord = detail::tableChord(set, bass);
    detail::PairRecord record = fixedPart(chord, items);
    const std::string analysis = analysisJson(chord);
    std::string nameLine;
    AppendJsonString(nameLine, NameLine(&chord, Language::English, {}));
    record.analysisSize = placeOf(analysis.size(), "an analysis text");
    record.nameLineSize = placeOf(nameLine.size(), "a name line");

    std::array<std::uint16_t, detail::keyColumns> textsAt {};
    std::string packings;
    std::map<std::string, std::size_t> packingAt;
    const std::size_t packingsAt = detail::pairAnalysisAt + analysis.size() + nameLine.size();
    const auto& keys = OVKey::allKeys();
    for (std::size_t column = 0; column < detail::keyColumns; ++column) {
        const std::string keyName = column == detail::autoKeyColumn ? std::string() : keys[column].name();
        std::string packed;
        AppendPackedKeyTexts(packed, ChordTextsInKey(chord, keyName, set, {}), set);
        const auto [at, added] = packingAt.try_emplace(packed, packings.size());
        if (added) {
            packings += packed;
        }
        textsAt[column] = placeOf(packingsAt + at->second, "a key's texts");
    }
    records.append(reinterpret_cast<const char*>(&record), sizeof record);
    records.append(reinterpret_cast<const char*>(textsAt.data()), sizeof textsAt);
    records += analysis;
    records += nameLine;
    records += packings;
}

// Writes the tables' C++ source to path, through a temporary file beside it.
void writeSource(const std::string& path, const std::vector<std::string>& items,
    const std::vector<std::size_t>& recordAt, std::string_view records)
{
    const std::string temporary = path + ".part";
    std::FILE* out = std::fopen(temporary.c_str(), "w");
    if (out == nullptr) {
        fail("cannot write " + temporary);
    }
    std::fputs("// Written by chord_spelling_table_writer; do not edit.\n\n#include "
               "\"tools/chord_spelling_table.h\"\n\n"
               "namespace orvane::detail {\n\nconst std::string_view chordIntervalItems[] = {\n",
        out);
    for (const std::string& item : items) {
        for (const char c : item) {
            if (c < 0x20 || c >= 0x7f || c == '"' || c == '\\' || c == '?') {
                fail("an interval item that is not plain ASCII: " + item);
            }
        }
        // Written as a JSON string, quotes included.
        std::fprintf(out, "    \"%s\",\n", item.empty() ? "" : ("\\\"" + item + "\\\"").c_str());
    }
    std::fputs("};\n\nconst std::uint32_t chordPairRecordAt[chordPairCount] = {\n", out);
    for (std::size_t i = 0; i < recordAt.size(); ++i) {
        std::fprintf(out, "%s%zuu,%s", i % 12 == 0 ? "    " : "", recordAt[i], i % 12 == 11 ? "\n" : " ");
    }
    std::fputs("};\n\nconst char chordPairRecords[] =\n", out);
    writeLiteral(out, records);
    std::fputs("\n} // namespace orvane::detail\n", out);
    if (std::fclose(out) != 0 || std::rename(temporary.c_str(), path.c_str()) != 0) {
        fail("cannot write " + path);
    }
}

} // namespace

int main(int argc, char** argv)
{
    using namespace orvane;
    if (argc != 2) {
        std::fputs("usage: chord_spelling_table_writer OUTPUT.cpp\n", stderr);
        return 2;
    }
    if (OVKey::allKeys().size() != detail::autoKeyColumn) {
        fail("the key list is not the expected size");
    }
    ItemPool items;
    std::string records;
    std::vector<std::size_t> recordAt;
    recordAt.reserve(detail::chordPairCount);
    for (unsigned set = 1; set < 4096; ++set) {
        for (int bass = 0; bass < 12; ++bass) {
            if ((set >> bass & 1u) != 0) {
                recordAt.push_back(records.size());
                appendPairRecord(records, static_cast<detail::PitchMask>(set), bass, items);
            }
        }
    }
    if (recordAt.size() != detail::chordPairCount) {
        fail("not every pair was named");
    }
    // A spelling is read a word at a time; the padding keeps the last word inside.
    records.append(8, '\0');
    if (records.size() > 0xFFFFFFFFu) {
        fail("the records outside the packed ranges");
    }
    writeSource(argv[1], items.items(), recordAt, records);
    return 0;
}
